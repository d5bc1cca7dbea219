#include "placement/DossierDonnees.h"

#include "placement/CacheEmpreintes.h"
#include "placement/CheminsDonnees.h"
#include "placement/IdentiteBase.h"
#include "placement/MarqueDeplacement.h"
#include "platform/OutilsDonnees.h"
#include "storage/Connexion.h"
#include "storage/MigrationRunner.h"
#include "storage/ScriptsSchema.h"
#include "support/BaseTemporaire.h"
#include "support/DossierTemporaire.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

TEST(DossierDonnees, HoldsTheDatabaseByItsEntryName)
{
    const TestSupport::DossierTemporaire sans;
    const TestSupport::DossierTemporaire avecFichier;
    avecFichier.Ecrire(u"quillmare.sqlite"_s, "");
    const TestSupport::DossierTemporaire avecDossier;
    ASSERT_TRUE(QDir(avecDossier.Chemin()).mkdir(u"quillmare.sqlite"_s));
    const TestSupport::DossierTemporaire autreNom;
    autreNom.Ecrire(u"quillmare.sqlite.deplacee"_s, "{}");

    EXPECT_FALSE(DossierDonnees::ContientBase(QString()));
    EXPECT_FALSE(DossierDonnees::ContientBase(sans.Chemin()));
    EXPECT_FALSE(DossierDonnees::ContientBase(sans.Fichier(u"absent"_s)));
    EXPECT_TRUE(DossierDonnees::ContientBase(avecFichier.Chemin()));
    EXPECT_TRUE(DossierDonnees::ContientBase(avecDossier.Chemin()));
    EXPECT_FALSE(DossierDonnees::ContientBase(autreNom.Chemin()));
}

TEST(DossierDonnees, ConfiguredPathsReadAndCompared)
{
    // A configured path is a folder of this system only when absolute and free of NUL; two of them name the same
    // folder once cleaned, never when either is refused (two empty or relative paths are not "the same folder").
    EXPECT_EQ(CheminsDonnees::CheminConfigure(u"  /srv/cabinet/../donnees/ "_s), u"/srv/donnees"_s);
    EXPECT_EQ(CheminsDonnees::CheminConfigure(u"relatif/donnees"_s), std::nullopt);
    EXPECT_EQ(CheminsDonnees::CheminConfigure(u"/srv/do"_s + QChar(u'\0') + u"nnees"_s), std::nullopt);

    const struct
    {
        QString A, B;
        bool Meme;
    } cas[] = {
        {u"/srv/donnees"_s, u"/srv/donnees/"_s, true},
        {u"/srv/donnees"_s, u" /srv/./donnees"_s, true},
        {u"/srv/donnees"_s, u"/srv/donnees2"_s, false},
        {u"donnees"_s, u"donnees"_s, false},
        {QString(), QString(), false},
    };
    for (const auto &c : cas)
        EXPECT_EQ(CheminsDonnees::MemeDossier(c.A, c.B), c.Meme)
            << c.A.toStdString() << " / " << c.B.toStdString();
}

TEST(DossierDonnees, PathsRefusedForTheConfigurationFile)
{
    const struct
    {
        QString Chemin;
        bool Refuse;
    } cas[] = {
        {u"/srv/données partagées"_s, false},
        {u"/srv/a\tb"_s, true},
        {u"/srv/a\nb"_s, true},
        {u" /srv/a"_s, true},
        {u"/srv/a "_s, true},
        {QString(), false},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Chemin.toStdString());
        EXPECT_EQ(!DossierDonnees::RaisonCheminRefuse(c.Chemin).isEmpty(), c.Refuse);
    }
}

TEST(DossierDonnees, FullFolderEndsWithTheSystemsReason)
{
    const QString texte = DossierDonnees::TextePlein(ENOSPC);
    EXPECT_TRUE(texte.startsWith(u"Ce répertoire est plein : la base ne peut pas y être placée. "_s));
    EXPECT_TRUE(texte.endsWith(OutilsDonnees::PhraseComplete(OutilsDonnees::MessageSysteme(ENOSPC))));
}

