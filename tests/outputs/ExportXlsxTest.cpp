/*
 * Tests for the xlsx export, at three levels: the fixed XML parts and their exact sizes, the sheet
 * XML and its cell builders (amounts, column letters, escaping), and the full write with
 * EcrireXlsx. The write tests use a fixture that fixes the clock and gives a temporary folder.
 * They check the file that is produced, and read it back through openpyxl when a Python
 * interpreter has it. They also check the message left in DerniereErreurXlsx after each call,
 * since that message is cleared by the next success.
 */
#include "outputs/ExportXlsx.h"

#include "outputs/ExportEcritures.h"
#include "outputs/ExportFichiers.h"
#include "support/DossierTemporaire.h"
#include "support/Remplacements.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cerrno>
#include <gtest/gtest.h>
#include <limits>
#include <system_error>

using namespace Qt::Literals::StringLiterals;
using namespace ExportXlsx;

namespace {

// 55 bytes, as PartiesFixes checks; every fixed part and every sheet must begin with it.
const QByteArray kDeclaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
const QByteArray kDebutFeuille = kDeclaration
    + R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";

// Fills every field that the sheet writes, so a test only chooses what it varies: piece, label and
// the two amounts in cents.
LigneEcriture Ligne(const QString &piece, const QString &libelle, qint64 debitCts, qint64 creditCts)
{
    LigneEcriture ligne;
    ligne.DateEcriture = u"2024-03-05"_s;
    ligne.CodeJournal = u"BQ"_s;
    ligne.Compte = u"401000"_s;
    ligne.Piece = piece;
    ligne.Libelle = libelle;
    ligne.DebitCts = debitCts;
    ligne.CreditCts = creditCts;
    return ligne;
}

// A Python interpreter that has openpyxl: the system's one first (the Debian package installs it there), then the
// one found on PATH. Empty when neither has it.
QString PythonAvecOpenpyxl()
{
    // The absolute path is tried first. waitForStarted fails when the program cannot be found, and
    // the loop then moves to the next candidate.
    for (const QString &candidat : {u"/usr/bin/python3"_s, u"python3"_s}) {
        QProcess essai;
        essai.start(candidat, {u"-c"_s, u"import openpyxl"_s});
        if (essai.waitForStarted() && essai.waitForFinished() && essai.exitStatus() == QProcess::NormalExit
            && essai.exitCode() == 0)
            return candidat;
    }
    return {};
}

} // namespace

TEST(ExportXlsx, PartiesFixes)
{
    // The parts are fixed texts, so their byte sizes pin them down: any change to one of them,
    // even a single byte, fails here.
    EXPECT_EQ(kDeclaration.size(), 55);
    const std::pair<QByteArray, qsizetype> parties[] = {
        {XmlTypesContenu(), 557},
        {XmlRelationsRacine(), 295},
        {XmlClasseur(), 286},
        {XmlRelationsClasseur(), 296},
    };
    for (const auto &[xml, taille] : parties) {
        EXPECT_EQ(xml.size(), taille) << xml.toStdString();
        EXPECT_TRUE(xml.startsWith(kDeclaration));
    }
    EXPECT_TRUE(
        XmlClasseur().contains(R"(<sheets><sheet name="Ecritures" sheetId="1" r:id="rId1"/></sheets>)"));
}

TEST(ExportXlsx, FeuilleSansLigne)
{
    // Titles go in row 1 as inline strings, in columns A, B and so on. The accented title is
    // expected as raw UTF-8 bytes in the output.
    EXPECT_EQ(XmlFeuille({u"Date"_s, u"Pièce"_s}, {}),
        kDebutFeuille
            + R"(<row r="1"><c r="A1" t="inlineStr"><is><t xml:space="preserve">Date</t></is></c>)"
              R"(<c r="B1" t="inlineStr"><is><t xml:space="preserve">Pi)"
              "\xC3\xA8"
              R"(ce</t></is></c></row>)"
              R"(</sheetData></worksheet>)");
    // With neither titles nor rows, row 1 is still written, empty.
    EXPECT_EQ(XmlFeuille({}, {}), kDebutFeuille + R"(<row r="1"></row></sheetData></worksheet>)");
}

