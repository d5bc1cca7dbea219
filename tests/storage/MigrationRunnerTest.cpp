#include "storage/MigrationRunner.h"

#include "OutilsStockage.h"
#include "records/Erreurs.h"
#include "storage/Connexion.h"
#include "storage/JournalBanqueRepository.h"
#include "storage/Logger.h"
#include "storage/ScriptsSchema.h"
#include "storage/Transaction.h"
#include "support/DossierTemporaire.h"

#include <QCryptographicHash>
#include <QFile>
#include <chrono>
#include <gtest/gtest.h>
#include <ostream>
#include <thread>

using namespace Qt::Literals::StringLiterals;
using TestSupport::DossierTemporaire;

namespace {

// Log lines as "I <text>" (information) or "E <text>" (error).
struct Traces
{
    QStringList lignes;
    MigrationRunner::Trace Puits()
    {
        return [this](int niveau, const QString &message) {
            lignes << (niveau >= 2 ? u"E "_s : u"I "_s) + message;
        };
    }
};

// A database file brought to `version` by running the statement lists directly, as an older program did.
std::shared_ptr<Connexion> BaseEnVersion(const DossierTemporaire &dossier, int version)
{
    auto base = Connexion::OuvrirBase(dossier.Chemin());
    const QList<QStringList> listes = {ScriptsSchema::ScriptVersion1(), ScriptsSchema::ScriptVersion2(),
        ScriptsSchema::ScriptVersion3(), ScriptsSchema::ScriptVersion4()};
    for (int v = 0; v < version; ++v)
        for (const QString &instruction : listes[v])
            base->Executer(instruction);
    return base;
}

// The log of a migration that starts at version `depart` and succeeds: each version applied with its number of
// statements, the version reached, then the index and the stored counts added.
QStringList TracesMigration(int depart)
{
    QStringList attendu;
    const int compte[] = {16, 2, 4, 3};
    for (int v = depart + 1; v <= 4; ++v)
        attendu << u"I Application du schéma version %1 (%2 instructions)."_s.arg(v).arg(compte[v - 1]);
    attendu << u"I Schéma porté en version 4."_s << u"I Index ix_lot_journal ajouté."_s
            << u"I Index ix_lot_traite_le ajouté."_s << u"I Décompte des traitements par journal ajouté."_s;
    return attendu;
}

QStringList Versions(Connexion &base)
{
    QStringList v;
    auto q = base.Selectionner("SELECT version FROM schema_version ORDER BY version");
    while (q.Suivante())
        v << q.Texte("version");
    return v;
}

bool ColonneExiste(Connexion &base, const char *table, const char *colonne)
{
    auto q
        = base.Selectionner("SELECT COUNT(*) AS n FROM pragma_table_info(?) WHERE name = ?", table, colonne);
    return q.Suivante() && q.Entier("n") > 0;
}

QByteArray Empreinte(const QString &chemin)
{
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

TEST(MigrationRunner, RefusesANullConnection)
{
    TestStorage::AttendreRefusBaseNulle<MigrationRunner>(u"MigrationRunner"_s);
}

TEST(MigrationRunner, BringsAnEmptyFileToVersion4ThenDoesNothing)
{
    DossierTemporaire dossier;
    auto base = Connexion::OuvrirBase(dossier.Chemin());
    Traces traces;
    MigrationRunner migration(base, traces.Puits());
    EXPECT_EQ(migration.DerniereErreur(), u""_s);
    EXPECT_EQ(migration.VersionCourante(), 0);
    EXPECT_TRUE(migration.Appliquer());
    EXPECT_EQ(migration.DerniereErreur(), u""_s);
    EXPECT_EQ(traces.lignes, TracesMigration(0));
    EXPECT_EQ(Versions(*base), (QStringList {u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    EXPECT_EQ(migration.VersionCourante(), 4);

    traces.lignes.clear();
    const QByteArray avant = Empreinte(base->Chemin());
    EXPECT_TRUE(MigrationRunner(base, traces.Puits()).Appliquer());
    EXPECT_EQ(traces.lignes, QStringList {u"I Schéma déjà en version 4."_s});
    EXPECT_EQ(Empreinte(base->Chemin()), avant);
}

TEST(MigrationRunner, RunsOnlyTheMissingVersions)
{
    struct Cas
    {
        int depart;
        bool avecDossier;
        int assistantTermine;
    };
    const Cas cas[] = {{1, false, 0}, {2, true, 1}, {3, true, 1}, {3, false, 0}};
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.depart);
        DossierTemporaire dossier;
        auto base = BaseEnVersion(dossier, c.depart);
        base->Executer(
            "INSERT INTO dossier (raison_sociale, compte_attente, actif) VALUES ('Alpha', '471', 0)");
        base->Executer("INSERT INTO journal_banque (dossier_id, nom_journal, code_journal, compte_banque) "
                       "VALUES (1, 'Banque', 'BQ', '512')");
        if (!c.avecDossier)
            base->Executer("DELETE FROM dossier");

        Traces traces;
        MigrationRunner migration(base, traces.Puits());
        EXPECT_TRUE(migration.Appliquer()) << migration.DerniereErreur().toStdString();
        EXPECT_EQ(traces.lignes, TracesMigration(c.depart));
        EXPECT_EQ(migration.VersionCourante(), 4);

        auto p = base->Selectionner("SELECT * FROM parametre");
        ASSERT_TRUE(p.Suivante());
        EXPECT_EQ(p.Entier("ignorer_accents"), 1);
        EXPECT_EQ(p.Entier("ignorer_montants_nuls"), 1);
        EXPECT_EQ(p.Texte("libelle_centralisation"), u"Centralisation Banque"_s);
        EXPECT_EQ(p.Entier("assistant_termine"), c.assistantTermine);
        if (c.avecDossier) {
            auto j = base->Selectionner("SELECT actif FROM journal_banque");
            ASSERT_TRUE(j.Suivante());
            EXPECT_EQ(j.Entier("actif"), 1);
        }
    }
}

TEST(MigrationRunner, RefusesANewerDatabaseUntouched)
{
    DossierTemporaire dossier;
    auto base = BaseEnVersion(dossier, 4);
    base->Executer("INSERT INTO schema_version (version) VALUES (5)");
    const QByteArray avant = Empreinte(base->Chemin());

    const QString refus
        = u"La base est en version 5, alors que cette version de Quillmare ne connaît que la version 4.\n"
          "Installez une version plus récente de l'application."_s;
    for (bool avecJournal : {true, false}) {
        Traces traces;
        MigrationRunner migration(base, avecJournal ? traces.Puits() : MigrationRunner::Trace());
        EXPECT_FALSE(migration.Appliquer());
        EXPECT_EQ(migration.DerniereErreur(), refus);
        EXPECT_EQ(traces.lignes, avecJournal ? QStringList {u"E "_s + refus} : QStringList());
    }
    EXPECT_EQ(Empreinte(base->Chemin()), avant);
}

TEST(MigrationRunner, AFailedVersionLeavesNothingAndIsRetried)
{
    DossierTemporaire dossier;
    auto base = BaseEnVersion(dossier, 1);
    // The third statement of version 3 will meet a column that exists already.
    base->Executer("ALTER TABLE parametre ADD COLUMN libelle_centralisation TEXT");

    Traces traces;
    MigrationRunner migration(base, traces.Puits());
    EXPECT_FALSE(migration.Appliquer());
    const QString echec = u"La création du schéma version 3 a échoué et a été intégralement annulée.\n\n"
                          "Détail : duplicate column name: libelle_centralisation"_s;
    EXPECT_EQ(migration.DerniereErreur(), echec);
    EXPECT_EQ(traces.lignes,
        (QStringList {
            u"I Application du schéma version 2 (2 instructions)."_s,
            u"I Application du schéma version 3 (4 instructions)."_s,
            u"E "_s + echec,
        }));
    // Version 2 stays committed; nothing of version 3 remains; version 4 was not tried.
    EXPECT_EQ(Versions(*base), (QStringList {u"1"_s, u"2"_s}));
    EXPECT_TRUE(ColonneExiste(*base, "journal_banque", "actif"));
    EXPECT_FALSE(ColonneExiste(*base, "parametre", "ignorer_accents"));
    EXPECT_FALSE(ColonneExiste(*base, "parametre", "ignorer_montants_nuls"));
    EXPECT_FALSE(ColonneExiste(*base, "parametre", "assistant_termine"));
    // The connection is usable again, outside any transaction.
    EXPECT_EQ(base->Executer("UPDATE parametre SET raison_sociale = 'X'").LignesModifiees, 1);

    // Once the obstacle is gone, the next start resumes at version 3.
    base->Executer("ALTER TABLE parametre DROP COLUMN libelle_centralisation");
    traces.lignes.clear();
    EXPECT_TRUE(migration.Appliquer());
    EXPECT_EQ(migration.DerniereErreur(), u""_s);
    EXPECT_EQ(traces.lignes, TracesMigration(2));
    EXPECT_EQ(Versions(*base), (QStringList {u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
}

// A database of version 4 as the earlier program left it (no index on the batches' journal, no stored batch
// counts) gains the index and the counts of the batches it holds at its next opening, keeps every record and stays
// at version 4, the only version the earlier program accepts;
// the index is then used by the journal's batch count and its deletion's cascade. Opening it again writes nothing.
TEST(MigrationRunner, AnEarlierVersion4DatabaseGainsTheJournalIndexAndStaysVersion4)
{
    DossierTemporaire dossier;
    auto base = BaseEnVersion(dossier, 4);
    base->Executer("INSERT INTO dossier (raison_sociale, compte_attente) VALUES ('Alpha', '471')");
    base->Executer("INSERT INTO journal_banque (dossier_id, nom_journal, code_journal, compte_banque) "
                   "VALUES (1, 'Banque', 'BQ', '512'), (1, 'Caisse', 'CA', '530')");
    for (int i = 0; i < 30; ++i) {
        base->Executer(
            "INSERT INTO lot_traitement (reference, dossier_id, journal_banque_id, fichier_source, "
            "format_source) VALUES (?, 1, ?, 'releve.qif', 'QIF')",
            u"R%1"_s.arg(i), 1 + i % 2);
        base->Executer("INSERT INTO ecriture_lot (lot_id, ligne, date_ecriture, code_journal, compte, "
                       "debit_cts) VALUES (?, 1, '2026-01-01', 'BQ', '512', 100)",
            base->DernierIdInsere());
    }
    const auto compter = [&base](const char *sql) {
        auto q = base->Selectionner(sql);
        return q.Suivante() ? q.Entier(0) : -1;
    };
    const char *const indexLot
        = "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = 'ix_lot_journal'";
    ASSERT_EQ(compter(indexLot), 0);

    Traces traces;
    MigrationRunner migration(base, traces.Puits());
    EXPECT_TRUE(migration.Appliquer()) << migration.DerniereErreur().toStdString();
    EXPECT_EQ(traces.lignes,
        (QStringList {u"I Schéma déjà en version 4."_s, u"I Index ix_lot_journal ajouté."_s,
            u"I Index ix_lot_traite_le ajouté."_s, u"I Décompte des traitements par journal ajouté."_s}));
    EXPECT_EQ(compter(indexLot), 1);
    EXPECT_EQ(Versions(*base), (QStringList {u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    EXPECT_EQ(migration.VersionCourante(), 4);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM lot_traitement WHERE journal_banque_id = 1"), 15);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM ecriture_lot"), 30);
    // The batch counts stored per journal start from the batches already there.
    EXPECT_EQ(compter("SELECT COUNT(*) FROM nombre_lots_journal"), 2);
    EXPECT_EQ(compter("SELECT SUM(nombre) FROM nombre_lots_journal WHERE journal_banque_id IN (1, 2) "
                      "AND nombre = 15"),
        30);
    {
        auto q = base->Selectionner("PRAGMA integrity_check");
        ASSERT_TRUE(q.Suivante());
        EXPECT_EQ(q.Texte(0), u"ok"_s);
    }
    for (const char *sql :
        {"EXPLAIN QUERY PLAN SELECT COUNT(*) FROM lot_traitement WHERE journal_banque_id = 1",
            "EXPLAIN QUERY PLAN DELETE FROM lot_traitement WHERE journal_banque_id = 1"}) {
        QString plan;
        auto q = base->Selectionner(sql);
        while (q.Suivante())
            plan += q.Texte("detail") + u"\n"_s;
        EXPECT_TRUE(plan.contains(u"ix_lot_journal"_s)) << sql << "\n" << plan.toStdString();
    }

    // Already there: nothing written, no line about it.
    traces.lignes.clear();
    const QByteArray avant = Empreinte(base->Chemin());
    EXPECT_TRUE(MigrationRunner(base, traces.Puits()).Appliquer());
    EXPECT_EQ(traces.lignes, QStringList {u"I Schéma déjà en version 4."_s});
    EXPECT_EQ(Empreinte(base->Chemin()), avant);

    // The earlier program's own writes keep working on it, the journal's deletion cascading through the index.
    base->Executer("DELETE FROM journal_banque WHERE id = 1");
    EXPECT_EQ(compter("SELECT COUNT(*) FROM lot_traitement"), 15);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM ecriture_lot"), 15);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM nombre_lots_journal WHERE journal_banque_id = 1"), 0);
    EXPECT_EQ(compter("SELECT nombre FROM nombre_lots_journal WHERE journal_banque_id = 2"), 15);
}

// Two workstations open, at the same moment, a database that an earlier program left (at version 3, or at version 4
// without the index and the stored counts). Another workstation's write holds the lock meanwhile, so both read the
// database as it was before either can write. Each version, the index and the counts are then added once, by one of
// them, and said once; the other opens the database as it finds it, without an error.
TEST(MigrationRunner, TwoOpeningsTogetherAddEachPartOnceAndSayItOnce)
{
    for (const int depart : {3, 4}) {
        SCOPED_TRACE(depart);
        DossierTemporaire dossier;
        {
            auto base = BaseEnVersion(dossier, depart);
            base->Executer("INSERT INTO dossier (raison_sociale, compte_attente) VALUES ('Alpha', '471')");
            base->Executer(
                "INSERT INTO journal_banque (dossier_id, nom_journal, code_journal, compte_banque) "
                "VALUES (1, 'Banque', 'BQ', '512')");
            for (const char *reference : {"R1", "R2", "R3"})
                base->Executer("INSERT INTO lot_traitement (reference, dossier_id, journal_banque_id, "
                               "fichier_source, format_source) VALUES (?, 1, 1, 'releve.qif', 'QIF')",
                    QString::fromLatin1(reference));
        }

        auto autrePoste = Connexion::OuvrirBase(dossier.Chemin());
        auto ecriture = std::make_unique<Transaction>(*autrePoste);
        Traces traces[2];
        bool resultats[2] = {false, false};
        QString erreurs[2];
        std::thread postes[2];
        for (int i = 0; i < 2; ++i) {
            postes[i] = std::thread([&, i] {
                try {
                    auto base = Connexion::OuvrirBase(dossier.Chemin());
                    MigrationRunner migration(base, traces[i].Puits());
                    resultats[i] = migration.Appliquer();
                    erreurs[i] = migration.DerniereErreur();
                } catch (const Erreur &e) {
                    erreurs[i] = e.Message();
                }
            });
        }
        // Long enough for both to have read the database and to wait for the lock; well within its timeout.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        ecriture->Annuler();
        for (std::thread &poste : postes)
            poste.join();
        ecriture.reset();

        const QStringList lignes = traces[0].lignes + traces[1].lignes;
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(resultats[i]) << erreurs[i].toStdString() << "\n" << lignes.join(u'\n').toStdString();
        EXPECT_EQ(lignes.filter(u"E "_s).size(), 0) << lignes.join(u'\n').toStdString();
        EXPECT_EQ(lignes.count(u"I Index ix_lot_journal ajouté."_s), 1) << lignes.join(u'\n').toStdString();
        EXPECT_EQ(lignes.count(u"I Décompte des traitements par journal ajouté."_s), 1)
            << lignes.join(u'\n').toStdString();
        EXPECT_EQ(lignes.filter(u"Application du schéma version"_s).size(), 4 - depart)
            << lignes.join(u'\n').toStdString();
        EXPECT_EQ(lignes.count(u"I Schéma porté en version 4."_s), 4 - depart)
            << lignes.join(u'\n').toStdString();

        EXPECT_EQ(Versions(*autrePoste), (QStringList {u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
        auto q
            = autrePoste->Selectionner("SELECT nombre FROM nombre_lots_journal WHERE journal_banque_id = 1");
        ASSERT_TRUE(q.Suivante());
        EXPECT_EQ(q.Entier(0), 3);
    }
}

TEST(MigrationRunner, AnEmptyVersionTableCountsAsVersion0)
{
    DossierTemporaire dossier;
    auto base = Connexion::OuvrirBase(dossier.Chemin());
    base->Executer(ScriptsSchema::ScriptVersion1().first());
    MigrationRunner migration(base);
    EXPECT_EQ(migration.VersionCourante(), 0);
    EXPECT_FALSE(migration.Appliquer());
    EXPECT_EQ(migration.DerniereErreur(),
        u"La création du schéma version 1 a échoué et a été intégralement annulée.\n\n"
        "Détail : table schema_version already exists"_s);
    EXPECT_EQ(migration.VersionCourante(), 0);
}

TEST(MigrationRunner, AnUnreadableVersionTableIsLoggedAndReadAsVersion0)
{
    DossierTemporaire dossier;
    auto base = Connexion::OuvrirBase(dossier.Chemin());
    // A version table whose MAX cannot be evaluated: its only column is missing.
    base->Executer("CREATE TABLE schema_version (autre INTEGER)");
    Traces traces;
    MigrationRunner migration(base, traces.Puits());
    EXPECT_EQ(migration.VersionCourante(), 0);
    EXPECT_EQ(migration.DerniereErreur(), u""_s);
    EXPECT_EQ(
        traces.lignes, QStringList {u"E Lecture de schema_version impossible : no such column: version"_s});
}

TEST(MigrationRunner, FailsCleanlyOnAClosedConnection)
{
    DossierTemporaire dossier;
    auto base = Connexion::OuvrirBase(dossier.Chemin());
    base->Fermer();
    MigrationRunner migration(base);
    EXPECT_FALSE(migration.Appliquer());
    EXPECT_EQ(migration.DerniereErreur(),
        u"La création du schéma version 1 a échoué et a été intégralement annulée.\n\n"
        "Détail : la base de données est fermée"_s);
}

TEST(MigrationRunner, WritesThroughTheProgramLog)
{
    DossierTemporaire dossier;
    auto journal = std::make_shared<Logger>(dossier.Chemin(), u"quillmare"_s);
    auto base = Connexion::OuvrirBase(dossier.Chemin());
    EXPECT_TRUE(MigrationRunner(base, journal).Appliquer());
    EXPECT_TRUE(MigrationRunner(base, std::shared_ptr<Logger>()).Appliquer());

    QFile f(journal->FichierCourant());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texte = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(texte.contains(u"Application du schéma version 1 (16 instructions)."_s))
        << texte.toStdString();
    EXPECT_TRUE(texte.contains(u"Schéma porté en version 4."_s));
    EXPECT_FALSE(texte.contains(u"déjà"_s));
}

// When the stored batch counts cannot be added (here an object of another kind holds their table's name), the
// database still opens at version 4 with none of their parts, the failure is logged, and the journal list counts
// the batches itself.
TEST(MigrationRunner, StoredBatchCountsThatCannotBeAddedLeaveTheDatabaseUsable)
{
    DossierTemporaire dossier;
    auto base = BaseEnVersion(dossier, 4);
    base->Executer("INSERT INTO dossier (raison_sociale, compte_attente) VALUES ('Alpha', '471')");
    base->Executer("INSERT INTO journal_banque (dossier_id, nom_journal, code_journal, compte_banque) "
                   "VALUES (1, 'Banque', 'BQ', '512')");
    base->Executer(
        "INSERT INTO lot_traitement (reference, dossier_id, journal_banque_id, fichier_source, "
        "format_source) VALUES ('R1', 1, 1, 'releve.qif', 'QIF'), ('R2', 1, 1, 'releve.qif', 'QIF')");
    base->Executer("CREATE VIEW nombre_lots_journal AS SELECT 1 AS journal_banque_id, 99 AS nombre");

    Traces traces;
    MigrationRunner migration(base, traces.Puits());
    EXPECT_TRUE(migration.Appliquer());
    EXPECT_EQ(migration.DerniereErreur(), u""_s);
    EXPECT_EQ(traces.lignes,
        (QStringList {u"I Schéma déjà en version 4."_s, u"I Index ix_lot_journal ajouté."_s,
            u"I Index ix_lot_traite_le ajouté."_s,
            u"E Création du décompte des traitements par journal impossible : "
            "use DROP VIEW to delete view nombre_lots_journal"_s}));
    auto q = base->Selectionner("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'");
    ASSERT_TRUE(q.Suivante());
    EXPECT_EQ(q.Entier(0), 0);

    JournalBanqueRepository repo(base);
    const QList<JournalBanque> journaux = repo.ListerAvecComptages(0);
    ASSERT_EQ(journaux.size(), 1);
    EXPECT_EQ(journaux[0].NbLots, 2);
}
