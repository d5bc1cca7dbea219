#pragma once

#include "storage/PoigneesSqlite.h"
#include "storage/Requete.h"
#include "storage/TexteSql.h"

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>

struct sqlite3;

// The one SQLite connection of the program, shared by every repository, the user-interface thread and the
// processing run's worker thread.
//
// Error contract: every failure reported by the engine, and every call made after Fermer(), throws
// ErreurBaseDeDonnees whose message is the engine's own text (sqlite3_errmsg) or, for a closed connection,
// "la base de données est fermée". Two cases a user meets on a shared data folder get a French text instead
// (see Message): a lock held elsewhere for longer than the busy timeout, and a file moved away since it was
// opened. Nothing else is thrown and nothing crashes.
//
// Threads: the connection serialises its users with one recursive mutex. A Requete holds it from its
// preparation to its destruction, and a Transaction from BEGIN to COMMIT or ROLLBACK, so statements of two
// threads never interleave inside one another's transaction and a rollback only ever undoes the caller's own
// writes. Keep Requete and Transaction objects short-lived and on the thread that created them.
//
// Usage:
//     auto base = Connexion::Ouvrir(chemin);                  // throws when the file cannot be used
//     auto r = base->Executer("INSERT INTO dossier (raison_sociale, compte_attente) VALUES (?, ?)",
//                             nom, compte);
//     qint64 id = r.DernierId;
//     auto q = base->Selectionner("SELECT id, raison_sociale FROM dossier WHERE actif = ?", true);
//     while (q.Suivante())
//         liste.append({q.Entier("id"), q.Texte("raison_sociale")});
class Connexion : public std::enable_shared_from_this<Connexion>
{
    struct Cle
    {
        explicit Cle() = default;
    };

public:
    // What a write statement did, read while the connection was still held (so never another thread's
    // figures).
    struct Resultat
    {
        qint64 LignesModifiees = 0;
        qint64 DernierId = 0;
    };

    // Opens the database file, creating it when missing unless `creer` is false (read-write, serialised mode),
    // then reads the catalogue once so that a file that is not a database fails here rather than on the first
    // real statement. Foreign keys are not switched on here (see ActiverClesEtrangeres). Throws
    // ErreurBaseDeDonnees (also for a missing file that may not be created).
    static std::shared_ptr<Connexion> Ouvrir(const QString &chemin, bool creer = true);

    // The program's database: "quillmare.sqlite" in the data directory, opened (or created, with `creer`) by
    // Ouvrir, then "PRAGMA foreign_keys = ON". A refused pragma does not fail the opening: the connection is
    // returned all the same and *erreurPragma (when given) receives "PRAGMA foreign_keys refusé : " followed by
    // the engine's message, for the caller to log; it is emptied when the pragma was accepted. Throws
    // ErreurBaseDeDonnees when the file cannot be opened or created, or is not a database.
    static std::shared_ptr<Connexion> OuvrirBase(
        const QString &repertoireDonnees, QString *erreurPragma = nullptr, bool creer = true);
    // The message of the handle's last failure: the engine's text, except for a lock that another program held
    // longer than the busy timeout and for a file moved or removed since it was opened, which are worded in
    // French for the user (naming the new folder when a move left its marker beside the file). "mémoire insuffisante" for a null handle.
    // With `lecture` (the failed statement only read) the busy text does not speak of what was saved.
    static QString Message(sqlite3 *db, bool lecture = false);
    // True when `message` holds the busy text of a lock held elsewhere past the busy wait (see Message).
    static bool EstOccupee(const QString &message);
    // Name of the database file inside the data directory.
    static QString NomFichierBase();
    // Full path of the database file of a data directory (the file need not exist).
    static QString CheminBase(const QString &repertoireDonnees);

    Connexion(Cle, PoigneesSqlite::Connexion db, const QString &chemin);
    ~Connexion();
    Connexion(const Connexion &) = delete;
    Connexion &operator=(const Connexion &) = delete;

    // Path the connection was opened on.
    const QString &Chemin() const { return mChemin; }
    bool EstOuverte() const;

    // Ends the connection. Waits until other threads have released their statements and transactions; a
    // statement or transaction still alive on the calling thread fails on its next use. Every later call on
    // the connection throws ErreurBaseDeDonnees. Closing twice does nothing.
    void Fermer();

    // Puts the connection on another database file (after the file was moved there): the file is opened as
    // Ouvrir does, foreign keys are switched on when they were, then it replaces the current one. Waits like
    // Fermer. Throws ErreurBaseDeDonnees, and then the connection stays as it was.
    void Rouvrir(const QString &chemin);

    // Tells the follower of the held files (Suivre) that the database was read again through this connection, for
    // the snapshots of the data folder taken while it holds the file (after the firm's identity was given, for one).
    void RelireIdentite();