TEST(ExportXlsx, FeuilleDUneLigne)
{
    // No piece: no D cell; both amounts are number cells, the empty side as 0.00.
    EXPECT_EQ(XmlFeuille({}, {Ligne(u""_s, u"Loyer"_s, 0, 123456)}),
        kDebutFeuille
            + R"(<row r="1"></row><row r="2">)"
              R"(<c r="A2" t="inlineStr"><is><t xml:space="preserve">05/03/2024</t></is></c>)"
              R"(<c r="B2" t="inlineStr"><is><t xml:space="preserve">BQ</t></is></c>)"
              R"(<c r="C2" t="inlineStr"><is><t xml:space="preserve">401000</t></is></c>)"
              R"(<c r="E2" t="inlineStr"><is><t xml:space="preserve">Loyer</t></is></c>)"
              R"(<c r="F2"><v>0.00</v></c><c r="G2"><v>1234.56</v></c>)"
              R"(<c r="H2" t="inlineStr"><is><t xml:space="preserve">E</t></is></c>)"
              R"(</row></sheetData></worksheet>)");
}

// Cents are written as a decimal with two places and no rounding. For example, 123456 gives
// 1234.56, and -5 gives -0.05, so the sign is kept when the whole part is zero. The qint64 limits
// show that the minimum is written without overflow when it is negated.
TEST(ExportXlsx, Montants)
{
    const std::pair<qint64, QByteArray> cas[] = {
        {123456, "1234.56"},
        {5, "0.05"},
        {0, "0.00"},
        {-250, "-2.50"},
        {-5, "-0.05"},
        {std::numeric_limits<qint64>::min(), "-92233720368547758.08"},
        {std::numeric_limits<qint64>::max(), "92233720368547758.07"},
    };
    for (const auto &[cts, texte] : cas)
        EXPECT_EQ(CelluleMontant(u"F2"_s, cts), R"(<c r="F2"><v>)" + texte + "</v></c>") << cts;
}

// The index starts at zero and counts like spreadsheet columns. 25 is Z and 26 is AA. 701 = 26 +
// 26×26 − 1 is the last two-letter column, ZZ, so 702 starts the three-letter ones.
TEST(ExportXlsx, LettreColonne)
{
    const std::pair<qsizetype, QString> cas[] = {
        {0, u"A"_s},
        {7, u"H"_s},
        {25, u"Z"_s},
        {26, u"AA"_s},
        {27, u"AB"_s},
        {701, u"ZZ"_s},
        {702, u"AAA"_s},
    };
    for (const auto &[index, lettres] : cas)
        EXPECT_EQ(LettreColonne(index), lettres) << index;
}

// The five XML special characters are always escaped, even when they already form an entity. Tab,
// newline and carriage return are kept. Other characters below 0x20 are dropped, but 0x7F is kept.
// A lone surrogate becomes U+FFFD. Accented letters pass through unchanged.
TEST(ExportXlsx, EchapperXml)
{
    const std::pair<QString, QString> cas[] = {
        {u"a & b < c > d"_s, u"a &amp; b &lt; c &gt; d"_s},
        {u"&amp;"_s, u"&amp;amp;"_s},
        {u"\"l'an\""_s, u"&quot;l&apos;an&quot;"_s},
        {u"a\tb\nc\rd"_s, u"a\tb\nc\rd"_s},
        {u"a\x01"
         u"b\x1F"
         u"c\x7F"_s,
            u"abc\x7F"_s},
        {u"Écriture"_s, u"Écriture"_s},
        {u"x"_s + QChar(0xD800) + u"y"_s, u"x\uFFFDy"_s},
    };
    for (const auto &[entree, attendu] : cas)
        EXPECT_EQ(EchapperXml(entree), attendu) << entree.toStdString();
}

