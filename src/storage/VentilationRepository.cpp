/*
 * Implements the keyword-rule repository over the shared connection. Each public method clears the
 * last error, then runs its statements through the RepositoryBase helpers, which turn a database
 * failure into the given fallback value with the French phrase. Copier reads the target's stored
 * keywords and highest order number before opening its transaction, then inserts every rule inside
 * it. Both reordering methods also write inside one transaction. The Suivi variants check a stop
 * flag and bump a progress counter on each rule, and Mapper turns every selected row into a
 * record.
 */
#include "storage/VentilationRepository.h"

#include "records/NormalisationTexte.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Shared by Copier and Enregistrer: the five placeholders are bound in this column order, and id
// and cree_le are never given here.
constexpr const char *InsertionRegle = "INSERT INTO ventilation_auto (dossier_id, declencheur, "
                                       "declencheur_normalise, compte_affectation, ordre) "
                                       "VALUES (?, ?, ?, ?, ?)";

// Raised inside a followed copy whose stop holds: the transaction is rolled back on its way out.
struct Interruption
{
};

// A null Arret means the operation is never stopped. A relaxed load is enough because only the
// flag itself is read, not data published with it.
bool Arrete(const VentilationRepository::Suivi &suivi)
{
    return suivi.Arret && suivi.Arret->load(std::memory_order_relaxed);
}

// In Copier a rule is counted before the duplicate test, so a skipped rule also advances the
// progress; in ListerParDossier it is counted after it is appended.
void NoterFaite(const VentilationRepository::Suivi &suivi)
{
    if (suivi.Faites)
        suivi.Faites->fetch_add(1, std::memory_order_relaxed);
}

} // namespace

VentilationRepository::VentilationRepository(std::shared_ptr<Connexion> base)
    : RepositoryBase(std::move(base), u"VentilationRepository"_s)
{
}

std::optional<RegleVentilation> VentilationRepository::ChargerParId(qint64 id)
{
    EffacerErreur();
    return LireUn(
        u"Lecture de la règle impossible : "_s, Mapper, "SELECT * FROM ventilation_auto WHERE id = ?", id);
}

QList<RegleVentilation> VentilationRepository::ChercherDoublons(
    qint64 dossierId, const QString &declencheur, qint64 idExclu)
{
    EffacerErreur();
    return LireTout(u"Recherche des doublons impossible : "_s, Mapper,
        "SELECT * FROM ventilation_auto WHERE dossier_id = ? AND "
        "declencheur_normalise = ? AND id <> ? ORDER BY ordre, id",
        dossierId, NormalisationTexte::NormaliserTexte(declencheur), idExclu);
}

qint64 VentilationRepository::Compter(qint64 dossierId)
{
    EffacerErreur();
    return Tenter(u"Décompte des règles impossible : "_s, qint64 {-1}, [&] {
        Requete q = mBase->Selectionner(
            "SELECT COUNT(*) AS n FROM ventilation_auto WHERE dossier_id = ?", dossierId);
        // Falls back to -1 when the count query yields no row.
        return q.Suivante() ? q.Entier("n") : qint64 {-1};
    });
}

qint64 VentilationRepository::Copier(
    const QList<RegleVentilation> &regles, qint64 dossierCible, PolitiqueDoublon politique)
{
    return Copier(regles, dossierCible, politique, Suivi());
}

