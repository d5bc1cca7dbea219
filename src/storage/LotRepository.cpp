#include "storage/LotRepository.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr const char *kSqlReferenceExiste = "SELECT COUNT(*) AS n FROM lot_traitement WHERE reference = ?";

// The purge by slices: the next batch holding lines after a given id, with whether it is older than the limit;
// then the lines of a run of such batches, a slice at a time. Both go through the lines' index on lot_id.
constexpr const char *kSqlLotSuivant
    = "SELECT m.lot_id AS id, COALESCE(l.traite_le < ?, 0) AS ancien FROM (SELECT MIN(lot_id) AS lot_id "
      "FROM ecriture_lot WHERE lot_id > ?) m LEFT JOIN lot_traitement l ON l.id = m.lot_id";
constexpr const char *kSqlPurgePlage = "DELETE FROM ecriture_lot WHERE id IN (SELECT id FROM ecriture_lot "
                                       "WHERE lot_id BETWEEN ? AND ? LIMIT ?)";

QString TexteDoublon(const QString &reference)
{
    return u"Un lot portant la référence "_s + reference + u" existe déjà."_s;
}

} // namespace

LotRepository::LotRepository(std::shared_ptr<Connexion> base)
    : RepositoryBase(std::move(base), u"LotRepository"_s)
{
}

QList<LigneEcriture> LotRepository::ChargerEcritures(qint64 lotId)
{
    EffacerErreur();
    QList<LigneEcriture> lignes;
    try {
        Requete q = mBase->Selectionner("SELECT * FROM ecriture_lot WHERE lot_id = ? ORDER BY ligne", lotId);
        while (q.Suivante()) {
            LigneEcriture l;
            l.Id = q.Entier("id");
            l.LotId = q.Entier("lot_id");
            l.Ligne = q.Entier("ligne");
            l.DateEcriture = q.Texte("date_ecriture");
            l.CodeJournal = q.Texte("code_journal");
            l.Compte = q.Texte("compte");
            l.Libelle = q.Texte("libelle");
            l.Piece = q.Texte("piece");
            l.DebitCts = q.Entier("debit_cts");
            l.CreditCts = q.Entier("credit_cts");
            l.Ventilee = q.Booleen("ventilee");
            lignes.append(l);
        }
    } catch (const ErreurBaseDeDonnees &e) {
        NoterErreur(u"Lecture des écritures impossible : "_s, e);
    }
    return lignes;
}