// A folder made with its parents; when one of them cannot be made, those made meanwhile go again and the reason is
// the system's.
TEST(DossierDonnees, CreatesTheFolderOrLeavesNothing)
{
    const TestSupport::DossierTemporaire racine;
    QString raison;
    EXPECT_TRUE(DossierDonnees::CreerDossier(racine.Fichier(u"a/b/c"_s), raison));
    EXPECT_TRUE(QFileInfo(racine.Fichier(u"a/b/c"_s)).isDir());
    EXPECT_TRUE(raison.isEmpty());
    EXPECT_TRUE(DossierDonnees::CreerDossier(racine.Fichier(u"a/b/c"_s), raison));

    const struct
    {
        QString Chemin;
        int Erreur;
    } cas[] = {
        // A file in the way.
        {racine.Fichier(u"fichier/dessous"_s), ENOTDIR},
        {racine.Fichier(u"fichier"_s), ENOTDIR},
        // Two folders made, then a name too long for the system.
        {racine.Fichier(u"neuf/plus/"_s + QString(300, u'n')), ENAMETOOLONG},
    };
    racine.Ecrire(u"fichier"_s, "");
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Chemin.toStdString());
        EXPECT_FALSE(DossierDonnees::CreerDossier(c.Chemin, raison));
        EXPECT_EQ(raison, OutilsDonnees::MessageSysteme(c.Erreur));
    }
    EXPECT_FALSE(QFileInfo::exists(racine.Fichier(u"neuf"_s)));
}

// A digest is kept under the file's times, its change time included: a file written again at the same size with its
// modification time set back is read again. A file read within two seconds of its last write is read again each time.
TEST(DossierDonnees, EmpreinteGardeeSelonLesTempsDuFichier)
{
    TestSupport::DossierTemporaire dossier;
    const QString fichier = dossier.Ecrire(u"donnees"_s, "premier contenu");
    TestSupport::Vieillir({dossier.Chemin()});
    struct stat avant
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(fichier).constData(), &avant), 0);
    CacheEmpreintes::Oublier();
    const QByteArray premiere = CacheEmpreintes::Lire(fichier);
    ASSERT_FALSE(premiere.isEmpty());
    EXPECT_EQ(CacheEmpreintes::Lire(fichier), premiere);
    EXPECT_EQ(CacheEmpreintes::Lectures(), 1);

    // Written again, its modification time set back; its change time moves on (a later tick of the clock).
    const timespec temps[2] = {avant.st_atim, avant.st_mtim};
    struct stat apres = avant;
    for (int essai = 0; essai < 1000 && apres.st_ctim.tv_sec == avant.st_ctim.tv_sec
         && apres.st_ctim.tv_nsec == avant.st_ctim.tv_nsec;
         ++essai) {
        dossier.Ecrire(u"donnees"_s, "autre  contenu!");
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(fichier).constData(), temps, 0), 0);
        ASSERT_EQ(::stat(QFile::encodeName(fichier).constData(), &apres), 0);
    }
    ASSERT_EQ(apres.st_size, avant.st_size);
    ASSERT_EQ(apres.st_mtim.tv_nsec, avant.st_mtim.tv_nsec);
    EXPECT_TRUE(CacheEmpreintes::Connue(fichier).isEmpty());
    const QByteArray seconde = CacheEmpreintes::Lire(fichier);
    EXPECT_FALSE(seconde.isEmpty());
    EXPECT_NE(seconde, premiere);

    // Times are judged on the folder's own clock: a file stamped within two seconds of it, either side, may still
    // be written in the same tick and is read again; one far ahead of it (a share's server clock set ahead when it
    // was written) is stamped anew by its next write, and is kept like any other.
    const QString recent = dossier.Ecrire(u"recent"_s, "ecrit a l'instant");
    const struct
    {
        qint64 Secondes;
        int Lectures;
    } cas[] = {{0, 2}, {1, 2}, {-1, 2}, {60, 1}, {600, 1}, {-600, 1}};
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Secondes);
        timespec maintenant {};
        ::clock_gettime(CLOCK_REALTIME, &maintenant);
        const timespec horaire[2] = {{maintenant.tv_sec + c.Secondes, maintenant.tv_nsec},
            {maintenant.tv_sec + c.Secondes, maintenant.tv_nsec}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(recent).constData(), horaire, 0), 0);
        CacheEmpreintes::Oublier();
        EXPECT_EQ(CacheEmpreintes::Lire(recent), CacheEmpreintes::Lire(recent));
        EXPECT_EQ(CacheEmpreintes::Lectures(), c.Lectures);
        EXPECT_EQ(CacheEmpreintes::Connue(recent).isEmpty(), c.Lectures == 2);
    }
}

