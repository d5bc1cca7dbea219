#include "storage/Transaction.h"

#include "records/Erreurs.h"
#include "storage/Connexion.h"

#include <sqlite3.h>

Transaction::Transaction(Connexion &connexion)
    : mConnexion(connexion.shared_from_this())
    , mVerrou(connexion.mVerrou)
{
    sqlite3 *db = mConnexion->PoigneeOuverte();
    // IMMEDIATE takes the write lock at once, so another program on the same file cannot make the commit fail
    // halfway through.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw ErreurBaseDeDonnees(mConnexion->MessageMoteur());
    mActive = true;
}

Transaction::~Transaction()
{
    if (!mActive)
        return;
    try {
        Annuler();
    } catch (const ErreurBaseDeDonnees &) {
        // A destructor cannot report; whoever needed the error called Annuler() first.
    }
}

void Transaction::Valider()
{
    if (!mActive)
        throw ErreurBaseDeDonnees(QStringLiteral("aucune transaction en cours"));
    Terminer("COMMIT");
}

void Transaction::Annuler()
{
    if (!mActive)
        return;
    Terminer("ROLLBACK");
}

void Transaction::Terminer(const char *sql)
{
    sqlite3 *db = mConnexion->mDb.get();
    if (!db) {
        // Closing the connection ended the transaction, and the engine undoes an uncommitted one.
        mActive = false;
        mVerrou.unlock();
        throw ErreurBaseDeDonnees(QStringLiteral("la base de données est fermée"));
    }
    const int code = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    const QString message = code != SQLITE_OK ? mConnexion->MessageMoteur() : QString();
    // After a failed COMMIT the engine may already have rolled back by itself (autocommit is then back on).
    mActive = sqlite3_get_autocommit(db) == 0;
    if (!mActive)
        mVerrou.unlock();
    if (code != SQLITE_OK)
        throw ErreurBaseDeDonnees(message);
}