TEST(ExportXlsx, CellulesTexte)
{
    // An empty text gives no cell at all. Only spaces still give a cell, with xml:space="preserve"
    // keeping them.
    EXPECT_EQ(CelluleTexte(u"D2"_s, u""_s), QByteArray());
    EXPECT_EQ(CelluleTexte(u"D2"_s, u"   "_s),
        R"(<c r="D2" t="inlineStr"><is><t xml:space="preserve">   </t></is></c>)");
    // The emptiness test comes before the escaping: dropped characters still leave a cell.
    EXPECT_EQ(CelluleTexte(u"D2"_s, u"\x01\x02"_s),
        R"(<c r="D2" t="inlineStr"><is><t xml:space="preserve"></t></is></c>)");
    EXPECT_EQ(CelluleTexte(u"E3"_s, u"<b>"_s),
        R"(<c r="E3" t="inlineStr"><is><t xml:space="preserve">&lt;b&gt;</t></is></c>)");
}

class EcrireXlsxTest : public ::testing::Test
{
protected:
    // The clock is fixed for the whole test, so each write happens at a known moment.
    TestSupport::HorlogeFixee mHorloge {QDateTime(QDate(2024, 3, 5), QTime(14, 37, 59))};
    TestSupport::DossierTemporaire mTemp;
};

// The workbook read back by openpyxl: sheet, titles, texts with their special characters, numbers as numbers.
TEST_F(EcrireXlsxTest, RelueParOpenpyxl)
{
    const QString chemin = mTemp.Fichier(u"export.xlsx"_s);
    const QList<LigneEcriture> lignes {
        Ligne(u"CHQ 1"_s, u"Dupont & Fils <Paris> \"l'été\""_s, 123456, 0),
        Ligne(u""_s, u"Frais\tbancaires"_s, 0, 5),
    };
    // The workbook is written and checked before the interpreter lookup, so the write is still
    // tested where openpyxl is missing.
    ASSERT_TRUE(EcrireXlsx(chemin, ExportEcritures::EntetesColonnes(), lignes));
    EXPECT_EQ(DerniereErreurXlsx(), QString());

    const QString interpreteur = PythonAvecOpenpyxl();
    if (interpreteur.isEmpty())
        GTEST_SKIP() << "python3 avec openpyxl absent";
    QProcess python;
    // The script checks the zip's integrity, then prints the member list, the sheet names, and
    // each row as pairs of value type and value. The test compares those lines one by one.
    python.start(interpreteur,
        {u"-c"_s, uR"(
import sys, zipfile, openpyxl
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
print(z.namelist())
wb = openpyxl.load_workbook(sys.argv[1])
print(wb.sheetnames)
for row in wb['Ecritures'].iter_rows():
    print([(type(c.value).__name__, c.value) for c in row])
)"_s,
            chemin});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList sortie = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n');
    ASSERT_GE(sortie.size(), 5);
    EXPECT_EQ(sortie.at(0),
        u"['[Content_Types].xml', '_rels/.rels', 'xl/workbook.xml', "
        "'xl/_rels/workbook.xml.rels', 'xl/worksheets/sheet1.xml']"_s);
    EXPECT_EQ(sortie.at(1), u"['Ecritures']"_s);
    EXPECT_EQ(sortie.at(2),
        u"[('str', 'Date'), ('str', 'Journal'), ('str', 'Compte'), ('str', 'Pièce'), "
        "('str', 'Écriture'), ('str', 'Débit'), ('str', 'Crédit'), ('str', 'Monnaie')]"_s);
    EXPECT_EQ(sortie.at(3),
        u"[('str', '05/03/2024'), ('str', 'BQ'), ('str', '401000'), ('str', 'CHQ 1'), "
        "('str', 'Dupont & Fils <Paris> \"l\\'été\"'), ('float', 1234.56), ('float', 0.0), "
        "('str', 'E')]"_s);
    // The second row has no piece, so its D cell is missing and openpyxl reads None. The tab in
    // the label survives the round trip.
    EXPECT_EQ(sortie.at(4),
        u"[('str', '05/03/2024'), ('str', 'BQ'), ('str', '401000'), ('NoneType', None), "
        "('str', 'Frais\\tbancaires'), ('float', 0.0), ('float', 0.05), ('str', 'E')]"_s);
}

