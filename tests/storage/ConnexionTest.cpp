/*
 * Tests the SQLite wrapper by opening files into Connexion objects, binding parameters and reading
 * columns through Requete, and raising engine or misuse errors as ErreurBaseDeDonnees. It also
 * covers scoping work in Transaction, the behaviour of every call after Fermer, and one connection
 * shared by two threads. Each test builds its database inside a DossierTemporaire. BaseEssai gives
 * most tests the same essai table: an autoincrement id, an integer, a text and a unique code.
 * Errors are checked through MessageErreur, which turns the thrown message into a value so that
 * expectations compare exact strings from the engine or from the wrapper.
 */
#include "storage/Connexion.h"

#include "records/Erreurs.h"
#include "storage/Transaction.h"
#include "support/DossierTemporaire.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <latch>
#include <map>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using TestSupport::DossierTemporaire;

namespace {

// Runs `f` and answers the message of the database error it throws; fails the test when it throws nothing.
template <typename F> QString MessageErreur(F &&f)
{
    // Only ErreurBaseDeDonnees is caught; any other exception escapes to gtest, which fails the
    // test as an uncaught exception.
    try {
        f();
    } catch (const ErreurBaseDeDonnees &e) {
        return e.Message();
    }
    // Reached only when f returned normally; the empty string returned also makes callers that
    // check for a non-empty message fail.
    ADD_FAILURE() << "aucune erreur de base de données";
    return {};
}

// The UNIQUE code column is what the misuse and transaction tests break on purpose, and
// AUTOINCREMENT gives each insert a new id that the tests compare with DernierId.
std::shared_ptr<Connexion> BaseEssai(const DossierTemporaire &dossier)
{
    auto base = Connexion::Ouvrir(dossier.Fichier(u"essai.sqlite"_s));
    base->Executer("CREATE TABLE essai (id INTEGER PRIMARY KEY AUTOINCREMENT, entier INTEGER, texte TEXT, "
                   "code TEXT UNIQUE)");
    return base;
}

} // namespace

TEST(Connexion, OpensCreatesAndRefusesWhatIsNotADatabase)
{
    DossierTemporaire dossier;

    // A missing file is created, and an empty one is a valid empty database.
    const QString nouveau = dossier.Fichier(u"nouveau.sqlite"_s);
    auto base = Connexion::Ouvrir(nouveau);
    EXPECT_TRUE(QFile::exists(nouveau));
    EXPECT_TRUE(base->EstOuverte());
    EXPECT_EQ(base->Chemin(), nouveau);

    // Unlike the empty file above, this file is far from empty, so it cannot pass as a new
    // database and must be refused.
    const QString texte = dossier.Ecrire(u"texte.sqlite"_s,
        QByteArray("ceci n'est pas une base de données, "
                   "mais un texte assez long pour le paraître.\n")
            .repeated(20));
    // The engine's own text is passed through unchanged as the error message.
    EXPECT_EQ(MessageErreur([&] { Connexion::Ouvrir(texte); }), u"file is not a database"_s);
    // The file refused is left as it was.
    EXPECT_TRUE(QFile(texte).size() > 0);

    // A path under a missing folder and a path that is itself a folder must both fail; only a
    // non-empty message is required for these two.
    EXPECT_FALSE(
        MessageErreur([&] { Connexion::Ouvrir(dossier.Fichier(u"absent/base.sqlite"_s)); }).isEmpty());
    EXPECT_FALSE(MessageErreur([&] { Connexion::Ouvrir(dossier.Chemin()); }).isEmpty());
}

TEST(Connexion, OuvrirBaseUsesTheDataFileAndSwitchesForeignKeysOn)
{
    DossierTemporaire dossier;
    QString erreurPragma = u"à effacer"_s;
    auto base = Connexion::OuvrirBase(dossier.Chemin(), &erreurPragma);
    EXPECT_TRUE(erreurPragma.isEmpty());
    EXPECT_EQ(base->Chemin(), dossier.Fichier(u"quillmare.sqlite"_s));
    EXPECT_TRUE(QFile::exists(dossier.Fichier(u"quillmare.sqlite"_s)));
    auto q = base->Selectionner("PRAGMA foreign_keys");
    ASSERT_TRUE(q.Suivante());
    EXPECT_EQ(q.Entier(0), 1);

    ASSERT_TRUE(QDir(dossier.Chemin()).mkdir(u"autre"_s));
    dossier.Ecrire(u"autre/quillmare.sqlite"_s, QByteArray(4096, 'x'));
    EXPECT_EQ(MessageErreur([&] { Connexion::OuvrirBase(dossier.Fichier(u"autre"_s)); }),
        u"file is not a database"_s);
}