bool LotRepository::Enregistrer(
    LotTraitement *lot, QList<LigneEcriture> &lignes, const std::function<void(double)> &progression)
{
    EffacerErreur();
    if (!lot)
        return Echec(u"Aucun lot à enregistrer."_s);
    if (const QString erreur = lot->Valider(); !erreur.isEmpty())
        return Echec(erreur);
    for (const LigneEcriture &ligne : std::as_const(lignes)) {
        if (const QString erreur = ligne.Valider(); !erreur.isEmpty())
            return Echec(u"Ligne "_s + QString::number(ligne.Ligne) + u" : "_s + erreur);
    }
    if (!lot->EstEquilibre())
        return Echec(u"Le lot est déséquilibré : écart de "_s + QString::number(lot->EcartCts())
            + u" centimes entre le total débit et le total crédit. "_s
            + u"Il serait rejeté à l'import dans Coala."_s);

    const QString reference = lot->Reference.trimmed();
    // A failed check does not stop the save: the unique constraint still guards the insert below, and its
    // refusal gets the same sentence.
    bool referencePrise = false;
    try {
        referencePrise = Compter(kSqlReferenceExiste, reference) > 0;
    } catch (const ErreurBaseDeDonnees &) {
    }
    if (referencePrise)
        return Echec(TexteDoublon(reference));

    try {
        EnTransaction([&] {
            lot->Id = mBase
                          ->Executer("INSERT INTO lot_traitement (reference, dossier_id, journal_banque_id, "
                                     "fichier_source, empreinte_source, format_source, avec_ventilation, "
                                     "sans_centralisation, nb_operations, nb_ventilees, total_debit_cts, "
                                     "total_credit_cts) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                              reference, lot->DossierId, lot->JournalBanqueId, lot->FichierSource,
                              lot->EmpreinteSource, lot->FormatSource, lot->AvecVentilation,
                              lot->SansCentralisation, lot->NbOperations, lot->NbVentilees,
                              lot->TotalDebitCts, lot->TotalCreditCts)
                          .DernierId;
            // One compiled statement, bound again for each line.
            Requete insertion
                = mBase->Preparer("INSERT INTO ecriture_lot (lot_id, ligne, date_ecriture, "
                                  "code_journal, compte, libelle, piece, debit_cts, credit_cts, "
                                  "ventilee) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            constexpr qsizetype kLignesParProgression = 4096;
            const double nbLignes = static_cast<double>(lignes.size());
            for (qsizetype i = 0; i < lignes.size(); ++i) {
                LigneEcriture &ligne = lignes[i];
                insertion
                    .LierTout(lot->Id, ligne.Ligne, ligne.DateEcriture, ligne.CodeJournal, ligne.Compte,
                        ligne.Libelle, ligne.Piece, ligne.DebitCts, ligne.CreditCts, ligne.Ventilee)
                    .Executer();
                ligne.LotId = lot->Id;
                if (progression && (i + 1) % kLignesParProgression == 0)
                    progression(static_cast<double>(i + 1) / nbLignes);
            }
            if (progression)
                progression(1.0);
        });
        return true;
    } catch (const ErreurBaseDeDonnees &e) {
        lot->Id = 0;
        NoterErreurEcriture(u"Enregistrement du lot impossible : "_s, TexteDoublon(reference), e);
        return false;
    }
}

QList<LotTraitement> LotRepository::ListerParDossier(qint64 dossierId, qint64 maximum)
{
    EffacerErreur();
    QList<LotTraitement> lots;
    try {
        Requete q = mBase->Selectionner(
            "SELECT * FROM lot_traitement WHERE dossier_id = ? ORDER BY traite_le DESC, id DESC LIMIT ?",
            dossierId, maximum);
        while (q.Suivante())
            lots.append(Mapper(q));
    } catch (const ErreurBaseDeDonnees &e) {
        NoterErreur(u"Lecture des traitements impossible : "_s, e);
    }
    return lots;
}

qint64 LotRepository::PurgerEcrituresAnciennes(qint64 mois)
{
    EffacerErreur();
    if (mois < 1)
        return 0;
    // The plural is the date function's word, whatever the number.
    const QString decalage = u"-"_s + QString::number(mois) + u" months"_s;
    try {
        return mBase
            ->Executer("DELETE FROM ecriture_lot WHERE lot_id IN "
                       "(SELECT id FROM lot_traitement WHERE traite_le < datetime('now', ?))",
                decalage)
            .LignesModifiees;
    } catch (const ErreurBaseDeDonnees &e) {
        NoterErreur(u"Purge des écritures impossible : "_s, e);
        return -1;
    }
}

qint64 LotRepository::PurgerEcrituresAnciennes(
    qint64 mois, qint64 tranche, const std::function<void()> &entreTranches)
{
    EffacerErreur();
    if (mois < 1)
        return 0;
    const QString decalage = u"-"_s + QString::number(mois) + u" months"_s;
    const qint64 taille = std::max<qint64>(tranche, 1);
    // Consecutive old batches whose lines one run of slices deletes.
    constexpr int kLotsParPlage = 1000;
    qint64 total = 0;
    try {
        // The limit is taken once, so that every slice deletes from the same batches.
        QString avant;
        {
            auto limite = mBase->Selectionner("SELECT datetime('now', ?) AS limite", decalage);
            if (!limite.Suivante())
                return 0;
            avant = limite.Texte("limite");
        }
        // The batches that still hold lines, in increasing id, each found through the lines' index from the one
        // before: the walk costs what the lines kept cost, never the whole history of batches (whose rows stay
        // for good). A line whose batch is gone counts as recent, as the one-statement purge leaves it too.
        struct Suivant
        {
            bool Existe = false;
            qint64 Id = 0;
            bool Ancien = false;
        };
        const auto suivant = [this, &avant](qint64 apres) {
            auto q = mBase->Selectionner(kSqlLotSuivant, avant, apres);
            Suivant s;
            if (q.Suivante() && !q.EstNul("id"))
                s = {true, q.Entier("id"), q.Booleen("ancien")};
            return s;
        };
        qint64 curseur = 0;
        bool premiereTranche = true;
        for (;;) {
            // The next run of old batches with lines, with no other batch holding lines between them; a recent
            // batch ends it and is stepped over by the next run.
            qint64 debut = 0;
            qint64 fin = 0;
            int nombre = 0;
            while (nombre < kLotsParPlage) {
                const Suivant s = suivant(curseur);
                if (!s.Existe || (!s.Ancien && nombre > 0))
                    break;
                curseur = s.Id;
                if (!s.Ancien)
                    continue;
                if (nombre++ == 0)
                    debut = s.Id;
                fin = s.Id;
            }
            if (nombre == 0)
                return total;
            // Their lines, a slice (and so a transaction) at a time, through the same index.
            for (;;) {
                if (!premiereTranche && entreTranches)
                    entreTranches();
                premiereTranche = false;
                const qint64 supprimees = mBase->Executer(kSqlPurgePlage, debut, fin, taille).LignesModifiees;
                total += supprimees;
                if (supprimees < taille)
                    break;
            }
        }
    } catch (const ErreurBaseDeDonnees &e) {
        NoterErreur(u"Purge des écritures impossible : "_s, e);
        return -1;
    }
}

bool LotRepository::ReferenceExiste(const QString &reference)
{
    EffacerErreur();
    try {
        return Compter(kSqlReferenceExiste, reference.trimmed()) > 0;
    } catch (const ErreurBaseDeDonnees &e) {
        NoterErreur(u"Contrôle de la référence impossible : "_s, e);
        return false;
    }
}

LotTraitement LotRepository::Mapper(const Requete &ligne)
{
    LotTraitement lot;
    lot.Id = ligne.Entier("id");
    lot.Reference = ligne.Texte("reference");
    lot.DossierId = ligne.Entier("dossier_id");
    lot.JournalBanqueId = ligne.Entier("journal_banque_id");
    lot.FichierSource = ligne.Texte("fichier_source");
    lot.EmpreinteSource = ligne.Texte("empreinte_source");
    lot.FormatSource = ligne.Texte("format_source");
    lot.AvecVentilation = ligne.Booleen("avec_ventilation");
    lot.SansCentralisation = ligne.Booleen("sans_centralisation");
    lot.NbOperations = ligne.Entier("nb_operations");
    lot.NbVentilees = ligne.Entier("nb_ventilees");
    lot.TotalDebitCts = ligne.Entier("total_debit_cts");
    lot.TotalCreditCts = ligne.Entier("total_credit_cts");
    lot.TraiteLe = ligne.Texte("traite_le");
    return lot;
}