// A link planted under the export's made-up name is replaced by the workbook; the file it named is untouched.
TEST_F(EcrireXlsxTest, LienPlanteSousLeNomDeLExport)
{
    const QString autre = mTemp.Ecrire(u"autre.txt"_s, "précieux");
    const QString chemin
        = mTemp.Fichier(ExportFichiers::NomFichierExport(u"SARL Dupont"_s, u"REF1"_s, u"xlsx"_s));
    // The export path is a symbolic link to another file before the write.
    ASSERT_TRUE(QFile::link(autre, chemin));
    ASSERT_TRUE(EcrireXlsx(chemin, ExportEcritures::EntetesColonnes(), {Ligne(u"1"_s, u"A"_s, 1, 0)}))
        << DerniereErreurXlsx().toStdString();
    // The link itself is replaced by a real file that starts with the zip signature; it is not
    // written through. The linked file keeps its content.
    EXPECT_FALSE(QFileInfo(chemin).isSymLink());
    QFile classeur(chemin);
    ASSERT_TRUE(classeur.open(QIODevice::ReadOnly));
    EXPECT_TRUE(classeur.read(4) == QByteArray("PK\x03\x04", 4));
    QFile lien(autre);
    ASSERT_TRUE(lien.open(QIODevice::ReadOnly));
    EXPECT_EQ(lien.readAll(), "précieux");
}

TEST_F(EcrireXlsxTest, SansDestination)
{
    EXPECT_FALSE(EcrireXlsx(QString(), ExportEcritures::EntetesColonnes(), {}));
    EXPECT_EQ(DerniereErreurXlsx(), u"Aucun fichier de destination indiqué."_s);
}

// A folder that cannot receive the file: the archive's message, no file, and the error cleared by the next success.
TEST_F(EcrireXlsxTest, DossierImpossibleAEcrire)
{
    // The parent path is a regular file, so no file can be created under it.
    const QString parent = mTemp.Ecrire(u"fichier"_s, "x");
    const QString chemin = parent + u"/export.xlsx"_s;
    EXPECT_FALSE(EcrireXlsx(chemin, ExportEcritures::EntetesColonnes(), {Ligne(u"1"_s, u"A"_s, 1, 0)}));
    EXPECT_TRUE(DerniereErreurXlsx().startsWith(u"Écriture de l'archive impossible : "_s))
        << DerniereErreurXlsx().toStdString();
    EXPECT_FALSE(QFileInfo::exists(chemin));
    // The listing includes hidden files, so a temporary file left behind would show up here.
    EXPECT_EQ(QDir(mTemp.Chemin()).entryList(QDir::Files | QDir::Hidden), QStringList {u"fichier"_s});

    // A later successful write empties the error message left by the failure.
    EXPECT_TRUE(EcrireXlsx(mTemp.Fichier(u"ok.xlsx"_s), ExportEcritures::EntetesColonnes(), {}));
    EXPECT_EQ(DerniereErreurXlsx(), QString());
}

// A disk that fills up during the export (a file-size limit stands for it): the French text, then the system's
// reason; the earlier export stays whole.
TEST_F(EcrireXlsxTest, DisquePleinDonneLaRaisonDuSysteme)
{
    // An earlier export of that name exists, and it must survive the failed write.
    const QString chemin = mTemp.Ecrire(u"export.xlsx"_s, "ancien");
    QList<LigneEcriture> lignes;
    // 200 long rows make the archive larger than the 2048-byte limit set below.
    for (int i = 0; i < 200; ++i)
        lignes.append(Ligne(QString::number(i), u"Libellé assez long pour remplir la feuille"_s, 100 + i, 0));
    bool ecrit = true;
    {
        // The limit only holds inside this block, so the checks below read the file without it.
        TestSupport::LimiteTailleFichier limite(2048);
        ASSERT_TRUE(limite.Active());
        ecrit = EcrireXlsx(chemin, ExportEcritures::EntetesColonnes(), lignes);
    }
    EXPECT_FALSE(ecrit);
    // The file-size limit makes the system report EFBIG, and its message follows the French
    // prefix.
    EXPECT_EQ(DerniereErreurXlsx(),
        u"Écriture de l'archive impossible : "_s
            + QString::fromStdString(std::generic_category().message(EFBIG)));
    QFile lu(chemin);
    ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
    EXPECT_EQ(lu.readAll(), "ancien");
    // Only the earlier export remains: no temporary file is left in the folder.
    EXPECT_EQ(QDir(mTemp.Chemin()).entryList(QDir::Files | QDir::Hidden), QStringList {u"export.xlsx"_s});
}
