/*
 * Tests for how the program finds its system folders, its executable folder and its version. The
 * Linux folder provider is checked against a temporary home folder whose environment the fixture
 * sets in SetUp and restores in TearDown. Other tests install a replacement provider or executable
 * folder, then remove it, to show that the default comes back. The version tests check the build
 * numbers and the shape of the source revision text.
 */
#include "platform/DossiersSysteme.h"

#include "platform/DossierExecutable.h"
#include "platform/VersionApplication.h"
#include "support/DossierTemporaire.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Points the home folder and the XDG folders at a temporary folder for the length of a test, so the Linux
// provider is exercised without reading or creating anything in the real home folder.
class MaisonTemporaire : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each variable's prior value is kept, or nullopt if it was unset, so TearDown can tell
        // "unset" apart from "set to empty". Entries keep kVariables' order because TearDown
        // indexes both by position.
        for (const char *nom : kVariables)
            mAnciennes.append(
                qEnvironmentVariableIsSet(nom) ? std::optional<QByteArray>(qgetenv(nom)) : std::nullopt);
        // The path is cleaned because the expected answers below compare it, as it stands, with
        // the provider's cleaned paths.
        mMaison = QDir::cleanPath(mDossier.Chemin() + u"/maison"_s);
        QDir().mkpath(mMaison);
        qputenv("HOME", QFile::encodeName(mMaison));
        // With both XDG variables unset, the provider must fall back to the folders under HOME
        // that the tests expect.
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
    }

    void TearDown() override
    {
        for (int i = 0; i < int(std::size(kVariables)); ++i) {
            if (mAnciennes[i])
                qputenv(kVariables[i], *mAnciennes[i]);
            else
                qunsetenv(kVariables[i]);
        }
    }

    static constexpr const char *kVariables[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"};
    TestSupport::DossierTemporaire mDossier;
    QString mMaison;
    QList<std::optional<QByteArray>> mAnciennes;
};

} // namespace

TEST_F(MaisonTemporaire, LinuxFoldersLieUnderTheHomeFolder)
{
    const DossiersSysteme &dossiers = DossiersSysteme::Courant();
    EXPECT_EQ(dossiers.Systeme(), mMaison);
    EXPECT_EQ(dossiers.DonneesApplication(), mMaison + u"/.config"_s);
    EXPECT_EQ(dossiers.Documents(), mMaison + u"/Documents"_s);
    // A path counts as a volume root here with or without a trailing slash. An empty path never
    // counts.
    EXPECT_TRUE(dossiers.EstRacineVolume(mMaison));
    EXPECT_TRUE(dossiers.EstRacineVolume(mMaison + u"/"_s));
    EXPECT_FALSE(dossiers.EstRacineVolume(mMaison + u"/Documents"_s));
    EXPECT_FALSE(dossiers.EstRacineVolume(QString()));
}

TEST_F(MaisonTemporaire, SharedDataFolderIsTheXdgDataHomeCreatedWhenMissing)
{
    const QString attendu = mMaison + u"/.local/share"_s;
    // The folder must be absent first, so the isDir check below proves that the call created it.
    ASSERT_FALSE(QFileInfo::exists(attendu));
    EXPECT_EQ(DossiersSysteme::Courant().DonneesApplicationPartagees(), attendu);
    EXPECT_TRUE(QFileInfo(attendu).isDir());

    const QString ailleurs = mDossier.Chemin() + u"/xdg"_s;
    // The variable is set after the first call, and the second answer follows it. So each call
    // reads the environment again.
    qputenv("XDG_DATA_HOME", QFile::encodeName(ailleurs));
    EXPECT_EQ(DossiersSysteme::Courant().DonneesApplicationPartagees(), QDir::cleanPath(ailleurs));
}

TEST(DossiersSysteme, InstalledProviderReplacesTheLinuxOneUntilRemoved)
{
    struct Faux : DossiersSysteme
    {
        QString Systeme() const override { return u"/faux/systeme"_s; }
    };
    DossiersSysteme::Installer(std::make_shared<Faux>());
    EXPECT_EQ(DossiersSysteme::Courant().Systeme(), u"/faux/systeme"_s);
    DossiersSysteme::Installer(nullptr);
    // This test leaves HOME alone, so once the replacement is removed the default answers the real
    // home folder, cleaned.
    EXPECT_EQ(DossiersSysteme::Courant().Systeme(), QDir::cleanPath(QDir::homePath()));
}

TEST(DossierExecutable, IsTheRunningProgramsFolderUnlessReplaced)
{
    EXPECT_EQ(DossierExecutable::Chemin(), QCoreApplication::applicationDirPath());
    DossierExecutable::Remplacer(u"/opt/quillmare/"_s);
    // The replacement comes back without its trailing slash.
    EXPECT_EQ(DossierExecutable::Chemin(), u"/opt/quillmare"_s);
    DossierExecutable::Remplacer(QString());
    // An empty replacement stays in force, unlike nullopt, which restores the running program's
    // folder.
    EXPECT_EQ(DossierExecutable::Chemin(), QString());
    DossierExecutable::Remplacer(std::nullopt);
    EXPECT_EQ(DossierExecutable::Chemin(), QCoreApplication::applicationDirPath());
}

TEST(VersionApplication, BuildNumbersAreTwoZeroZeroOne)
{
    const VersionApplication::Numeros v = VersionApplication::Courants();
    EXPECT_EQ(v.Majeur, 2);
    EXPECT_EQ(v.Mineur, 0);
    EXPECT_EQ(v.Revision, 0);
    EXPECT_EQ(v.NonPublication, 1);
}

// The build names the revision it comes from: the hash git gives for the checkout it was configured in (CI builds
// from a fresh clone), one word without blanks that a log line or the About box shows whole.
TEST(VersionApplication, RevisionDesSourcesDeLaConstruction)
{
    const QString revision = VersionApplication::Revision();
    EXPECT_TRUE(QRegularExpression(u"^[0-9A-Za-z._+-]+$"_s).match(revision).hasMatch())
        << revision.toStdString();
    // A real hash is required only when the sources are a git checkout; elsewhere only the
    // one-word shape above is checked.
    if (QFileInfo::exists(QStringLiteral(QUILLMARE_SOURCES) + u"/.git"_s)) {
        EXPECT_NE(revision, u"inconnue"_s);
        EXPECT_TRUE(QRegularExpression(u"[0-9a-f]{12}(-dirty)?$"_s).match(revision).hasMatch())
            << revision.toStdString();
    }
    // For a revision "abc123def456", the expected text is Courte() followed by " (révision
    // abc123def456)".
    EXPECT_EQ(VersionApplication::Construction(),
        VersionApplication::Courte() + u" (révision "_s + revision + u")"_s);
}
