/*
 * Tests Environnement's static queries: the configuration file path, the volume root and data
 * directories, the version strings, the logging shortcuts and recursive folder creation. The
 * fixture installs a fake DossiersSysteme whose special folders are plain strings each test sets.
 * It also pins the executable folder to none. TearDown uninstalls the fake and resets the shared
 * Journal, so no test sees another's state. Paths live in a temporary tree: Creer makes a folder
 * exist and Chemin only names it, which matters because a candidate only counts once it exists.
 */
#include "storage/Environnement.h"

#include "platform/DossierExecutable.h"
#include "platform/DossiersSysteme.h"
#include "platform/VersionApplication.h"
#include "records/Erreurs.h"
#include "storage/Logger.h"
#include "support/DossierTemporaire.h"
#include "support/Remplacements.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Special folders answered from a temporary tree; a folder left empty here is "none".
struct DossiersFactices : DossiersSysteme
{
    // Each field answers its matching override; an empty string is a folder the system does not
    // provide.
    QString systeme, donnees, documents, partages, racine;

    QString Systeme() const override { return systeme; }
    QString DonneesApplication() const override { return donnees; }
    QString Documents() const override { return documents; }
    QString DonneesApplicationPartagees() const override { return partages; }
    bool EstRacineVolume(const QString &dossier) const override
    {
        // With racine empty no folder is a volume root, so the climb ends at the top folder. Both
        // sides go through cleanPath, so a trailing slash or a "." part does not change the
        // answer.
        return !racine.isEmpty() && QDir::cleanPath(dossier) == QDir::cleanPath(racine);
    }
};

class EnvironnementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDossiers = std::make_shared<DossiersFactices>();
        // Installed before any Environnement call; the shared pointer keeps the fake alive while
        // tests change its fields through mDossiers.
        DossiersSysteme::Installer(mDossiers);
    }

    void TearDown() override
    {
        // Restores the global provider and the shared log; without this the next test would
        // inherit this test's folders or writer.
        DossiersSysteme::Installer(nullptr);
        Environnement::Journal.reset();
    }

    // Creates a folder of the temporary tree and answers its path.
    QString Creer(const QString &relatif) const
    {
        const QString chemin = QDir::cleanPath(mTemp.Chemin() + u'/' + relatif);
        // EXPECT rather than ASSERT because the helper must still return the path.
        EXPECT_TRUE(QDir().mkpath(chemin));
        return chemin;
    }

    // Names the path without creating it, so a candidate built this way stays missing until Creer
    // makes it.
    QString Chemin(const QString &relatif) const { return QDir::cleanPath(mTemp.Chemin() + u'/' + relatif); }

    // No executable folder unless a test gives one; the real one comes back after each test.
    TestSupport::DossierExecutableFixe mExecutable {QString()};
    TestSupport::DossierTemporaire mTemp;
    std::shared_ptr<DossiersFactices> mDossiers;
};

} // namespace

TEST_F(EnvironnementTest, ConfigurationFileLivesBesideTheExecutable)
{
    // With the executable folder empty, no configuration file path is answered.
    EXPECT_EQ(Environnement::FichierConfiguration(), QString());
    DossierExecutable::Remplacer(Chemin(u"bin"_s));
    // A fixed file name is joined to the executable folder, whether or not that folder exists.
    EXPECT_EQ(Environnement::FichierConfiguration(), Chemin(u"bin/quillmare.ini"_s));
}