    // What the layer that decides where the data lives keeps of the database files this process holds open (a held
    // file is never opened there by other means: closing that descriptor would drop the engine's locks on it), and
    // what it knows of a database moved away. Plain functions, each may be null; set once, before any connection
    // opens, by that layer.
    struct Suivi
    {
        void (*Ouverte)(sqlite3 *poignee, const QString &fichier) = nullptr; // holds the file from now on
        void (*Lue)(sqlite3 *poignee) = nullptr; // the file read through the handle (opened, or read again)
        void (*Fermee)(sqlite3 *poignee) = nullptr; // the handle is about to close
        // Where a move out of `dossier` took the data, as the user reads it ("vers « B » le …"); empty when unknown.
        QString (*Deplacee)(const QString &dossier) = nullptr;
    };
    static void Suivre(const Suivi &suivi);
    // Declares a handle opened by other means than Ouvrir as holding `fichier`, or closing, to the follower.
    static void Tenir(sqlite3 *poignee, const QString &fichier);
    static void Lacher(sqlite3 *poignee);

    // Runs `acte` with the engine's handle, the connection held for the calling thread: for the code that reads and
    // writes the file through the engine's own calls, without opening it a second time. Throws ErreurBaseDeDonnees
    // on a closed connection.
    template <typename F> auto AvecPoignee(F &&acte)
    {
        const auto verrou = Verrouiller();
        return acte(PoigneeOuverte());
    }

    // Issues "PRAGMA foreign_keys = ON"; throws ErreurBaseDeDonnees when the engine refuses it.
    void ActiverClesEtrangeres();

    // Compiles one statement ("?" placeholders, one statement only). The returned Requete holds the
    // connection until it is destroyed. Throws on a syntax error, an unknown table or column, or a closed
    // connection.
    Requete Preparer(const TexteSql &sql);

    // Prepares, binds the values in placeholder order and returns the statement before its first row.
    template <typename... T> Requete Selectionner(const TexteSql &sql, const T &...valeurs)
    {
        Requete q = Preparer(sql);
        q.LierTout(valeurs...);
        return q;
    }

    // Prepares, binds the values in placeholder order, runs the statement to its end and reports the rows
    // changed and the id of the last inserted row.
    template <typename... T> Resultat Executer(const TexteSql &sql, const T &...valeurs)
    {
        Requete q = Preparer(sql);
        q.LierTout(valeurs...);
        q.Executer();
        return {q.LignesModifiees(), q.DernierIdInsere()};
    }

    // Id of the row created by the last INSERT that the calling thread ran on this connection, and the number
    // of rows its last write changed. Each thread sees its own figures, even when another thread wrote since.
    qint64 DernierIdInsere() const;
    qint64 LignesModifiees() const;

    // Holds the connection for the calling thread (recursive): for a short series of statements that must not
    // be interleaved with another thread's but need no transaction.
    std::unique_lock<std::recursive_mutex> Verrouiller() const { return std::unique_lock(mVerrou); }

    // While one lives, no statement prepared on the calling thread waits: where it would wait for another thread
    // of this program that holds the connection (a statement or a whole transaction, up to its commit), or for a
    // lock on the file that another connection holds (a commit, which waits on the disk's flushes), it fails at
    // once with the busy error instead, and Rencontree() then answers true. For the window's thread, which tries a
    // read in place and gives it to a worker when the database is held. Nested ones share what they met.
    class SansAttente
    {
    public:
        SansAttente();
        ~SansAttente();
        SansAttente(const SansAttente &) = delete;
        SansAttente &operator=(const SansAttente &) = delete;

        // True once a statement of this thread failed rather than wait, since this object was made.
        bool Rencontree() const;

    private:
        bool mAvant; // what an enclosing one had met before this one
    };

    // While one lives, a statement of the calling thread that waits for a lock held elsewhere stops waiting, and
    // fails with the busy error, as soon as `arret` holds: for a worker whose answer is no longer wanted (its
    // window closed), which must not keep the program alive until another workstation lets the database go.
    class AttenteInterruptible
    {
    public:
        explicit AttenteInterruptible(const std::atomic<bool> &arret);
        ~AttenteInterruptible();
        AttenteInterruptible(const AttenteInterruptible &) = delete;
        AttenteInterruptible &operator=(const AttenteInterruptible &) = delete;

    private:
        const std::atomic<bool> *mAvant;
    };

private:
    friend class Requete;
    friend class Transaction;

    // Throws the closed-connection error when the connection has been closed. Call with the mutex held.
    sqlite3 *PoigneeOuverte() const;
    // The engine's last message on this connection. Call with the mutex held.
    QString MessageMoteur(bool lecture = false) const;
    void NoterResultat(qint64 lignes, qint64 id) const;

    const quint64 mNumero; // tags this connection's figures in each thread's last result
    mutable std::recursive_mutex mVerrou;
    PoigneesSqlite::Connexion mDb; // null once closed
    QString mChemin;
    bool mClesEtrangeres = false;
};
