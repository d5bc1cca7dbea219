#pragma once

#include "records/LigneEcriture.h"
#include "records/LignesLot.h"
#include "records/LotTraitement.h"
#include "storage/RepositoryBase.h"

#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

// Processing batches (lot_traitement) and their entry lines (ecriture_lot). A batch is stored once, with all
// its lines, and never updated; its lines may later be purged while the batch row stays.
//
// Failures are reported by the results (false, the rows read so far, -1) with the French reason in
// DerniereErreur(); only database errors are caught.
class LotRepository : public RepositoryBase
{
public:
    // A null connection raises ErreurObjetNul "LotRepository : la base ne peut pas être Nil.".
    explicit LotRepository(std::shared_ptr<Connexion> base);

    // The lines of a batch in ascending line number; after a database error, the lines read before it.
    virtual QList<LigneEcriture> ChargerEcritures(qint64 lotId);

    // Checks the batch (null, Valider, each line's Valider, balance of its totals, free reference: a reference made
    // from the run's time, "YYMMDD-HHMMSS" and a rank, that another workstation took meanwhile is replaced under the
    // write lock by the next free rank of that second, which the batch then holds), then stores
    // the batch and its lines, in the store's order, in one transaction. On success the batch's Id is the new
    // row's id and every line's LotId equals it. When a check refuses, nothing is written and the batch is left
    // as it was; when the database refuses, everything is rolled back and the batch's Id goes back to 0.
    // `progression`, when given, is told the share of the lines written (0 to 1, never going back) every few
    // thousand lines and once all are written (1), on the caller's thread; only the commit comes after that.
    virtual bool Enregistrer(
        LotTraitement *lot, LignesLot &lignes, const std::function<void(double)> &progression = {});

    // The batches of a client file, newest first (the later stored first on equal times), at most `maximum`
    // of them; a negative maximum sets no bound.
    virtual QList<LotTraitement> ListerParDossier(qint64 dossierId, qint64 maximum);

    // Deletes the entry lines of the batches processed more than `mois` months ago (the batch rows stay) and
    // answers how many lines went; 0 without running anything when `mois` is below 1; -1 on a database error.
    virtual qint64 PurgerEcrituresAnciennes(qint64 mois);
    // The size of the purge's next slice, in lines: given the last slice's size and the time its deletion took
    // (0 and zero before the first slice). Answers at least 1.
    using TailleTranche = std::function<qint64(qint64 derniere, std::chrono::nanoseconds duree)>;
    // Slices sized by their time: the first of kTranchePremiere lines, each next one as many lines as the last
    // one's pace puts in `budget`, at most twice the last one's, between kTrancheMinimum and kTrancheMaximum.
    // A slice that the machine slowed down is followed by a smaller one, so that the write lock is held for
    // about `budget` of work whatever the load, then for its commit, which writes the pages that work changed and
    // waits for the disk's flush (the largest slice's changes, for lines of a usual size, stay within the
    // connection's page cache: no page is written, and no reader held off, before the commit).
    static TailleTranche TranchesAuTemps(std::chrono::nanoseconds budget = kBudgetTranche);
    static qint64 TailleSelonLeTemps(
        qint64 derniere, std::chrono::nanoseconds duree, std::chrono::nanoseconds budget);
    static constexpr std::chrono::milliseconds kBudgetTranche {20};
    static constexpr qint64 kTranchePremiere = 500;
    // Below a few hundred lines a slice's time is mostly its commit's flush, which fewer lines do not shorten.
    static constexpr qint64 kTrancheMinimum = 500;
    static constexpr qint64 kTrancheMaximum = 8000;

    // The same purge in slices, each deleted by a transaction of its own, its size in lines given by `taille`,
    // with `entreTranches` called between two of them: another connection waits at most one slice for the
    // database's lock, and the purge stops there when it answers false. The batches are those processed more than
    // `mois` months before the first slice, taken in the order of their processing time through its index, in
    // groups of at most as many batches as the slice that starts the group has lines. The database keeps where the
    // purge got to (table reprise_purge, created when missing), so the next purge starts there, whether this one
    // stopped, failed or ended: its time follows the lines it deletes and the batches that crossed the limit
    // since, never the whole history. A batch stored with a processing time before that point (never by
    // Enregistrer, which stores the current time) is not looked at. Answers the lines deleted, those of a stopped
    // purge included; -1 on a database error, the slices done before it staying done.
    qint64 PurgerEcrituresAnciennes(
        qint64 mois, const TailleTranche &taille, const std::function<bool()> &entreTranches);
    // The same with slices of `tranche` lines each.
    qint64 PurgerEcrituresAnciennes(qint64 mois, qint64 tranche, const std::function<bool()> &entreTranches);

    // True when a batch holds this reference (trimmed, compared exactly); false also on a database error.
    virtual bool ReferenceExiste(const QString &reference);

private:
    static LotTraitement Mapper(const Requete &ligne);
};
