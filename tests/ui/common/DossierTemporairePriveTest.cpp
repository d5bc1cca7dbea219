/*
 * Checks DossierTemporairePrive::Chemin against a runtime folder that XDG_RUNTIME_DIR points at a
 * test folder. It creates "quillmare" there with owner-only rights and narrows the rights of an
 * existing one. It answers empty when a symbolic link or a file holds that name. It answers a path
 * given to Remplacer as it stands, until Remplacer(std::nullopt) brings back the default. The
 * fixture saves the variable before each test and writes it back after.
 */
#include "ui/common/fenetres/DossierTemporairePrive.h"

#include "support/DossierTemporaire.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The private folder is made in the runtime folder named by XDG_RUNTIME_DIR, pointed here at a test folder.
class DossierTemporairePriveTest : public ::testing::Test
{
protected:
    DossierTemporairePriveTest()
        : mAncien(qgetenv("XDG_RUNTIME_DIR"))
    {
        // The runtime folder is limited to its owner, as a runtime folder is expected to be,
        // before the code under test uses it.
        QFile::setPermissions(mExecution.Chemin(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(mExecution.Chemin()));
        mAttendu = QDir(mExecution.Chemin()).filePath(u"quillmare"_s);
    }
    // Writes back the value read at construction.
    ~DossierTemporairePriveTest() override { qputenv("XDG_RUNTIME_DIR", mAncien); }

    // Keeps only the nine owner, group and other bits, dropping the user bits Qt also reports, so
    // the comparison with kPrive checks exactly these.
    static QFile::Permissions Droits(const QString &chemin)
    {
        return QFileInfo(chemin).permissions()
            & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup
                | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    }

    QByteArray mAncien;
    TestSupport::DossierTemporaire mExecution;
    QString mAttendu;
};

const QFile::Permissions kPrive = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

TEST_F(DossierTemporairePriveTest, CreatesAFolderOnlyTheUserCanEnter)
{
    EXPECT_EQ(DossierTemporairePrive::Chemin(), mAttendu);
    EXPECT_TRUE(QFileInfo(mAttendu).isDir());
    EXPECT_EQ(Droits(mAttendu), kPrive);
    // A second call, with the folder now there, answers the same path.
    EXPECT_EQ(DossierTemporairePrive::Chemin(), mAttendu);
}

TEST_F(DossierTemporairePriveTest, NarrowsTheRightsOfAnExistingFolder)
{
    ASSERT_TRUE(QDir().mkdir(mAttendu));
    QFile::setPermissions(
        mAttendu, kPrive | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    EXPECT_EQ(DossierTemporairePrive::Chemin(), mAttendu);
    EXPECT_EQ(Droits(mAttendu), kPrive);
}

TEST_F(DossierTemporairePriveTest, RefusesALinkOrAFileInItsPlace)
{
    TestSupport::DossierTemporaire ailleurs;
    // A symbolic link at the expected name, pointing to a real folder elsewhere, must still be
    // refused.
    ASSERT_TRUE(QFile::link(ailleurs.Chemin(), mAttendu));
    EXPECT_TRUE(DossierTemporairePrive::Chemin().isEmpty());
    QFile::remove(mAttendu);
    mExecution.Ecrire(u"quillmare"_s, "fichier");
    EXPECT_TRUE(DossierTemporairePrive::Chemin().isEmpty());
}

TEST_F(DossierTemporairePriveTest, ReplacedFolderIsAnsweredAsItIs)
{
    DossierTemporairePrive::Remplacer(u"/ailleurs"_s);
    EXPECT_EQ(DossierTemporairePrive::Chemin(), u"/ailleurs"_s);
    DossierTemporairePrive::Remplacer(std::nullopt);
    EXPECT_EQ(DossierTemporairePrive::Chemin(), mAttendu);
}

} // namespace
