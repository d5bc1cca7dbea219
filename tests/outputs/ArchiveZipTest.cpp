#include "outputs/ArchiveZip.h"

#include "support/DossierTemporaire.h"
#include "support/Remplacements.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cerrno>
#include <gtest/gtest.h>
#include <optional>
#include <system_error>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray Lire(const QString &chemin)
{
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// Python's own zipfile reads the archive as z and checks every entry's CRC, then runs `suite`; answers what it
// printed, or nothing where python3 is not installed. A script that fails fails the test.
std::optional<QByteArray> LuParZipfile(const QString &chemin, const QString &suite)
{
    QProcess python;
    python.start(u"python3"_s,
        {u"-c"_s,
            u"import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is None\n"_s + suite,
            chemin});
    if (!python.waitForStarted())
        return std::nullopt;
    EXPECT_TRUE(python.waitForFinished());
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return python.readAllStandardOutput();
}

class ArchiveZipTest : public ::testing::Test
{
protected:
    // 5 March 2024 at 14:37:59: DOS time 29,885 (0x74BD), DOS date 22,629 (0x5865).
    TestSupport::HorlogeFixee mHorloge {QDateTime(QDate(2024, 3, 5), QTime(14, 37, 59))};
    TestSupport::DossierTemporaire mTemp;
};

} // namespace

TEST_F(ArchiveZipTest, DeuxEntreesOctetPourOctet)
{
    ArchiveZip archive;
    archive.Ajouter(u"a"_s, u"abc"_s);
    archive.Ajouter(u"vide"_s, u""_s);
    const QString chemin = mTemp.Fichier(u"deux.zip"_s);
    ASSERT_TRUE(archive.Ecrire(chemin)) << archive.DerniereErreur().toStdString();
    EXPECT_EQ(archive.DerniereErreur(), QString());

    const QByteArray attendu =
        // Local header of "a" at 0: CRC-32 of "abc" is 0x352441C2, sizes 3.
        Hex("504b0304 1400 0000 0000 bd74 6558 c2412435 03000000 03000000 0100 0000") + "a"
        + "abc"
        // Local header of "vide" at 34: an empty content has CRC 0 and sizes 0.
        + Hex("504b0304 1400 0000 0000 bd74 6558 00000000 00000000 00000000 0400 0000")
        + "vide"
        // Central directory at 68.
        + Hex("504b0102 1400 1400 0000 0000 bd74 6558 c2412435 03000000 03000000 0100 0000 0000 0000 0000"
              "00000000 00000000")
        + "a"
        + Hex("504b0102 1400 1400 0000 0000 bd74 6558 00000000 00000000 00000000 0400 0000 0000 0000 0000"
              "00000000 22000000")
        + "vide"
        // End record: 2 entries, directory of 97 bytes at 68.
        + Hex("504b0506 0000 0000 0200 0200 61000000 44000000 0000");
    EXPECT_EQ(Lire(chemin).toHex(' '), attendu.toHex(' '));
}

TEST_F(ArchiveZipTest, UneEntreeFait103Octets)
{
    ArchiveZip archive;
    archive.Ajouter(u"a"_s, u"abc"_s);
    const QString chemin = mTemp.Fichier(u"un.zip"_s);
    ASSERT_TRUE(archive.Ecrire(chemin));
    const QByteArray octets = Lire(chemin);
    ASSERT_EQ(octets.size(), 103);
    EXPECT_EQ(octets.mid(34, 4), Hex("504b0102"));
    EXPECT_EQ(octets.mid(81, 4), Hex("504b0506"));
    EXPECT_EQ(octets.mid(93, 8), Hex("2f000000 22000000"));
}

TEST(ArchiveZipHeure, HeureEtDateDos)
{
    EXPECT_EQ(ArchiveZip::HeureDos(QDateTime(QDate(2024, 3, 5), QTime(14, 37, 59))), 29885);
    EXPECT_EQ(ArchiveZip::HeureDos(QDateTime(QDate(2024, 3, 5), QTime(0, 0, 1))), 0);
    EXPECT_EQ(
        ArchiveZip::HeureDos(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 58))), 23 * 2048 + 59 * 32 + 29);
    EXPECT_EQ(ArchiveZip::DateDos(QDateTime(QDate(2024, 3, 5), QTime(12, 0))), 22629);
    EXPECT_EQ(ArchiveZip::DateDos(QDateTime(QDate(1975, 6, 1), QTime(12, 0))), 0 * 512 + 6 * 32 + 1);
    EXPECT_EQ(ArchiveZip::DateDos(QDateTime(QDate(2200, 12, 31), QTime(12, 0))), 127 * 512 + 12 * 32 + 31);
}

// An independent reader checks the CRC and the sizes of UTF-8 content, and sees a name added twice as two entries.
TEST_F(ArchiveZipTest, RelueParZipfile)
{
    ArchiveZip archive;
    archive.Ajouter(u"texte.xml"_s, u"Pièce, Écriture, Débit ÿ € \U0001F600"_s);
    archive.Ajouter(u"double"_s, u"premier"_s);
    archive.Ajouter(u"double"_s, u"second"_s);
    const QString chemin = mTemp.Fichier(u"relue.zip"_s);
    ASSERT_TRUE(archive.Ecrire(chemin));

    const std::optional<QByteArray> lu = LuParZipfile(chemin, uR"(
for i in z.infolist():
    d = z.read(i)
    print(i.filename, i.compress_type, i.file_size, i.date_time, d.decode('utf-8'))
)"_s);
    if (!lu)
        GTEST_SKIP() << "python3 absent";
    EXPECT_EQ(QString::fromUtf8(*lu),
        u"texte.xml 0 37 (2024, 3, 5, 14, 37, 58) Pièce, Écriture, Débit ÿ € \U0001F600\n"
        "double 0 7 (2024, 3, 5, 14, 37, 58) premier\n"
        "double 0 6 (2024, 3, 5, 14, 37, 58) second\n"_s);
}

