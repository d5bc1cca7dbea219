#pragma once

#include "records/Erreurs.h"
#include "storage/Connexion.h"
#include "storage/Transaction.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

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
//     bool DossierRepository::Enregistrer(Dossier *d)
//     {
//         EffacerErreur();
//         if (!Recevable(d, u"Aucun dossier à enregistrer."_s))
//             return false;
//         if (DejaPris("SELECT COUNT(*) AS n FROM dossier WHERE raison_sociale = ? COLLATE NOCASE", nom))
//             return Echec(doublon);
//         try {
//             d->Id = mBase->Executer("INSERT INTO dossier (...) VALUES (?, ?)", nom, compte).DernierId;
//             return true;
//         } catch (const ErreurBaseDeDonnees &e) {
//             NoterErreurEcriture(u"Enregistrement du dossier impossible : "_s, doublon, e);
//             return false;
//         }
//     }
// The plain shapes have their helpers: Tenter (any result), Ecrire (one write), LireUn and LireTout (reads).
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

    // The check before a save: false, with its sentence as the last error, when no record is given
    // (`absent`) or when the record's own Valider() refuses it.
    template <typename E> bool Recevable(const E *enregistrement, const QString &absent)
    {
        if (!enregistrement)
            return Echec(absent);
        if (const QString erreur = enregistrement->Valider(); !erreur.isEmpty())
            return Echec(erreur);
        return true;
    }

    // The check of a unique value before its write: true when the counting query finds it taken. A failed
    // check answers false and notes nothing: the unique index still guards the write that follows, and its
    // refusal gets the duplicate sentence (NoterErreurEcriture).
    template <typename... T> bool DejaPris(const TexteSql &sql, const T &...valeurs) const
    {
        try {
            return Compter(sql, valeurs...) > 0;
        } catch (const ErreurBaseDeDonnees &) {
            return false;
        }
    }

    // Runs a counting query and answers the integer of its column `n` (0 when no row comes back).
    // Throws ErreurBaseDeDonnees like any statement.
    template <typename... T> qint64 Compter(const TexteSql &sql, const T &...valeurs) const
    {
        Requete q = mBase->Selectionner(sql, valeurs...);
        return q.Suivante() ? q.Entier("n") : 0;
    }

    // Runs `travail` and answers its result; on a database error, words it as NoterErreur does and answers
    // `echec`. Any other error reaches the caller. The operation clears its last error itself, first.
    template <typename R, typename F> R Tenter(const QString &phrase, R echec, F &&travail)
    {
        try {
            return travail();
        } catch (const ErreurBaseDeDonnees &e) {
            NoterErreur(phrase, e);
            return echec;
        }
    }

    // A write of one statement: true once it has run, else false with the phrase and the engine's message.
    template <typename... T> bool Ecrire(const QString &phrase, const TexteSql &sql, const T &...valeurs)
    {
        return Tenter(phrase, false, [&] {
            mBase->Executer(sql, valeurs...);
            return true;
        });
    }

    // The first row of a query made a record by `mapper`; std::nullopt when no row comes back or on a
    // database error (worded with the phrase).
    template <typename M, typename... T>
    auto LireUn(const QString &phrase, M &&mapper, const TexteSql &sql, const T &...valeurs)
        -> std::optional<std::invoke_result_t<M &, const Requete &>>
    {
        using Enregistrement = std::invoke_result_t<M &, const Requete &>;
        return Tenter(phrase, std::optional<Enregistrement>(), [&]() -> std::optional<Enregistrement> {
            Requete q = mBase->Selectionner(sql, valeurs...);
            if (q.Suivante())
                return mapper(q);
            return std::nullopt;
        });
    }

    // Every row of a query made a record by `mapper`, in the query's order. On a database error the phrase
    // is noted and the records read so far are answered.
    template <typename M, typename... T>
    auto LireTout(const QString &phrase, M &&mapper, const TexteSql &sql, const T &...valeurs)
        -> QList<std::invoke_result_t<M &, const Requete &>>
    {
        QList<std::invoke_result_t<M &, const Requete &>> enregistrements;
        try {
            Requete q = mBase->Selectionner(sql, valeurs...);
            while (q.Suivante())
                enregistrements.append(mapper(q));
        } catch (const ErreurBaseDeDonnees &e) {
            NoterErreur(phrase, e);
        }
        return enregistrements;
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
