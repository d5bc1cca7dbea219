#include "outputs/ExportFichiers.h"

#include "platform/EcritureAtomique.h"
#include "support/DossierTemporaire.h"
#include "support/Remplacements.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace ExportFichiers;

namespace {

class DossierExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDocuments = mTemp.Fichier(u"Documents"_s);
        QDir().mkpath(mDocuments);
        mDocumentsFixes = std::make_unique<TestSupport::DocumentsFixes>(mDocuments);
    }
    void TearDown() override { mDocumentsFixes.reset(); }

    QString Exporter(const QString &chemin) const
    {
        Parametre parametre;
        parametre.RepertoireExport = chemin;
        return DossierExport(&parametre);
    }

    TestSupport::DossierTemporaire mTemp;
    QString mDocuments;
    std::unique_ptr<TestSupport::DocumentsFixes> mDocumentsFixes;
};

} // namespace

TEST(ExportFichiers, NettoyerNomFichier)
{
    const std::pair<QString, QString> cas[] = {
        {u"Dupont/Fils: Paris"_s, u"Dupont Fils Paris"_s},
        {u"Dupont\tFils"_s, u"Dupont Fils"_s},
        {u"Dupont\r\nFils"_s, u"Dupont Fils"_s},
        {u"a\\b*c?d\"e<f>g|h"_s, u"a b c d e f g h"_s},
        {u"..."_s, u""_s},
        {u""_s, u""_s},
        {u"x . ."_s, u"x ."_s},
        {u"Dupont ."_s, u"Dupont"_s},
        {u"  Société   Générale  "_s, u"Société Générale"_s},
        {u"A\x01"
         u"B\x7F"_s,
            u"A B\x7F"_s},
        // Bidirectional controls would show the name in another order; a lone surrogate has no UTF-8 form.
        {u"facture\u202Efdp.exe"_s, u"facture fdp.exe"_s},
        {u"a\u202Ab\u202Cc\u2066d\u2069"_s, u"a b c d"_s},
        {u"a\u2028b\u2029c\u200Fd\u061Ce"_s, u"a b c d e"_s},
        {u"A"_s + QChar(0xD800) + u"B"_s + QChar(0xDC00), u"A B"_s},
        {u"A\U0001F600B"_s, u"A\U0001F600B"_s},
    };
    for (const auto &[entree, attendu] : cas)
        EXPECT_EQ(NettoyerNomFichier(entree), attendu) << entree.toStdString();
}

