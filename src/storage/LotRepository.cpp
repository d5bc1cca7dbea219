#include "storage/LotRepository.h"

#include <algorithm>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr const char *kSqlReferenceExiste = "SELECT COUNT(*) AS n FROM lot_traitement WHERE reference = ?";

// The purge by slices. Its progress: every batch up to this position, in the order of the index on (traite_le, id),
// holds no line. One row, created by the first purge that needs it.
constexpr const char *kSqlCreationReprise
    = "CREATE TABLE IF NOT EXISTS reprise_purge (id INTEGER PRIMARY KEY "
      "CHECK (id = 1), traite_le TEXT NOT NULL, lot_id INTEGER NOT NULL)";
constexpr const char *kSqlLireReprise = "SELECT traite_le, lot_id FROM reprise_purge WHERE id = 1";
constexpr const char *kSqlEcrireReprise
    = "INSERT OR REPLACE INTO reprise_purge (id, traite_le, lot_id) VALUES (1, ?, ?)";
// The last of the next batches (at most a number given) past a position and older than the limit; then a slice of
// the lines of the batches past a position up to another. The batches go through their index on (traite_le, id),
// one range for the rest of the position's time and one for the later times: a single comparison of the pair
// would seek on the time alone and read again every batch of that time before the position. The lines go through
// their index on lot_id. Neither reads a batch before the position.
constexpr const char *kSqlFinGroupe
    = "SELECT traite_le, id FROM (SELECT traite_le, id FROM (SELECT traite_le, id FROM lot_traitement "
      "WHERE traite_le = ? AND id > ? ORDER BY id LIMIT ?) UNION ALL SELECT traite_le, id FROM "
      "(SELECT traite_le, id FROM lot_traitement WHERE traite_le > ? AND traite_le < ? "
      "ORDER BY traite_le, id LIMIT ?) ORDER BY traite_le, id LIMIT ?) ORDER BY traite_le DESC, id DESC "
      "LIMIT 1";
// The batches of a group: those of the first position's time after it, of the times between, and of the last
// position's time up to it; a range left empty by its bounds when both positions share their time.
constexpr const char *kSqlPurgeGroupe
    = "DELETE FROM ecriture_lot WHERE id IN (SELECT e.id FROM (SELECT id FROM lot_traitement "
      "WHERE traite_le = ? AND id > ? AND id <= ? UNION ALL SELECT id FROM lot_traitement "
      "WHERE traite_le > ? AND traite_le < ? UNION ALL SELECT id FROM lot_traitement "
      "WHERE traite_le = ? AND id > ? AND id <= ?) l JOIN ecriture_lot e ON e.lot_id = l.id LIMIT ?)";

constexpr qint64 kIdMax = std::numeric_limits<qint64>::max();

// A batch's place in the order of the purge.
struct PositionLot
{
    QString TraiteLe;
    qint64 Id = 0;
};

QString TexteDoublon(const QString &reference)
{
    return u"Un lot portant la référence "_s + reference + u" existe déjà."_s;
}

// True for a reference the run makes from the moment it ends ("YYMMDD-HHMMSS" and two digits of rank): another
// workstation may have taken it in the same second, and its next rank serves as well.
bool ReferenceEngendree(const QString &reference)
{
    if (reference.size() != 15 || reference[6] != u'-')
        return false;
    for (qsizetype i = 0; i < reference.size(); ++i) {
        if (i != 6 && !reference[i].isDigit())
            return false;
    }
    return true;
}

} // namespace

LotRepository::LotRepository(std::shared_ptr<Connexion> base)
    : RepositoryBase(std::move(base), u"LotRepository"_s)
{
}

QList<LigneEcriture> LotRepository::ChargerEcritures(qint64 lotId)
{
    EffacerErreur();
    const auto lire = [](const Requete &q) {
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
        return l;
    };
    return LireTout(u"Lecture des écritures impossible : "_s, lire,
        "SELECT * FROM ecriture_lot WHERE lot_id = ? ORDER BY ligne", lotId);
}

