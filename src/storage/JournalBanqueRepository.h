#pragma once

#include "records/JournalBanque.h"
#include "storage/RepositoryBase.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

// The bank journals of the client files (table journal_banque) and the number of batches of each. Deleting a
// journal lets the database's cascades remove its batches and their entry lines; users that want to keep that
// history ask CompterLots first and deactivate the journal instead.
//
// Failures are reported by the results (false, std::nullopt, the rows read so far, -1) with the French reason in
// DerniereErreur(); only database errors are caught.
class JournalBanqueRepository : public RepositoryBase
{
public:
    // A null connection raises ErreurObjetNul "JournalBanqueRepository : la base ne peut pas être Nil.".
    explicit JournalBanqueRepository(std::shared_ptr<Connexion> base);

    // The journal, or std::nullopt: with an empty DerniereErreur() when no row has this id. NbLots stays 0.
    virtual std::optional<JournalBanque> ChargerParId(qint64 id);
    // True when another journal (id other than `idExclu`) of the client file holds this code, trimmed, letters
    // A to Z compared without case; false also on a database error.
    virtual bool CodeJournalExiste(qint64 dossierId, const QString &codeJournal, qint64 idExclu);
    // Number of batches of the journal; -1 on a database error.
    virtual qint64 CompterLots(qint64 journalId);
    // Stores the journal's active flag; true also for an unknown id.
    virtual bool DefinirActif(qint64 journalId, bool actif);
    // Inserts a new journal (its Id then holds the new id) or updates a stored one, which stays in its client
    // file; texts trimmed in the row but not in the record. Refuses a null record, an invalid one and a code
    // that another journal of the client file holds, writing nothing.
    virtual bool Enregistrer(JournalBanque *journal);
    // The journals of a client file (every client file when the id is below 1) with NbLots, by name.
    virtual QList<JournalBanque> ListerAvecComptages(qint64 dossierId);
    // The journals of a client file, active or not, by name without regard to case.
    virtual QList<JournalBanque> ListerParDossier(qint64 dossierId);
    // Deletes the journal and, by the cascades, its batches and their entry lines; true also for an unknown id.
    virtual bool Supprimer(qint64 journalId);

private:
    // True when the database keeps the batch counts per journal whole (added at opening); reads only the schema.
    // Throws ErreurBaseDeDonnees.
    bool ComptesStockes();
    static JournalBanque Mapper(const Requete &ligne);
};