TEST_F(EnvironnementTest, VolumeRootComesFromTheFirstExistingCandidate)
{
    mDossiers->racine = Creer(u"volume"_s);
    const QString systeme = Chemin(u"volume/systeme"_s);
    const QString donnees = Chemin(u"volume/utilisateur/donnees"_s);
    const QString documents = Chemin(u"volume/utilisateur/documents"_s);
    const QString executable = Chemin(u"volume/programmes/quillmare"_s);
    mDossiers->systeme = systeme;
    mDossiers->donnees = donnees;
    mDossiers->documents = documents;
    DossierExecutable::Remplacer(executable);

    // None exists: no root, no usual directory.
    EXPECT_EQ(Environnement::RacineVolumeSysteme(), QString());
    // With no root there is no usual directory either.
    EXPECT_EQ(Environnement::RepertoireDonneesHabituel(), QString());

    // The executable's folder decides when the three special folders are missing...
    Creer(u"volume/programmes/quillmare"_s);
    // From volume/programmes/quillmare the climb reaches the volume root after two steps.
    EXPECT_EQ(Environnement::RacineVolumeSysteme(), mDossiers->racine);
    // ...but an existing special folder comes first, and the climb stops at the root of its volume.
    const QString autreVolume = Creer(u"autre"_s);
    mDossiers->racine = autreVolume;
    mDossiers->documents = Creer(u"autre/documents"_s);
    // Documents exists now and is chosen over the executable's folder; its climb stops at autre,
    // the root of its own volume.
    EXPECT_EQ(Environnement::RacineVolumeSysteme(), autreVolume);
    mDossiers->donnees = Creer(u"autre/utilisateur/donnees"_s);
    EXPECT_EQ(Environnement::RacineVolumeSysteme(), autreVolume);
    mDossiers->systeme = Creer(u"autre/systeme"_s);
    EXPECT_EQ(Environnement::RacineVolumeSysteme(), autreVolume);
    // The usual directory is the root plus a fixed suffix.
    EXPECT_EQ(Environnement::RepertoireDonneesHabituel(), autreVolume + u"/MARBELOT/QUILLMARE/DATA"_s);
    // Only a path: nothing is created.
    EXPECT_FALSE(QFileInfo::exists(autreVolume + u"/MARBELOT"_s));

    // Without an executable and without special folders the documents candidate remains, and is missing.
    DossierExecutable::Remplacer(QString());
    // All three special folders name one missing path: no candidate exists, so there is no root.
    mDossiers->systeme = mDossiers->donnees = mDossiers->documents = Chemin(u"absent"_s);
    EXPECT_EQ(Environnement::RacineVolumeSysteme(), QString());
}

TEST_F(EnvironnementTest, ClimbStopsSixtyFourLevelsAboveADeepCandidate)
{
    mDossiers->racine = Creer(u"volume"_s);
    QString relatif = u"volume"_s;
    QStringList niveaux;
    // Builds volume/n1/…/n70; niveaux[i] lies i+1 levels below volume.
    for (int i = 1; i <= 70; ++i) {
        relatif += u"/n"_s + QString::number(i);
        niveaux << relatif;
    }
    mDossiers->systeme = Creer(relatif);
    // 70 levels below the root: 64 climbs reach level 6.
    EXPECT_EQ(Environnement::RacineVolumeSysteme(), Chemin(niveaux[5]));
    // 64 levels below it: exactly the root.
    mDossiers->systeme = Chemin(niveaux[63]);
    // niveaux[63] is n64, so 64 climbs land exactly on the volume root.
    EXPECT_EQ(Environnement::RacineVolumeSysteme(), mDossiers->racine);
}

TEST_F(EnvironnementTest, WithoutAVolumeRootTheClimbEndsAtTheTopFolder)
{
    mDossiers->systeme = mTemp.Chemin();
    // No racine is set, so no folder is a root and the climb runs up to "/".
    EXPECT_EQ(Environnement::RacineVolumeSysteme(), u"/"_s);
    // The suffix is joined to "/" without a doubled slash.
    EXPECT_EQ(Environnement::RepertoireDonneesHabituel(), u"/MARBELOT/QUILLMARE/DATA"_s);
}

TEST_F(EnvironnementTest, FallbackDirectoryNeedsTheSharedFolder)
{
    mDossiers->racine = mDossiers->systeme = Creer(u"maison"_s);
    mDossiers->partages = Chemin(u"maison/.local/share"_s);
    // No fallback while the shared folder is missing, yet the usual directory is still answered.
    EXPECT_EQ(Environnement::RepertoireDonneesSecours(), QString());
    EXPECT_FALSE(Environnement::RepertoireDonneesHabituel().isEmpty());

    Creer(u"maison/.local/share"_s);
    // Once the shared folder exists, the fallback is that folder plus a fixed subpath.
    EXPECT_EQ(Environnement::RepertoireDonneesSecours(), Chemin(u"maison/.local/share/MARBELOT/Quillmare"_s));
    EXPECT_EQ(Environnement::RepertoireDonneesHabituel(), Chemin(u"maison/MARBELOT/QUILLMARE/DATA"_s));

    mDossiers->partages.clear();
    // An empty shared folder also gives no fallback.
    EXPECT_EQ(Environnement::RepertoireDonneesSecours(), QString());
}