qint64 VentilationRepository::Copier(const QList<RegleVentilation> &regles, qint64 dossierCible,
    PolitiqueDoublon politique, const Suivi &suivi)
{
    EffacerErreur();
    if (dossierCible <= 0) {
        Echec(u"Aucun dossier de destination indiqué."_s);
        return -1;
    }

    // Read outside the transaction. The set grows with each inserted rule, so two rules of the
    // list with the same normalised keyword also meet the policy: under NePasCopier the second is
    // skipped, and under RemplacerExistante it deletes the first one just inserted.
    std::optional<QSet<QString>> presents = DeclencheursNormalises(dossierCible);
    if (!presents)
        return -1;

    // Numbering the copies from 1 when the target's order numbers cannot be read would slip them in among (or
    // before) the rules the target already has, and the copy would still be reported as a success: refuse it.
    qint64 ordre = 0;
    try {
        // OrdreMaximal throws, so it is caught here rather than defaulting to 1 as ProchainOrdre
        // does. If the target's highest order is 7, the copies are numbered 8, 9 and so on in list
        // order.
        ordre = OrdreMaximal(dossierCible) + 1;
    } catch (const ErreurBaseDeDonnees &e) {
        NoterErreur(u"Calcul de l'ordre impossible : "_s, e);
        return -1;
    }

    qint64 nombre = 0;
    try {
        EnTransaction([&] {
            Requete insertion = mBase->Preparer(InsertionRegle);
            for (const RegleVentilation &regle : regles) {
                if (Arrete(suivi))
                    throw Interruption();
                NoterFaite(suivi);
                // The source record's own normalised keyword may be stale: work it out again from the keyword.
                const QString normalise = NormalisationTexte::NormaliserTexte(regle.Declencheur);
                // Any policy other than the two tested inserts the rule beside the existing one
                // with the same keyword.
                if (presents->contains(normalise)) {
                    if (politique == PolitiqueDoublon::NePasCopier)
                        continue;
                    // Removes every rule of the target with that normalised keyword, however many
                    // there are.
                    if (politique == PolitiqueDoublon::RemplacerExistante)
                        mBase->Executer(
                            "DELETE FROM ventilation_auto WHERE dossier_id = ? AND declencheur_normalise = ?",
                            dossierCible, normalise);
                }
                insertion.LierTout(dossierCible, regle.Declencheur.trimmed(), normalise,
                    regle.CompteAffectation.trimmed(), ordre);
                insertion.Executer();
                presents->insert(normalise);
                ++nombre;
                ++ordre;
            }
        });
    } catch (const ErreurBaseDeDonnees &e) {
        // The count of inserted rules is answered only when the whole transaction has committed.
        NoterErreur(u"La copie a échoué et a été intégralement annulée : "_s, e);
        return -1;
    } catch (const Interruption &) {
        // The transaction was rolled back on the way out.
        Echec(u"La copie a été interrompue : aucune règle n'a été copiée."_s);
        return -1;
    }
    return nombre;
}

bool VentilationRepository::Enregistrer(RegleVentilation *regle)
{
    EffacerErreur();
    if (!Recevable(regle, u"Aucune règle à enregistrer."_s))
        return false;

    // Applied before the write, so both the insert and the update store the normalised keyword the
    // record now holds.
    regle->AppliquerNormalisation();
    return Tenter(u"Enregistrement de la règle impossible : "_s, false, [&] {
        if (regle->EstNouveau()) {
            // The record's Ordre is stored as given; the new row's id comes back from the insert.
            regle->Id = mBase
                            ->Executer(InsertionRegle, regle->DossierId, regle->Declencheur.trimmed(),
                                regle->DeclencheurNormalise, regle->CompteAffectation.trimmed(), regle->Ordre)
                            .DernierId;
        } else {
            // dossier_id is not in the SET list, so a rule never moves to another client file this
            // way.
            mBase->Executer("UPDATE ventilation_auto SET declencheur = ?, declencheur_normalise = ?, "
                            "compte_affectation = ?, ordre = ? WHERE id = ?",
                regle->Declencheur.trimmed(), regle->DeclencheurNormalise, regle->CompteAffectation.trimmed(),
                regle->Ordre, regle->Id);
        }
        return true;
    });
}

bool VentilationRepository::EnregistrerOrdre(QList<RegleVentilation> &regles)
{
    EffacerErreur();
    return Tenter(u"Le réordonnancement a échoué et a été annulé : "_s, false, [&] {
        EnTransaction([&] {
            Requete miseAJour = mBase->Preparer("UPDATE ventilation_auto SET ordre = ? WHERE id = ?");
            // Rules currently numbered 5, 2 and 9, in that list order, become 1, 2 and 3.
            for (qsizetype i = 0; i < regles.size(); ++i) {
                RegleVentilation &regle = regles[i];
                miseAJour.LierTout(i + 1, regle.Id);
                miseAJour.Executer();
                regle.Ordre = i + 1;
            }
        });
        return true;
    });
}