// A move's marker read right after its writing (a start within two seconds of a move) is read once, whatever number
// of snapshots ask for it; a marker written again (a new file under the name) is read anew.
TEST(DossierDonnees, MarqueRecenteLueUneFois)
{
    const TestSupport::DossierTemporaire dossier;
    CacheEmpreintes::Oublier();
    MarqueDeplacement marque;
    marque.Vers = u"/srv/premier"_s;
    marque.Le = QDateTime::currentDateTime();
    marque.Poste = u"poste-a"_s;
    QString raison;
    ASSERT_TRUE(marque.Ecrire(dossier.Chemin(), raison)) << raison.toStdString();
    for (int i = 0; i < 8; ++i) {
        const std::optional<MarqueDeplacement> lue = MarqueDeplacement::Lire(dossier.Chemin());
        ASSERT_TRUE(lue);
        EXPECT_EQ(lue->Vers, marque.Vers);
    }
    EXPECT_EQ(CacheEmpreintes::LecturesMax(), 1);

    marque.Vers = u"/srv/second"_s; // same size: only the file's identity tells the change
    ASSERT_TRUE(marque.Ecrire(dossier.Chemin(), raison)) << raison.toStdString();
    const std::optional<MarqueDeplacement> relue = MarqueDeplacement::Lire(dossier.Chemin());
    ASSERT_TRUE(relue);
    EXPECT_EQ(relue->Vers, marque.Vers);
}

// A receipt proves its database by the firm's identity when it carries one: the file's content is read for a digest
// only for a receipt of the earlier kind (a size and a digest, no identity), never for one that also records them.
TEST(DossierDonnees, ContenuLuSeulementPourUneNoteSansIdentite)
{
    const struct
    {
        bool AvecIdentite;
        int LecturesContenu;
    } cas[] = {{true, 0}, {false, 1}};
    for (const auto &c : cas) {
        SCOPED_TRACE(c.AvecIdentite);
        const TestSupport::DossierTemporaire origine;
        const TestSupport::DossierTemporaire dossier;
        IdentiteBase::Identite identite;
        {
            auto base = Connexion::OuvrirBase(dossier.Chemin());
            ASSERT_TRUE(MigrationRunner(base).Appliquer());
            QString raison;
            identite = IdentiteBase::Donner(*base, raison);
            ASSERT_TRUE(identite.Connue()) << raison.toStdString();
        }
        const QString fichier = Connexion::CheminBase(dossier.Chemin());
        MarqueDeplacement recu {dossier.Chemin(), QDateTime::currentDateTime(), u"poste"_s, u"identifiant"_s,
            origine.Chemin(), QString(), QFileInfo(fichier).size(), QString(64, u'a'),
            c.AvecIdentite ? identite.Firme : QString(), c.AvecIdentite ? identite.Generation : -1};
        QString raison;
        ASSERT_TRUE(recu.EcrireOrigine(dossier.Chemin(), raison)) << raison.toStdString();
        TestSupport::Vieillir({dossier.Chemin()});
        CacheEmpreintes::Oublier();
        const DecisionDonnees::EtatDossier etat = DossierDonnees::Relever(dossier.Chemin());
        ASSERT_TRUE(etat.Recu);
        EXPECT_EQ(CacheEmpreintes::LecturesContenu(), c.LecturesContenu);
    }
}