TEST(Connexion, BindsValuesAndReadsColumnsByName)
{
    DossierTemporaire dossier;
    auto base = BaseEssai(dossier);

    // Each case binds one combination of C++ types and states what the entier and texte columns
    // must read back as.
    struct Cas
    {
        const char *nom;
        std::function<Connexion::Resultat()> inserer;
        std::optional<qint64> entier; // nullopt: NULL expected
        std::optional<QString> texte;
    };
    const std::vector<Cas> cas = {
        {"int64 et QString accentué",
            [&] {
                // INT64_MIN is written as -MAX - 1 because the positive literal does not fit in
                // qint64; the case checks that the full 64-bit range survives binding.
                return base->Executer("INSERT INTO essai (entier, texte) VALUES (?, ?)",
                    Q_INT64_C(-9223372036854775807) - 1, u"Société Générale « œuf » 😀"_s);
            },
            Q_INT64_C(-9223372036854775807) - 1, u"Société Générale « œuf » 😀"_s},
        {"booléens",
            [&] { return base->Executer("INSERT INTO essai (entier, texte) VALUES (?, ?)", true, false); }, 1,
            u"0"_s},
        {"QString nulle : texte vide, pas NULL",
            [&] { return base->Executer("INSERT INTO essai (entier, texte) VALUES (?, ?)", 7, QString()); },
            7, u""_s},
        {"NULL explicites",
            [&] {
                // nullptr and an empty optional both bind NULL, unlike the null QString of the
                // case before, which binds an empty text.
                return base->Executer(
                    "INSERT INTO essai (entier, texte) VALUES (?, ?)", nullptr, std::optional<QString>());
            },
            std::nullopt, std::nullopt},
        {"optional rempli, UTF-8 et Latin-1",
            [&] {
                // A filled optional binds its value, a const char* text is read as UTF-8, and the
                // Latin-1 view fills the unique code column, which is checked after the loop.
                return base->Executer("INSERT INTO essai (entier, texte, code) VALUES (?, ?, ?)",
                    std::optional<int>(42), "café", QLatin1StringView("\xe9t\xe9"));
            },
            42, u"café"_s},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // Resultat carries both the changed-row count and the new row's id, so each case checks
        // them against the connection's own getters.
        const Connexion::Resultat r = c.inserer();
        EXPECT_EQ(r.LignesModifiees, 1);
        EXPECT_EQ(base->DernierIdInsere(), r.DernierId);
        auto q = base->Selectionner(
            "SELECT id AS Identifiant, entier, texte FROM essai WHERE id = ?", r.DernierId);
        ASSERT_TRUE(q.Suivante());
        EXPECT_EQ(q.Entier("identifiant"), r.DernierId); // names compare without regard to case
        EXPECT_EQ(q.EstNul("ENTIER"), !c.entier.has_value());
        // On a NULL column Entier reads 0 and Texte reads an empty string, so value_or gives the
        // same answers as for a stored zero or empty text; only EstNul tells them apart.
        EXPECT_EQ(q.Entier("entier"), c.entier.value_or(0));
        EXPECT_EQ(q.EstNul("texte"), !c.texte.has_value());
        EXPECT_EQ(q.Texte("texte"), c.texte.value_or(QString()));
        EXPECT_FALSE(q.Suivante());
    }
    auto q = base->Selectionner("SELECT code FROM essai WHERE entier = 42");
    ASSERT_TRUE(q.Suivante());
    EXPECT_EQ(q.Texte("code"), u"été"_s);
    // An unknown column name throws instead of reading as NULL.
    EXPECT_EQ(MessageErreur([&] { q.Texte("absente"); }), u"colonne inconnue : absente"_s);

    // Values are never read as SQL.
    const QString piege = u"x'); DROP TABLE essai; --"_s;
    base->Executer("INSERT INTO essai (texte) VALUES (?)", piege);
    // Comparing against the same bound text finds exactly one row, which also shows the table is
    // still there.
    auto p = base->Selectionner("SELECT COUNT(*) AS n FROM essai WHERE texte = ?", piege);
    ASSERT_TRUE(p.Suivante());
    EXPECT_EQ(p.Entier("n"), 1);
}

