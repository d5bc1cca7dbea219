#pragma once

#include "storage/RepositoryBase.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// Brings the database to the schema version this program knows (ScriptsSchema::VersionSchemaCible) by
// applying each missing version in increasing order, one transaction per version, and refuses a database made
// by a newer program. Created once at start-up on the program's connection and its log.
//
// Failures are reported by Appliquer's result and DerniereErreur(); only the database error is caught.
// Progress and failures are written to the log given to the constructor (none when it is null).
class MigrationRunner : public RepositoryBase
{
public:
    // Log levels passed to the sink: 0 information, 2 error (the levels of the program's log).
    using Trace = std::function<void(int niveau, const QString &message)>;

    // A null connection raises ErreurObjetNul "MigrationRunner : la base ne peut pas être Nil.".
    // The sink receives every log line; an empty sink writes none.
    explicit MigrationRunner(std::shared_ptr<Connexion> base, Trace journal = {});

    // Same, writing through a log object offering Info(QString) and Erreur(QString) (the program's Logger);
    // a null pointer writes no line.
    template <typename Journal>
    MigrationRunner(std::shared_ptr<Connexion> base, std::shared_ptr<Journal> journal)
        : MigrationRunner(std::move(base), VersTrace(std::move(journal)))
    {
    }

    // Applies the missing versions. True when the database is at the target version on return. False when it
    // is newer than the target (nothing executed) or when a version failed (that version wholly undone, those
    // committed before it kept, later ones not tried); DerniereErreur() then says why. A database at the target
    // version then gets each index of ScriptsSchema::IndexAOuverture that it lacks (a failure there is logged
    // and leaves the result true: the database works without it, more slowly), then the stored batch counts of
    // ScriptsSchema::CompteurLots when any part of them is missing (created and filled in one transaction; a
    // failure is logged the same way and the journal lists count the batches themselves).
    virtual bool Appliquer();

    // The version of the database: the highest row of schema_version, 0 without that table or row. A failed
    // read is logged and answers 0; the last error is neither cleared nor set.
    virtual qint64 VersionCourante();

private:
    template <typename Journal> static Trace VersTrace(std::shared_ptr<Journal> journal)
    {
        if (!journal)
            return {};
        return [journal](int niveau, const QString &message) {
            if (niveau >= 2)
                journal->Erreur(message);
            else
                journal->Info(message);
        };
    }

    // Applies one version in its own transaction; `appliquee` false when the version, read again under the write
    // lock, was there already (another workstation applied it meanwhile).
    bool AppliquerEtape(qint64 version, const QStringList &instructions, bool &appliquee);
    // The version as VersionCourante reads it, a failed read thrown as ErreurBaseDeDonnees.
    qint64 VersionLue();
    bool IndexExiste(const QString &nom);
    bool CompteurLotsComplet();
    void CompleterIndex();
    void CompleterCompteurLots();
    bool TableExiste(const QString &nom);
    void Tracer(const QString &message);
    void TracerErreur(const QString &message);

    Trace mJournal;
};