// Whether a file is a SQLite database, by its first bytes: not an empty file, one of a few bytes, nor one of another
// kind; a migrated database is.
TEST(DossierDonnees, FichierQuiNestPasUneBase)
{
    TestSupport::DossierTemporaire dossier;
    EXPECT_EQ(CacheEmpreintes::EstBase(dossier.Ecrire(u"vide"_s, {})), false);
    EXPECT_EQ(CacheEmpreintes::EstBase(dossier.Ecrire(u"court"_s, "abc")), false);
    EXPECT_EQ(CacheEmpreintes::EstBase(dossier.Ecrire(u"autre"_s, QByteArray(4096, 'x'))), false);
    {
        auto base = Connexion::OuvrirBase(dossier.Chemin());
        ASSERT_TRUE(MigrationRunner(base).Appliquer());
    }
    EXPECT_EQ(CacheEmpreintes::EstBase(Connexion::CheminBase(dossier.Chemin())), true);
    EXPECT_EQ(CacheEmpreintes::EstBase(dossier.Fichier(u"absent"_s)), std::nullopt);
}

namespace {

DecisionDonnees::Plan PlanDe(const QString &dossier)
{
    return DecisionDonnees::Decider(DossierDonnees::ReleverInstantane(dossier, {}, true, false, false));
}

} // namespace

// Six workstations start together on a database made before identities: each start's plan saw the file without
// one, then each opens it, checks it is the file it saw, migrates it and gives it an identity (one of them after the
// others are done, so that it surely finds the identity another gave). None is refused, and the firm has one
// identity.
TEST(DossierDonnees, SixPremiersDemarragesSimultanesUneSeuleIdentite)
{
    TestSupport::BaseTemporaire ancienne;
    ancienne.Base()->Fermer();
    const QString dossier = ancienne.Dossier().Chemin();
    std::vector<DecisionDonnees::Plan> plans;
    for (int i = 0; i < 6; ++i) {
        plans.push_back(PlanDe(dossier));
        ASSERT_TRUE(plans.back().BaseVue);
        ASSERT_TRUE(plans.back().BaseVue->Firme.isEmpty());
    }
    const auto demarrer = [&dossier](const DecisionDonnees::Plan &plan) {
        auto base = Connexion::OuvrirBase(dossier);
        const DossierDonnees::Ouverture ouverture = DossierDonnees::VerifierOuverture(*base, *plan.BaseVue);
        if (ouverture != DossierDonnees::Ouverture::LaBaseVue || !MigrationRunner(base).Appliquer())
            return QString();
        QString raison;
        return IdentiteBase::Donner(*base, raison).Firme;
    };
    std::vector<std::future<QString>> ensemble;
    for (int i = 0; i < 5; ++i)
        ensemble.push_back(std::async(std::launch::async, demarrer, plans[size_t(i)]));
    QStringList firmes;
    for (auto &demarrage : ensemble)
        firmes << demarrage.get();
    firmes << demarrer(plans[5]);
    ASSERT_EQ(firmes.size(), 6);
    EXPECT_FALSE(firmes[0].isEmpty());
    EXPECT_EQ(firmes.count(firmes[0]), 6) << firmes.join(u' ').toStdString();
    EXPECT_EQ(IdentiteBase::LireFichier(Connexion::CheminBase(dossier)).Firme, firmes[0]);
}