TEST(Connexion, ReportsTheEngineMessageAndMisuse)
{
    DossierTemporaire dossier;
    auto base = BaseEssai(dossier);
    // Seeds code A, so the identical insert that follows hits the UNIQUE column.
    base->Executer("INSERT INTO essai (code) VALUES (?)", "A");

    EXPECT_EQ(MessageErreur([&] { base->Executer("INSERT INTO essai (code) VALUES (?)", "A"); }),
        u"UNIQUE constraint failed: essai.code"_s);
    EXPECT_EQ(MessageErreur([&] { base->Preparer("SELECT * FROM absente"); }), u"no such table: absente"_s);
    // The placeholder count is checked by the wrapper: two ? marks with only one value are refused
    // with its own message, not the engine's.
    EXPECT_EQ(MessageErreur([&] { base->Executer("SELECT ?, ?", 1); }),
        u"la requête attend 2 valeurs, 1 données"_s);
    // Two statements in one string are refused whole; the count of one row at the end shows the
    // DELETE did not run either.
    EXPECT_EQ(MessageErreur([&] { base->Executer("DELETE FROM essai; DROP TABLE essai"); }),
        u"une seule instruction SQL est permise par requête"_s);
    EXPECT_EQ(MessageErreur([&] { base->Preparer("  -- rien "); }), u"instruction SQL vide"_s);
    // Index 2 on a statement with one placeholder: binding a text is caught by the wrapper, while
    // binding an integer on the next line reaches the engine and gets its message.
    EXPECT_EQ(
        MessageErreur([&] { base->Preparer("SELECT ?").Lier(2, u"x"_s); }), u"paramètre hors limites : 2"_s);
    EXPECT_EQ(MessageErreur([&] { base->Preparer("SELECT ?").Lier(2, 5); }), u"column index out of range"_s);
    auto q = base->Preparer("SELECT code FROM essai");
    // A prepared statement that has not been stepped has no current row, so reading a column
    // throws until Suivante moves onto one.
    EXPECT_EQ(MessageErreur([&] { q.Texte("code"); }), u"aucune ligne courante"_s);

    // Trailing semicolons and comments are not a second statement; the table is still there.
    base->Executer("DELETE FROM essai WHERE code = ?; -- fin\n", "zz");
    EXPECT_EQ(base->Executer("UPDATE essai SET entier = 1").LignesModifiees, 1);
    // The connection's LignesModifiees reports the count of the last statement run, which matches
    // the Resultat just returned.
    EXPECT_EQ(base->LignesModifiees(), 1);
}

TEST(Connexion, RebindsOnePreparedStatementForManyRows)
{
    DossierTemporaire dossier;
    auto base = BaseEssai(dossier);
    // Opened before preparing, so all hundred inserts run in one transaction that Valider commits
    // below.
    Transaction transaction(*base);
    auto insertion = base->Preparer("INSERT INTO essai (entier, texte) VALUES (?, ?)");
    std::vector<qint64> ids;
    for (int i = 0; i < 100; ++i) {
        // Texts of varying length, so the conversion buffers grow and shrink.
        insertion.LierTout(i, QString(i % 7 + 1, QChar(u'é')) + QString::number(i)).Executer();
        ids.push_back(insertion.DernierIdInsere());
    }
    transaction.Valider();

    auto q = base->Selectionner("SELECT id, entier, texte FROM essai ORDER BY id");
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(q.Suivante());
        // The collected ids come back in the same order as i under ORDER BY id, so each insert got
        // a larger id than the one before.
        EXPECT_EQ(q.Entier("id"), ids[static_cast<size_t>(i)]);
        EXPECT_EQ(q.Entier("entier"), i);
        EXPECT_EQ(q.Texte("texte"), QString(i % 7 + 1, QChar(u'é')) + QString::number(i));
    }
    EXPECT_FALSE(q.Suivante());
}