bool LotRepository::Enregistrer(
    LotTraitement *lot, LignesLot &lignes, const std::function<void(double)> &progression)
{
    EffacerErreur();
    if (!Recevable(lot, u"Aucun lot à enregistrer."_s))
        return false;
    // The check reads no label nor piece: the lines are read without them.
    for (qsizetype i = 0; i < lignes.size(); ++i) {
        const LigneEcriture ligne = lignes.SansTextes(i);
        if (const QString erreur = ligne.Valider(); !erreur.isEmpty())
            return Echec(u"Ligne "_s + QString::number(ligne.Ligne) + u" : "_s + erreur);
    }
    if (!lot->EstEquilibre())
        return Echec(u"Le lot est déséquilibré : écart de "_s + QString::number(lot->EcartCts())
            + u" centimes entre le total débit et le total crédit. "_s
            + u"Il serait rejeté à l'import dans Coala."_s);

    QString reference = lot->Reference.trimmed();
    const bool engendree = ReferenceEngendree(reference);
    if (!engendree && DejaPris(kSqlReferenceExiste, reference))
        return Echec(TexteDoublon(reference));

    try {
        EnTransaction([&] {
            // Under the write lock: a run of another workstation that ended in the same second may have taken the
            // reference since it was chosen. The next free rank of that second is taken; the run goes on.
            if (engendree) {
                const QString seconde = reference.left(13);
                for (int rang = reference.mid(13).toInt();
                     Compter(kSqlReferenceExiste, reference) > 0 && rang < 99;)
                    reference = seconde + QString::number(++rang).rightJustified(2, u'0');
            }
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
            const auto inserer = [&](const LigneEcriture &ligne, const auto &libelle, const auto &piece) {
                insertion
                    .LierTout(lot->Id, ligne.Ligne, ligne.DateEcriture, ligne.CodeJournal, ligne.Compte,
                        libelle, piece, ligne.DebitCts, ligne.CreditCts, ligne.Ventilee)
                    .Executer();
            };
            for (qsizetype i = 0; i < lignes.size(); ++i) {
                // The label and the piece are bound as the UTF-8 bytes the store holds: the bytes a text would
                // have been converted to, without making it.
                QByteArrayView libelle;
                QByteArrayView piece;
                if (lignes.TextesUtf8(i, libelle, piece)) {
                    inserer(lignes.SansTextes(i), QByteArray::fromRawData(libelle.data(), libelle.size()),
                        QByteArray::fromRawData(piece.data(), piece.size()));
                } else {
                    const LigneEcriture ligne = lignes.at(i);
                    inserer(ligne, ligne.Libelle, ligne.Piece);
                }
                if (progression && (i + 1) % kLignesParProgression == 0)
                    progression(static_cast<double>(i + 1) / nbLignes);
            }
            lignes.DefinirLotId(lot->Id);
            if (progression)
                progression(1.0);
        });
        // The batch says the reference it got when another rank was taken (as given otherwise).
        if (reference != lot->Reference.trimmed())
            lot->Reference = reference;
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
    return LireTout(u"Lecture des traitements impossible : "_s, Mapper,
        "SELECT * FROM lot_traitement WHERE dossier_id = ? ORDER BY traite_le DESC, id DESC LIMIT ?",
        dossierId, maximum);
}

qint64 LotRepository::PurgerEcrituresAnciennes(qint64 mois)
{
    EffacerErreur();
    if (mois < 1)
        return 0;
    // The plural is the date function's word, whatever the number.
    const QString decalage = u"-"_s + QString::number(mois) + u" months"_s;
    return Tenter(u"Purge des écritures impossible : "_s, qint64 {-1}, [&] {
        return mBase
            ->Executer("DELETE FROM ecriture_lot WHERE lot_id IN "
                       "(SELECT id FROM lot_traitement WHERE traite_le < datetime('now', ?))",
                decalage)
            .LignesModifiees;
    });
}

qint64 LotRepository::TailleSelonLeTemps(
    qint64 derniere, std::chrono::nanoseconds duree, std::chrono::nanoseconds budget)
{
    if (derniere <= 0)
        return kTranchePremiere;
    const qint64 plafond = std::min(2 * derniere, kTrancheMaximum);
    if (duree.count() <= 0)
        return std::max(plafond, kTrancheMinimum);
    const double voulue = static_cast<double>(derniere) * static_cast<double>(budget.count())
        / static_cast<double>(duree.count());
    return std::clamp(static_cast<qint64>(voulue), kTrancheMinimum, std::max(plafond, kTrancheMinimum));
}

LotRepository::TailleTranche LotRepository::TranchesAuTemps(std::chrono::nanoseconds budget)
{
    return [budget](qint64 derniere, std::chrono::nanoseconds duree) {
        return TailleSelonLeTemps(derniere, duree, budget);
    };
}

qint64 LotRepository::PurgerEcrituresAnciennes(
    qint64 mois, qint64 tranche, const std::function<bool()> &entreTranches)
{
    const qint64 taille = std::max<qint64>(tranche, 1);
    return PurgerEcrituresAnciennes(
        mois, [taille](qint64, std::chrono::nanoseconds) { return taille; }, entreTranches);
}

qint64 LotRepository::PurgerEcrituresAnciennes(
    qint64 mois, const TailleTranche &tailleTranche, const std::function<bool()> &entreTranches)
{
    EffacerErreur();
    if (mois < 1)
        return 0;
    const QString decalage = u"-"_s + QString::number(mois) + u" months"_s;
    // The size of each slice, from what the last one took.
    qint64 taille = 0;
    std::chrono::nanoseconds duree {0};
    const auto tailleSuivante = [&] {
        taille = std::max<qint64>(tailleTranche ? tailleTranche(taille, duree) : kTranchePremiere, 1);
        return taille;
    };
    qint64 total = 0;
    try {
        // The limit is taken once, so that every slice deletes from the same batches.
        QString limite;
        QString maintenant;
        {
            auto q = mBase->Selectionner(
                "SELECT datetime('now', ?) AS limite, datetime('now') AS maintenant", decalage);
            if (!q.Suivante())
                return 0;
            limite = q.Texte("limite");
            maintenant = q.Texte("maintenant");
        }
        mBase->Executer(kSqlCreationReprise);
        // Where the last purge stopped, in the order of the batches' index on (traite_le, id): every batch up to
        // there holds no line. A batch is stored at the database's current time, after any cut-off already
        // reached, so the mark stays true; one later than now comes from a clock since set back, and is not
        // trusted.
        PositionLot curseur;
        {
            auto q = mBase->Selectionner(kSqlLireReprise);
            if (q.Suivante() && q.Texte("traite_le") <= maintenant)
                curseur = {q.Texte("traite_le"), q.Entier("lot_id")};
        }
        bool premiereTranche = true;
        tailleSuivante();
        while (curseur.TraiteLe < limite) {
            // The next batches past the mark and older than the limit, at most a slice's worth of them.
            PositionLot fin;
            {
                auto q = mBase->Selectionner(kSqlFinGroupe, curseur.TraiteLe, curseur.Id, taille,
                    curseur.TraiteLe, limite, taille, taille);
                if (!q.Suivante())
                    return total;
                fin = {q.Texte("traite_le"), q.Entier("id")};
            }
            const bool memeMoment = fin.TraiteLe == curseur.TraiteLe;
            // Their lines, a slice (and so a transaction) at a time; the slice that leaves none moves the mark
            // past them in the same transaction, so that a purge stopped between two slices resumes there.
            for (bool groupeVide = false; !groupeVide;) {
                if (!premiereTranche && entreTranches && !entreTranches())
                    return total;
                premiereTranche = false;
                EnTransaction([&] {
                    // The slice's work, timed: the commit after it writes what the work changed and waits for
                    // the disk's flush, whose time the slice's size does not decide.
                    const auto debut = std::chrono::steady_clock::now();
                    const qint64 supprimees
                        = mBase
                              ->Executer(kSqlPurgeGroupe, curseur.TraiteLe, curseur.Id,
                                  memeMoment ? fin.Id : kIdMax, curseur.TraiteLe, fin.TraiteLe, fin.TraiteLe,
                                  memeMoment ? kIdMax : 0, fin.Id, taille)
                              .LignesModifiees;
                    duree = std::chrono::steady_clock::now() - debut;
                    total += supprimees;
                    groupeVide = supprimees < taille;
                    if (groupeVide)
                        mBase->Executer(kSqlEcrireReprise, fin.TraiteLe, fin.Id);
                });
                tailleSuivante();
            }
            curseur = fin;
        }
        return total;
    } catch (const ErreurBaseDeDonnees &e) {
        NoterErreur(u"Purge des écritures impossible : "_s, e);
        return -1;
    }
}

bool LotRepository::ReferenceExiste(const QString &reference)
{
    EffacerErreur();
    return Tenter(u"Contrôle de la référence impossible : "_s, false,
        [&] { return Compter(kSqlReferenceExiste, reference.trimmed()) > 0; });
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
