#pragma once

#include <memory>
#include <mutex>

class Connexion;

// One transaction of a Connexion, held for the calling thread from BEGIN to COMMIT or ROLLBACK: while it
// lives no other thread can run a statement on the connection, so everything between its creation and
// Valider() is committed or undone as a whole and nobody else's writes are caught in it.
//
// Construction begins the transaction (BEGIN IMMEDIATE); Valider() commits; Annuler() rolls back. A
// transaction still active when the object is destroyed is rolled back, silently. Every failure throws
// ErreurBaseDeDonnees with the engine's message (also when the connection is closed). One transaction at a
// time per connection: beginning a second one inside the first fails.
//
//     Transaction t(*base);
//     base->Executer("INSERT ...", ...);
//     base->Executer("INSERT ...", ...);
//     t.Valider();            // an exception before this line leaves nothing of the two rows
class Transaction
{
public:
    explicit Transaction(Connexion &connexion);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // COMMIT. When it fails the transaction is either still active (roll it back, or let the destructor do
    // it) or already undone by the engine; EstActive() tells which.
    void Valider();
    // ROLLBACK. Does nothing when the transaction is no longer active. When the rollback itself fails it
    // throws; the destructor tries again.
    void Annuler();
    bool EstActive() const { return mActive; }

private:
    void Terminer(const char *sql);

    std::shared_ptr<Connexion> mConnexion;
    std::unique_lock<std::recursive_mutex> mVerrou;
    bool mActive = false;
};