// Checksums of every length around the eight-byte steps, checked by zipfile against its own CRC-32.
TEST_F(ArchiveZipTest, EmpreintesDeToutesLongueurs)
{
    ArchiveZip archive;
    const QString source = u"The quick brown fox jumps over the lazy dog ÀÉÎÕÜ"_s;
    for (qsizetype n = 0; n <= source.size(); ++n)
        archive.Ajouter(u"l"_s + QString::number(n), source.left(n));
    const QString chemin = mTemp.Fichier(u"longueurs.zip"_s);
    ASSERT_TRUE(archive.Ecrire(chemin));

    const std::optional<QByteArray> lu
        = LuParZipfile(chemin, u"print(len(z.infolist()), hex(z.getinfo('l43').CRC))\n"_s);
    if (!lu)
        GTEST_SKIP() << "python3 absent";
    EXPECT_EQ(*lu, "50 0x414fa339\n");
}

TEST_F(ArchiveZipTest, RemplaceLeFichierExistantSansAjouter)
{
    const QString chemin = mTemp.Ecrire(u"ancien.zip"_s, QByteArray(500, 'x'));
    ArchiveZip archive;
    archive.Ajouter(u"a"_s, u"abc"_s);
    ASSERT_TRUE(archive.Ecrire(chemin));
    EXPECT_EQ(QFileInfo(chemin).size(), 103);
    // A second write gives the same archive again.
    ASSERT_TRUE(archive.Ecrire(chemin));
    EXPECT_EQ(QFileInfo(chemin).size(), 103);
    EXPECT_EQ(QDir(mTemp.Chemin()).entryList(QDir::Files), QStringList {u"ancien.zip"_s});
}

TEST_F(ArchiveZipTest, SansDestinationNiEntree)
{
    ArchiveZip vide;
    EXPECT_FALSE(vide.Ecrire(mTemp.Fichier(u"vide.zip"_s)));
    EXPECT_EQ(vide.DerniereErreur(), u"L'archive ne contient aucune entrée."_s);
    EXPECT_FALSE(QFileInfo::exists(mTemp.Fichier(u"vide.zip"_s)));

    ArchiveZip archive;
    archive.Ajouter(u"a"_s, u"abc"_s);
    EXPECT_FALSE(archive.Ecrire(QString()));
    EXPECT_EQ(archive.DerniereErreur(), u"Aucun fichier de destination indiqué."_s);
    EXPECT_TRUE(archive.Ecrire(mTemp.Fichier(u"a.zip"_s)));
    EXPECT_EQ(archive.DerniereErreur(), QString());
}

// The entry count is a 16-bit field: one entry more is refused rather than written with a wrong count.
TEST_F(ArchiveZipTest, TropDEntreesRefusees)
{
    ArchiveZip archive;
    for (int i = 0; i <= 65535; ++i)
        archive.Ajouter(u"e"_s, QString());
    const QString chemin = mTemp.Fichier(u"trop.zip"_s);
    EXPECT_FALSE(archive.Ecrire(chemin));
    EXPECT_EQ(archive.DerniereErreur(),
        u"Construction de l'archive impossible : l'archive dépasse 65 535 entrées."_s);
    EXPECT_FALSE(QFileInfo::exists(chemin));
}

TEST_F(ArchiveZipTest, DossierImpossibleAEcrire)
{
    // The parent is a regular file, so the folder cannot receive a file even for root.
    const QString parent = mTemp.Ecrire(u"fichier"_s, "x");
    const QString chemin = parent + u"/archive.zip"_s;
    ArchiveZip archive;
    archive.Ajouter(u"a"_s, u"abc"_s);
    EXPECT_FALSE(archive.Ecrire(chemin));
    EXPECT_TRUE(archive.DerniereErreur().startsWith(u"Écriture de l'archive impossible : "_s))
        << archive.DerniereErreur().toStdString();
    EXPECT_GT(archive.DerniereErreur().size(), QString(u"Écriture de l'archive impossible : "_s).size());
    EXPECT_FALSE(QFileInfo::exists(chemin));
}

// A write that fails half-way (here: the file size limit of the process, standing for a full disk) leaves the
// earlier file as it was and no temporary file behind, and says why in the system's words.
TEST_F(ArchiveZipTest, EcritureInterrompueGardeLAncienFichier)
{
    const QString chemin = mTemp.Ecrire(u"classeur.zip"_s, "ancien contenu");
    ArchiveZip archive;
    archive.Ajouter(u"gros"_s, QString(200000, u'z'));

    bool ecrit = true;
    {
        TestSupport::LimiteTailleFichier limite(4096);
        ASSERT_TRUE(limite.Active());
        ecrit = archive.Ecrire(chemin);
    }

    EXPECT_FALSE(ecrit);
    EXPECT_EQ(archive.DerniereErreur(),
        u"Écriture de l'archive impossible : "_s
            + QString::fromStdString(std::generic_category().message(EFBIG)));
    EXPECT_EQ(Lire(chemin), "ancien contenu");
    EXPECT_EQ(QDir(mTemp.Chemin()).entryList(QDir::Files | QDir::Hidden), QStringList {u"classeur.zip"_s});
}