// What a database without the firm's identity is, as the snapshot beside a move's trace reads it and as the opening
// checks it, is one answer: a newer version's database (its own tables, its schema version above this one's) is
// Quillmare's, whose migration refuses it in its own words; another program's, even with a table of that name, is
// not.
TEST(DossierDonnees, NatureDUneBaseLueUneSeuleFacon)
{
    const struct
    {
        const char *Nom;
        QString Schema;
        DecisionDonnees::Nature Nature;
        DossierDonnees::Ouverture Ouverture;
    } cas[] = {
        {"version_plus_recente",
            u"CREATE TABLE schema_version (version INTEGER); INSERT INTO schema_version VALUES (%1); "
            "CREATE TABLE clients (nom TEXT)"_s.arg(ScriptsSchema::VersionSchemaCible() + 1),
            DecisionDonnees::Nature::Quillmare, DossierDonnees::Ouverture::LaBaseVue},
        {"autre_programme_avec_schema_version",
            u"CREATE TABLE schema_version (version INTEGER); INSERT INTO schema_version VALUES (1); "
            "CREATE TABLE notes (texte TEXT)"_s,
            DecisionDonnees::Nature::AutreProgramme, DossierDonnees::Ouverture::AutreProgramme},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Nom);
        const TestSupport::DossierTemporaire dossier;
        {
            sqlite3 *db = nullptr;
            ASSERT_EQ(
                sqlite3_open(QFile::encodeName(Connexion::CheminBase(dossier.Chemin())).constData(), &db),
                SQLITE_OK);
            const int code = sqlite3_exec(db, c.Schema.toUtf8().constData(), nullptr, nullptr, nullptr);
            sqlite3_close(db);
            ASSERT_EQ(code, SQLITE_OK);
        }
        // Beside a marker, the database is not taken for the folder's: the snapshot says what it is.
        dossier.Ecrire(MarqueDeplacement::NomFichier(),
            R"({"vers": "/srv/ailleurs", "id": "0000000000000000000000000000c0de",
                "firme": "0000000000000000000000000000beef", "generation": 0})");
        const DecisionDonnees::EtatDossier etat = DossierDonnees::Relever(dossier.Chemin());
        ASSERT_TRUE(etat.NonBase);
        EXPECT_EQ(etat.NatureNonBase, c.Nature);
        const auto base = Connexion::Ouvrir(Connexion::CheminBase(dossier.Chemin()), false);
        EXPECT_EQ(DossierDonnees::VerifierOuverture(*base, {}), c.Ouverture);
    }
}

// The file the plan saw, once opened: another file renamed under the name is refused; seen without identity and
// written over in place by another program (the same inode), it is refused before anything migrates it.
TEST(DossierDonnees, OuvertureVerifieeAvantLaMigration)
{
    TestSupport::BaseTemporaire ancienne;
    ancienne.Base()->Fermer();
    const QString dossier = ancienne.Dossier().Chemin();
    const QString fichier = Connexion::CheminBase(dossier);
    const DecisionDonnees::Plan plan = PlanDe(dossier);
    ASSERT_TRUE(plan.BaseVue);
    EXPECT_EQ(DossierDonnees::VerifierOuverture(*Connexion::OuvrirBase(dossier), *plan.BaseVue),
        DossierDonnees::Ouverture::LaBaseVue);

    TestSupport::DossierTemporaire ailleurs;
    {
        auto autre = Connexion::OuvrirBase(ailleurs.Chemin());
        autre->Executer("CREATE TABLE notes (texte TEXT)");
    }
    QFile f(Connexion::CheminBase(ailleurs.Chemin()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray autreProgramme = f.readAll();
    {
        QFile enPlace(fichier);
        ASSERT_TRUE(enPlace.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(enPlace.write(autreProgramme), autreProgramme.size());
    }
    EXPECT_EQ(DossierDonnees::VerifierOuverture(*Connexion::OuvrirBase(dossier), *plan.BaseVue),
        DossierDonnees::Ouverture::AutreProgramme);

    // Renamed over it: both files stand at once, so the new one cannot take the old one's inode.
    const QString pose = QDir(dossier).filePath(u"autre.sqlite"_s);
    ASSERT_TRUE(QFile::copy(Connexion::CheminBase(ailleurs.Chemin()), pose));
    ASSERT_EQ(::rename(QFile::encodeName(pose).constData(), QFile::encodeName(fichier).constData()), 0);
    EXPECT_EQ(DossierDonnees::VerifierOuverture(*Connexion::OuvrirBase(dossier), *plan.BaseVue),
        DossierDonnees::Ouverture::Remplacee);
}