TEST(ExportFichiers, NomFichierExport)
{
    struct Cas
    {
        QString raison, reference, extension, attendu;
    };
    const Cas cas[] = {
        {u"SARL Dupont"_s, u"REF1"_s, u"xlsx"_s, u"quillmare SARL Dupont REF1.xlsx"_s},
        {u"SARL Dupont"_s, u"REF1"_s, u".pdf"_s, u"quillmare SARL Dupont REF1.pdf"_s},
        {u"SARL Dupont"_s, u"REF1"_s, u""_s, u"quillmare SARL Dupont REF1.xlsx"_s},
        {u"SARL Dupont"_s, u"REF1"_s, u"  "_s, u"quillmare SARL Dupont REF1.xlsx"_s},
        {u"SARL Dupont"_s, u"REF1"_s, u"..pdf"_s, u"quillmare SARL Dupont REF1..pdf"_s},
        {u""_s, u""_s, u"xlsx"_s, u"quillmare.xlsx"_s},
        {u""_s, u"REF1"_s, u"xlsx"_s, u"quillmare  REF1.xlsx"_s},
        {u"A/B"_s, u"2024:03"_s, u" XLSX "_s, u"quillmare A B 2024 03.XLSX"_s},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(NomFichierExport(c.raison, c.reference, c.extension), c.attendu) << c.attendu.toStdString();
}

// The name before the extension stops at exactly 120 characters, even on a space, and counts characters.
TEST(ExportFichiers, NomFichierExportCoupeA120Caracteres)
{
    // "quillmare " is 10 characters: the company name fills up to 119, then its space is the 120th.
    const QString raison = QString(109, u'é') + u" suite"_s;
    const QString nom = NomFichierExport(raison, u"REF"_s, u"xlsx"_s);
    EXPECT_EQ(nom, u"quillmare "_s + QString(109, u'é') + u" .xlsx"_s);

    const QString longue = NomFichierExport(QString(300, u'Z'), u"REF"_s, u"pdf"_s);
    EXPECT_EQ(longue.size(), 124);
    EXPECT_TRUE(longue.endsWith(u"ZZZ.pdf"_s));
}

// A name of characters of two, three or four bytes holds in 255 bytes of UTF-8 with its extension: whole when
// it fits exactly, cut on a character boundary past it, and the file can be created.
TEST(ExportFichiers, NomFichierExportTientEn255Octets)
{
    struct Cas
    {
        QString raison;
        QString attendu; // before ".xlsx"
    };
    const QString e2 = u"é"_s, e3 = u"€"_s, e4 = u"\U0001F600"_s;
    auto fois = [](const QString &texte, int n) { return texte.repeated(n); };
    const Cas cas[] = {
        // 10 + 110 × 2 = 230 bytes: the 120-character cut alone.
        {fois(e2, 115), u"quillmare "_s + fois(e2, 110)},
        // 10 + 80 × 3 = 250 bytes, 255 with ".xlsx": at the limit, kept whole; one more is cut.
        {fois(e3, 80), u"quillmare "_s + fois(e3, 80)},
        {fois(e3, 81), u"quillmare "_s + fois(e3, 80)},
        {fois(e3, 200), u"quillmare "_s + fois(e3, 80)},
        // 10 + 60 × 4 = 250 bytes: at the limit; past it, never half a pair.
        {fois(e4, 60), u"quillmare "_s + fois(e4, 60)},
        {fois(e4, 61), u"quillmare "_s + fois(e4, 60)},
        {u"a"_s + fois(e4, 100), u"quillmare a"_s + fois(e4, 59)},
    };
    TestSupport::DossierTemporaire dossier;
    for (const Cas &c : cas) {
        const QString nom = NomFichierExport(c.raison, QString(), u"xlsx"_s);
        EXPECT_EQ(nom, c.attendu + u".xlsx"_s);
        EXPECT_LE(nom.toUtf8().size(), 255);
        QString raison;
        EXPECT_TRUE(EcritureAtomique::EcrireFichier(dossier.Fichier(nom), "x", raison))
            << raison.toStdString();
        QFile::remove(dossier.Fichier(nom));
    }
}

TEST_F(DossierExportTest, SansCheminConfigureLesDocuments)
{
    EXPECT_EQ(DossierExport(nullptr), mDocuments);
    EXPECT_EQ(Exporter(u""_s), mDocuments);
    EXPECT_EQ(Exporter(u"   "_s), mDocuments);
}

TEST_F(DossierExportTest, CheminConfigureCreeAvecSesParents)
{
    const QString cible = mTemp.Fichier(u"Exports/Banque"_s);
    EXPECT_EQ(Exporter(u"  "_s + cible + u"  "_s), cible);
    EXPECT_TRUE(QFileInfo(cible).isDir());

    // An existing folder is taken as it is.
    EXPECT_EQ(Exporter(cible), cible);
}

TEST_F(DossierExportTest, CheminInutilisableRetombeSurLesDocuments)
{
    const QString fichier = mTemp.Ecrire(u"pas-un-dossier.txt"_s, "x");
    EXPECT_EQ(Exporter(fichier), mDocuments);
    // The parent is a regular file: the folder cannot be created, whoever runs the test.
    EXPECT_EQ(Exporter(fichier + u"/Exports"_s), mDocuments);
    EXPECT_FALSE(QFileInfo::exists(fichier + u"/Exports"_s));
    // A relative path would depend on the folder the program was started from.
    EXPECT_EQ(Exporter(u"Exports relatifs"_s), mDocuments);
    EXPECT_FALSE(QFileInfo::exists(u"Exports relatifs"_s));
}

TEST_F(DossierExportTest, DocumentsAbsentsOuInconnus)
{
    const QString documents = mTemp.Fichier(u"Nouveaux/Documents"_s);
    // One provider at a time: the one in place is put back before the next is installed.
    mDocumentsFixes.reset();
    mDocumentsFixes = std::make_unique<TestSupport::DocumentsFixes>(documents);
    EXPECT_EQ(DossierExport(nullptr), documents);
    EXPECT_TRUE(QFileInfo(documents).isDir());

    mDocumentsFixes.reset();
    mDocumentsFixes = std::make_unique<TestSupport::DocumentsFixes>(QString());
    EXPECT_EQ(DossierExport(nullptr), QString());
    EXPECT_EQ(FichierExport(nullptr, u"SARL Dupont"_s, u"REF1"_s, u"xlsx"_s), QString());
}

TEST_F(DossierExportTest, FichierExportDansLeDossier)
{
    const QString cible = mTemp.Fichier(u"Exports"_s);
    Parametre parametre;
    parametre.RepertoireExport = cible;
    const QString fichier = FichierExport(&parametre, u"SARL Dupont"_s, u"REF1"_s, u"xlsx"_s);
    EXPECT_EQ(fichier, cible + u"/quillmare SARL Dupont REF1.xlsx"_s);
    EXPECT_FALSE(QFileInfo::exists(fichier));
}