TEST(Connexion, TransactionsCommitOrUndoEverything)
{
    DossierTemporaire dossier;
    auto base = BaseEssai(dossier);
    // Answers -1 when the count query returns no row, which makes every comparison below fail.
    auto compter = [&] {
        auto q = base->Selectionner("SELECT COUNT(*) AS n FROM essai");
        return q.Suivante() ? q.Entier("n") : -1;
    };

    {
        Transaction t(*base);
        base->Executer("INSERT INTO essai (code) VALUES ('a')");
        base->Executer("INSERT INTO essai (code) VALUES ('b')");
        t.Valider();
        EXPECT_FALSE(t.EstActive());
    }
    // The count of 2 after the block shows that leaving the scope of a committed transaction did
    // not undo its rows.
    EXPECT_EQ(compter(), 2);

    {
        Transaction t(*base);
        base->Executer("INSERT INTO essai (code) VALUES ('c')");
        t.Annuler();
        EXPECT_FALSE(t.EstActive());
    }
    EXPECT_EQ(compter(), 2);

    // The duplicate 'a' throws from Executer, so Valider is never reached; FAIL marks the test if
    // it is.
    try {
        Transaction t(*base);
        base->Executer("INSERT INTO essai (code) VALUES ('d')");
        base->Executer("INSERT INTO essai (code) VALUES ('a')"); // duplicate
        t.Valider();
        FAIL() << "doublon accepté";
    } catch (const ErreurBaseDeDonnees &e) {
        EXPECT_TRUE(e.Message().contains(u"UNIQUE"_s));
    }
    EXPECT_EQ(compter(), 2); // the destructor rolled 'd' back

    Transaction t(*base);
    // While t is active, a second Transaction on the same connection throws with the engine's
    // message.
    EXPECT_EQ(MessageErreur([&] { Transaction imbriquee(*base); }),
        u"cannot start a transaction within a transaction"_s);
    t.Valider();
    // A second Valider on the finished transaction is refused with the wrapper's own message.
    EXPECT_EQ(MessageErreur([&] { t.Valider(); }), u"aucune transaction en cours"_s);
}

TEST(Connexion, AClosedConnectionFailsEveryCallCleanly)
{
    DossierTemporaire dossier;
    auto base = BaseEssai(dossier);
    // A statement and a transaction are made before closing, so the test can check that objects
    // outliving the open connection fail with the closed message; the optional lets the statement
    // be destroyed before reopening.
    std::optional<Requete> requete = base->Selectionner("SELECT id FROM essai WHERE entier = ?", 1);
    auto transaction = std::make_unique<Transaction>(*base);
    base->Executer("INSERT INTO essai (code) VALUES ('perdu')");

    base->Fermer();
    EXPECT_FALSE(base->EstOuverte());
    // A second Fermer on an already closed connection must not throw.
    base->Fermer();

    const QString ferme = u"la base de données est fermée"_s;
    EXPECT_EQ(MessageErreur([&] { base->Preparer("SELECT 1"); }), ferme);
    EXPECT_EQ(MessageErreur([&] { base->Executer("DELETE FROM essai"); }), ferme);
    EXPECT_EQ(MessageErreur([&] { base->Selectionner("SELECT ?", 1); }), ferme);
    EXPECT_EQ(MessageErreur([&] { base->ActiverClesEtrangeres(); }), ferme);
    EXPECT_EQ(MessageErreur([&] { base->DernierIdInsere(); }), ferme);
    EXPECT_EQ(MessageErreur([&] { base->LignesModifiees(); }), ferme);
    EXPECT_EQ(MessageErreur([&] { Transaction t(*base); }), ferme);
    EXPECT_EQ(MessageErreur([&] { requete->Suivante(); }), ferme);
    EXPECT_EQ(MessageErreur([&] { requete->LierTout(2); }), ferme);
    EXPECT_EQ(MessageErreur([&] { requete->Entier("id"); }), ferme);
    EXPECT_EQ(MessageErreur([&] { transaction->Valider(); }), ferme);
    // Destroyed only after every check, so their destructors run against a closed connection and
    // must not throw.
    transaction.reset();
    requete.reset();

    // The transaction open at closing was undone.
    auto rouverte = Connexion::Ouvrir(dossier.Fichier(u"essai.sqlite"_s));
    auto q = rouverte->Selectionner("SELECT COUNT(*) AS n FROM essai");
    ASSERT_TRUE(q.Suivante());
    EXPECT_EQ(q.Entier("n"), 0);
}