TEST_F(EnvironnementTest, VersionStrings)
{
    EXPECT_EQ(Environnement::VersionCourte(), u"2.0.0"_s);
    // The short form keeps the first three parts and the full form all four; VersionFixee replaces
    // the version while it lives.
    EXPECT_EQ(Environnement::VersionComplete(), u"2.0.0.1"_s);
    const TestSupport::VersionFixee version({10, 0, 12, 10});
    EXPECT_EQ(Environnement::VersionCourte(), u"10.0.12"_s);
    EXPECT_EQ(Environnement::VersionComplete(), u"10.0.12.10"_s);
}

TEST_F(EnvironnementTest, LoggingShortcutsWriteOnlyOnceTheLogExists)
{
    // TearDown resets Journal, so each test starts without a log.
    ASSERT_EQ(Environnement::Journal, nullptr);
    EXPECT_NO_THROW(Environnement::JournaliserInfo(u"trop tôt"_s));
    EXPECT_NO_THROW(Environnement::JournaliserErreur(u"trop tôt"_s));
    // The early calls create nothing in the tree.
    EXPECT_EQ(QDir(mTemp.Chemin()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    Environnement::Journal = std::make_shared<Logger>(mTemp.Chemin(), u"quillmare"_s);
    Environnement::JournaliserInfo(u"info"_s);
    Environnement::JournaliserErreur(u"erreur"_s);
    QFile f(Environnement::Journal->FichierCourant());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Empty parts are skipped, so the final newline does not add a line.
    const QStringList lignes = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lignes.size(), 2);
    // Only the endings are checked: the level tag and then the message.
    EXPECT_TRUE(lignes[0].endsWith(u"  [INFO]   info"_s));
    EXPECT_TRUE(lignes[1].endsWith(u"  [ERREUR]  erreur"_s));
}

TEST_F(EnvironnementTest, CreerDossierRecursifCreatesMissingLevels)
{
    // An empty path is accepted without an error.
    Environnement::CreerDossierRecursif(QString());
    const QString existant = Creer(u"existant"_s);
    Environnement::CreerDossierRecursif(existant);
    EXPECT_TRUE(QFileInfo(existant).isDir());

    const QString profond = Chemin(u"existant/a/b/c"_s);
    // Creates a, b and c under the existing folder.
    Environnement::CreerDossierRecursif(profond);
    EXPECT_TRUE(QFileInfo(profond).isDir());
}

TEST_F(EnvironnementTest, CreerDossierRecursifRaisesAndKeepsWhatItMade)
{
    // A file in the way of a parent.
    mTemp.Ecrire(u"fichier"_s, "x");
    // A regular file where a parent folder should be makes the call throw ErreurEntreeSortie.
    EXPECT_THROW(Environnement::CreerDossierRecursif(Chemin(u"fichier/a"_s)), ErreurEntreeSortie);

    // A last level whose name is too long for the file system: its parents are made first and stay.
    const QString tropLong(300, u'n');
    try {
        // A 300-character name is longer than the usual per-name limit of 255 bytes.
        Environnement::CreerDossierRecursif(Chemin(u"x/y/"_s + tropLong));
        FAIL() << "pas d'erreur";
    } catch (const ErreurEntreeSortie &e) {
        // The message starts with the full requested path and " : ", followed by the reason.
        EXPECT_TRUE(e.Message().startsWith(Chemin(u"x/y/"_s + tropLong) + u" : "_s)) << e.what();
    }
    // The parents x and x/y, made before the failing level, are not removed.
    EXPECT_TRUE(QFileInfo(Chemin(u"x/y"_s)).isDir());
}