bool VentilationRepository::EnregistrerOrdreModifie(QList<RegleVentilation> &regles)
{
    EffacerErreur();
    const bool enregistre = Tenter(u"Le réordonnancement a échoué et a été annulé : "_s, false, [&] {
        EnTransaction([&] {
            Requete miseAJour = mBase->Preparer("UPDATE ventilation_auto SET ordre = ? WHERE id = ?");
            for (qsizetype i = 0; i < regles.size(); ++i) {
                // Rows already at their place are skipped. Stored numbers 1, 3, 2 lead to two
                // updates: the second rule gets 2 and the third gets 3.
                if (regles[i].Ordre == i + 1)
                    continue;
                miseAJour.LierTout(i + 1, regles[i].Id);
                miseAJour.Executer();
            }
        });
        return true;
    });
    if (!enregistre)
        return false;
    // Reached only after the commit, so a failure leaves every record's Ordre as it was.
    for (qsizetype i = 0; i < regles.size(); ++i)
        regles[i].Ordre = i + 1;
    return true;
}

QList<RegleVentilation> VentilationRepository::ListerParDossier(qint64 dossierId)
{
    return ListerParDossier(dossierId, Suivi());
}

QList<RegleVentilation> VentilationRepository::ListerParDossier(qint64 dossierId, const Suivi &suivi)
{
    EffacerErreur();
    QList<RegleVentilation> regles;
    try {
        Requete q = mBase->Selectionner(
            "SELECT * FROM ventilation_auto WHERE dossier_id = ? ORDER BY ordre, id", dossierId);
        while (q.Suivante()) {
            // Checked before each row is mapped; the rules read so far are kept and answered.
            if (Arrete(suivi)) {
                Echec(u"Lecture des règles de ventilation interrompue."_s);
                break;
            }
            regles.append(Mapper(q));
            NoterFaite(suivi);
        }
    } catch (const ErreurBaseDeDonnees &e) {
        // regles keeps whatever rows were appended before the failure.
        NoterErreur(u"Lecture des règles de ventilation impossible : "_s, e);
    }
    return regles;
}

qint64 VentilationRepository::ProchainOrdre(qint64 dossierId)
{
    EffacerErreur();
    // Answers 1 on failure, the same value as for a client file without rules.
    return Tenter(
        u"Calcul de l'ordre impossible : "_s, qint64 {1}, [&] { return OrdreMaximal(dossierId) + 1; });
}

bool VentilationRepository::Supprimer(qint64 id)
{
    EffacerErreur();
    // A DELETE that matches no row still succeeds, so an unknown id answers true.
    return Ecrire(
        u"Suppression de la règle impossible : "_s, "DELETE FROM ventilation_auto WHERE id = ?", id);
}

qint64 VentilationRepository::SupprimerParDossier(qint64 dossierId)
{
    EffacerErreur();
    return Tenter(u"Purge des règles impossible : "_s, qint64 {-1}, [&] {
        // The number of rows the DELETE removed; 0 when the client file had no rules.
        return mBase->Executer("DELETE FROM ventilation_auto WHERE dossier_id = ?", dossierId)
            .LignesModifiees;
    });
}

std::optional<QSet<QString>> VentilationRepository::DeclencheursNormalises(qint64 dossierId)
{
    // Leaves the last error as it is; the caller has already cleared it.
    return Tenter(
        u"Lecture des déclencheurs de la cible impossible : "_s, std::optional<QSet<QString>>(), [&] {
            QSet<QString> declencheurs;
            Requete q = mBase->Selectionner(
                "SELECT declencheur_normalise FROM ventilation_auto WHERE dossier_id = ?", dossierId);
            while (q.Suivante())
                declencheurs.insert(q.Texte("declencheur_normalise"));
            return std::optional<QSet<QString>>(std::move(declencheurs));
        });
}

qint64 VentilationRepository::OrdreMaximal(qint64 dossierId) const
{
    Requete q = mBase->Selectionner(
        "SELECT COALESCE(MAX(ordre), 0) AS m FROM ventilation_auto WHERE dossier_id = ?", dossierId);
    // COALESCE makes a client file without rules give 0, and the fallback 0 covers a missing row.
    return q.Suivante() ? q.Entier("m") : 0;
}

// Reads each column by name from a SELECT * row; cree_le is kept as text.
RegleVentilation VentilationRepository::Mapper(const Requete &ligne)
{
    RegleVentilation regle;
    regle.Id = ligne.Entier("id");
    regle.DossierId = ligne.Entier("dossier_id");
    regle.Declencheur = ligne.Texte("declencheur");
    regle.DeclencheurNormalise = ligne.Texte("declencheur_normalise");
    regle.CompteAffectation = ligne.Texte("compte_affectation");
    regle.Ordre = ligne.Entier("ordre");
    regle.CreeLe = ligne.Texte("cree_le");
    return regle;
}