// One connection shared by two threads: one writes groups of rows in transactions (rolling some back), the
// other writes single rows. Every transaction must come out whole and contiguous, nothing of a rolled-back
// one may remain, and each thread must get the ids of its own rows.
TEST(Connexion, TwoThreadsShareOneConnection)
{
    DossierTemporaire dossier;
    // Built by hand instead of with BaseEssai, so each row records its thread and group.
    auto base = Connexion::Ouvrir(dossier.Fichier(u"partage.sqlite"_s));
    base->Executer("CREATE TABLE essai (id INTEGER PRIMARY KEY AUTOINCREMENT, fil INTEGER NOT NULL, "
                   "groupe INTEGER NOT NULL, valeur TEXT NOT NULL)");

    constexpr int kGroupes = 300;
    constexpr int kParGroupe = 5;
    // 300 groups of 5 rows against 1500 single rows gives each thread 1500 inserts.
    constexpr int kLignesSeules = 1500;
    std::map<int, std::vector<qint64>> idsParGroupe; // committed groups only
    std::vector<int> groupesAnnules;
    std::vector<qint64> idsSeuls(kLignesSeules);
    // One error list per thread, so neither thread writes to a vector the other touches; the lists
    // are read only after both joins.
    std::vector<QString> erreurs[2];
    // Each thread waits here until the other arrives, so both start inserting together.
    std::latch depart(2);

    std::thread transactions([&] {
        depart.arrive_and_wait();
        try {
            for (int g = 0; g < kGroupes; ++g) {
                Transaction t(*base);
                std::vector<qint64> ids;
                for (int k = 0; k < kParGroupe; ++k) {
                    const auto r = base->Executer("INSERT INTO essai (fil, groupe, valeur) VALUES (1, ?, ?)",
                        g, u"g%1-%2"_s.arg(g).arg(k));
                    // Compares the connection-wide last id with the id Resultat returned; a
                    // mismatch means the other thread's insert came in between.
                    if (base->DernierIdInsere() != r.DernierId)
                        erreurs[0].push_back(u"id du groupe %1 faussé"_s.arg(g));
                    ids.push_back(r.DernierId);
                }
                // Groups 3, 10, 17 and so on up to 297 are rolled back: 43 of the 300, which
                // leaves 257 committed.
                if (g % 7 == 3) {
                    t.Annuler();
                    groupesAnnules.push_back(g);
                } else {
                    t.Valider();
                    idsParGroupe[g] = ids;
                }
            }
        } catch (const Erreur &e) {
            erreurs[0].push_back(e.Message());
        }
    });
    std::thread seules([&] {
        depart.arrive_and_wait();
        try {
            for (int i = 0; i < kLignesSeules; ++i) {
                const auto r = base->Executer(
                    "INSERT INTO essai (fil, groupe, valeur) VALUES (2, ?, ?)", i, u"seule-%1"_s.arg(i));
                if (base->DernierIdInsere() != r.DernierId)
                    erreurs[1].push_back(u"id de la ligne %1 faussé"_s.arg(i));
                idsSeuls[static_cast<size_t>(i)] = r.DernierId;
            }
        } catch (const Erreur &e) {
            erreurs[1].push_back(e.Message());
        }
    });
    transactions.join();
    seules.join();
    // Failures are raised from the main thread only, once both threads have ended.
    for (const auto &liste : erreurs)
        for (const QString &e : liste)
            ADD_FAILURE() << e.toStdString();

    auto lire = base->Preparer("SELECT fil, groupe, valeur FROM essai WHERE id = ?");
    for (const auto &[g, ids] : idsParGroupe) {
        for (int k = 0; k < kParGroupe; ++k) {
            // Rebinding the already stepped statement is relied on to start a fresh lookup for the
            // next id.
            lire.LierTout(ids[static_cast<size_t>(k)]);
            ASSERT_TRUE(lire.Suivante()) << "groupe " << g;
            EXPECT_EQ(lire.Entier("fil"), 1);
            EXPECT_EQ(lire.Texte("valeur"), u"g%1-%2"_s.arg(g).arg(k));
            // No row of the other thread slipped into the transaction.
            EXPECT_EQ(ids[static_cast<size_t>(k)], ids[0] + k);
        }
    }
    for (int i = 0; i < kLignesSeules; ++i) {
        lire.LierTout(idsSeuls[static_cast<size_t>(i)]);
        ASSERT_TRUE(lire.Suivante()) << "ligne " << i;
        EXPECT_EQ(lire.Entier("fil"), 2);
        EXPECT_EQ(lire.Texte("valeur"), u"seule-%1"_s.arg(i));
    }
    auto compter = base->Preparer("SELECT COUNT(*) AS n FROM essai WHERE fil = ?");
    compter.LierTout(1);
    ASSERT_TRUE(compter.Suivante());
    // 257 committed groups times 5 rows makes 1285 rows for thread 1, so nothing of the 43
    // rolled-back groups remains.
    EXPECT_EQ(compter.Entier("n"), static_cast<qint64>(idsParGroupe.size()) * kParGroupe);
    compter.LierTout(2);
    ASSERT_TRUE(compter.Suivante());
    EXPECT_EQ(compter.Entier("n"), kLignesSeules);
    // Guards the test itself: the rollback branch must have run at least once.
    EXPECT_FALSE(groupesAnnules.empty());
}
