#pragma once

#include "records/Erreurs.h"
#include "storage/Connexion.h"
#include "storage/Transaction.h"

#include <QString>
#include <functional>
#include <memory>

// What every repository shares: the connection it works on, the last error and the way failures become
// results. A repository is created on the program's connection for one operation or a short series, used by
// one thread, and keeps no state but its last error.
//
// Contract of a repository's public operations (those of the derived classes are virtual):
// - they start with EffacerErreur(), before looking at their arguments, so that DerniereErreur() always
//   speaks of the last operation: empty after a success, the French message after a failure;
// - they catch ErreurBaseDeDonnees only, word it with NoterErreur / NoterErreurEcriture, and answer the
//   failure result of their kind: false, std::nullopt, the records read so far (never a null list) or -1 for
//   a count; any other error reaches the caller;
// - every statement is a fixed text with "?" placeholders and its values bound (Connexion::Executer,
//   Selectionner); no value is ever spliced into SQL;
// - a write of several rows runs inside EnTransaction, after the checks that need no write;
// - a unique value is checked by a counting query before the write (Compter), and a write that still fails on
//   the engine's UNIQUE constraint gets the duplicate sentence (NoterErreurEcriture).
//
// Typical operation:
//     bool DossierRepository::Enregistrer(Dossier &d)
//     {
//         EffacerErreur();
//         if (const QString e = d.Valider(); !e.isEmpty())
//             return Echec(e);
//         try {
//             if (Compter("SELECT COUNT(*) AS n FROM dossier WHERE raison_sociale = ? COLLATE NOCASE",
//                         nom) > 0)
//                 return Echec(doublon);
//             d.Id = mBase->Executer("INSERT INTO dossier (...) VALUES (?, ?)", nom, compte).DernierId;
//             return true;
//         } catch (const ErreurBaseDeDonnees &e) {
//             NoterErreurEcriture(u"Enregistrement du dossier impossible : "_s, doublon, e);
//             return false;
//         }
//     }
class RepositoryBase
{
public:
    virtual ~RepositoryBase();
    RepositoryBase(const RepositoryBase &) = delete;
    RepositoryBase &operator=(const RepositoryBase &) = delete;

    // The message of the last public operation: empty when it succeeded. Changes nothing.
    virtual QString DerniereErreur() const;

protected:
    // Keeps the connection. A null connection raises ErreurObjetNul with the text
    // "<nomClasse> : la base ne peut pas être Nil." and no object is made.
    RepositoryBase(std::shared_ptr<Connexion> base, const QString &nomClasse);

    void EffacerErreur() { mDerniereErreur.clear(); }

    // Sets the last error to a message of the repository's own and answers false, for `return Echec(...)`.
    bool Echec(const QString &message);

    // Sets the last error to the phrase, " : " and the engine's message. The phrase may be given with or
    // without its trailing " : " ("Lecture des dossiers impossible : " or "Lecture des dossiers impossible").
    void NoterErreur(const QString &phrase, const ErreurBaseDeDonnees &erreur);

    // For a failed write of a value declared unique: when the engine's message contains "UNIQUE" (in any
    // case) the last error becomes phraseDoublon, else the phrase with the engine's message as NoterErreur.
    void NoterErreurEcriture(
        const QString &phrase, const QString &phraseDoublon, const ErreurBaseDeDonnees &erreur);

    // True when the engine's message names a UNIQUE constraint, whatever its case.
    static bool EstDoublon(const ErreurBaseDeDonnees &erreur);

    // Runs a counting query and answers the integer of its column `n` (0 when no row comes back).
    // Throws ErreurBaseDeDonnees like any statement.
    template <typename... T> qint64 Compter(const TexteSql &sql, const T &...valeurs) const
    {
        Requete q = mBase->Selectionner(sql, valeurs...);
        return q.Suivante() ? q.Entier("n") : 0;
    }

    // Runs `travail` inside one transaction of the connection and commits; it returns once the commit has
    // returned. On a database error in `travail` or in the commit, the transaction is rolled back whole and
    // that first error is thrown again, for the caller's catch to word. An error of the rollback itself never
    // replaces it: it goes to `surEchecAnnulation` when given (the migration logs it), else it is dropped.
    // Any other exception from `travail` also rolls back, and propagates.
    template <typename F>
    void EnTransaction(
        F &&travail, const std::function<void(const ErreurBaseDeDonnees &)> &surEchecAnnulation = {}) const
    {
        Transaction transaction(*mBase);
        try {
            travail();
            transaction.Valider();
        } catch (const ErreurBaseDeDonnees &) {
            try {
                transaction.Annuler();
            } catch (const ErreurBaseDeDonnees &erreurAnnulation) {
                if (surEchecAnnulation)
                    surEchecAnnulation(erreurAnnulation);
            }
            throw;
        }
    }

    std::shared_ptr<Connexion> mBase;
    QString mDerniereErreur;
};
