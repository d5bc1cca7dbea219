/*
 * Implements the client-file store on the RepositoryBase helpers: every public method first clears
 * the last error, then runs its statement through a helper given the French prefix that starts the
 * failure text and the result to return on failure. Enregistrer checks the trimmed company name
 * with the same count query as RaisonSocialeExiste before choosing between insert and update. The
 * three list methods share Lister, which maps each row through Mapper and adds the two counts only
 * when the query selects them.
 */
#include "storage/DossierRepository.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The id parameter excludes the record being saved, so updating a client file under its own name
// is not taken as a duplicate.
constexpr const char *kSqlRaisonSocialeExiste
    = "SELECT COUNT(*) AS n FROM dossier WHERE raison_sociale = ? COLLATE NOCASE AND id <> ?";

QString TexteDoublon()
{
    return u"Un dossier portant cette raison sociale existe déjà."_s;
}

} // namespace

DossierRepository::DossierRepository(std::shared_ptr<Connexion> base)
    : RepositoryBase(std::move(base), u"DossierRepository"_s)
{
}

std::optional<Dossier> DossierRepository::ChargerParId(qint64 id)
{
    EffacerErreur();
    return LireUn(u"Lecture du dossier impossible : "_s, Mapper, "SELECT * FROM dossier WHERE id = ?", id);
}

qint64 DossierRepository::CompterEcrituresHistoriques(qint64 dossierId)
{
    EffacerErreur();
    // -1 on failure keeps a database error apart from a client file that truly has no entry lines.
    return Tenter(u"Décompte des écritures impossible : "_s, qint64 {-1}, [&] {
        return Compter("SELECT COUNT(*) AS n FROM ecriture_lot e JOIN lot_traitement l ON l.id = e.lot_id "
                       "WHERE l.dossier_id = ?",
            dossierId);
    });
}

bool DossierRepository::Enregistrer(Dossier *dossier)
{
    EffacerErreur();
    if (!Recevable(dossier, u"Aucun dossier à enregistrer."_s))
        return false;

    const QString raisonSociale = dossier->RaisonSociale.trimmed();
    const QString compteAttente = dossier->CompteAttente.trimmed();
    // The name is compared trimmed, as it will be stored, and without case for A to Z: " acme "
    // and "ACME" collide with a stored "Acme".
    if (DejaPris(kSqlRaisonSocialeExiste, raisonSociale, dossier->Id))
        return Echec(TexteDoublon());

    try {
        // A new record receives the id the insert produced; an existing one is matched on its
        // current Id.
        if (dossier->EstNouveau()) {
            dossier->Id
                = mBase
                      ->Executer(
                          "INSERT INTO dossier (raison_sociale, compte_attente, actif) VALUES (?, ?, ?)",
                          raisonSociale, compteAttente, dossier->Actif)
                      .DernierId;
        } else {
            mBase->Executer(
                "UPDATE dossier SET raison_sociale = ?, compte_attente = ?, actif = ? WHERE id = ?",
                raisonSociale, compteAttente, dossier->Actif, dossier->Id);
        }
        return true;
    } catch (const ErreurBaseDeDonnees &e) {
        // The duplicate text goes along with the prefix, so the failure can be worded as a
        // duplicate and not only as the engine's message.
        NoterErreurEcriture(u"Enregistrement du dossier impossible : "_s, TexteDoublon(), e);
        return false;
    }
}

QList<Dossier> DossierRepository::ListerActifs()
{
    return Lister("SELECT * FROM dossier WHERE actif = 1 ORDER BY raison_sociale COLLATE NOCASE");
}

QList<Dossier> DossierRepository::ListerAvecComptages(bool inclureInactifs)
{
    // Assembled from fixed pieces only.
    QByteArray sql = "SELECT d.id, d.raison_sociale, d.compte_attente, d.actif, d.cree_le, "
                     "(SELECT COUNT(*) FROM journal_banque j WHERE j.dossier_id = d.id) AS nb_journaux, "
                     "(SELECT COUNT(*) FROM ventilation_auto v WHERE v.dossier_id = d.id) AS nb_regles "
                     "FROM dossier d ";
    // The active filter is added only when inactive files are excluded; the ordering clause always
    // comes last.
    if (!inclureInactifs)
        sql += "WHERE d.actif = 1 ";
    sql += "ORDER BY d.raison_sociale COLLATE NOCASE";
    return Lister(sql, true);
}

QList<Dossier> DossierRepository::ListerTous()
{
    return Lister("SELECT * FROM dossier ORDER BY raison_sociale COLLATE NOCASE");
}

bool DossierRepository::RaisonSocialeExiste(const QString &raisonSociale, qint64 idExclu)
{
    EffacerErreur();
    return Tenter(u"Contrôle de la raison sociale impossible : "_s, false,
        [&] { return Compter(kSqlRaisonSocialeExiste, raisonSociale.trimmed(), idExclu) > 0; });
}

bool DossierRepository::Supprimer(qint64 id)
{
    EffacerErreur();
    return Ecrire(u"Suppression du dossier impossible : "_s, "DELETE FROM dossier WHERE id = ?", id);
}

QList<Dossier> DossierRepository::Lister(const TexteSql &sql, bool avecComptages)
{
    EffacerErreur();
    // Mapper reads columns by name, so both SELECT * and the explicit column list of
    // ListerAvecComptages map the same way; the counts are read only when the query has them.
    const auto lire = [avecComptages](const Requete &q) {
        Dossier dossier = Mapper(q);
        if (avecComptages) {
            dossier.NbJournaux = q.Entier("nb_journaux");
            dossier.NbRegles = q.Entier("nb_regles");
        }
        return dossier;
    };
    return LireTout(u"Lecture des dossiers impossible : "_s, lire, sql);
}

Dossier DossierRepository::Mapper(const Requete &ligne)
{
    Dossier dossier;
    dossier.Id = ligne.Entier("id");
    dossier.RaisonSociale = ligne.Texte("raison_sociale");
    dossier.CompteAttente = ligne.Texte("compte_attente");
    dossier.Actif = ligne.Booleen("actif");
    dossier.CreeLe = ligne.Texte("cree_le");
    return dossier;
}
