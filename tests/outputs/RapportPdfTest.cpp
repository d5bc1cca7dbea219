#include "outputs/RapportPdf.h"

#include "OutilsRapport.h"
#include "support/DossierTemporaire.h"
#include "support/Remplacements.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QLocale>
#include <cerrno>
#include <gtest/gtest.h>
#include <system_error>

using namespace Qt::Literals::StringLiterals;
using namespace OutilsRapport;

namespace {

const QColor Noir(0x00, 0x00, 0x00);
const QColor Gris(0x5A, 0x5A, 0x5A);
const QColor GrisTrait(0xC8, 0xCC, 0xD2);

// A report with three columns (20 %, 30 %, 50 %) and n rows "r<i>".
std::unique_ptr<RapportPdf> RapportAvecLignes(int n)
{
    auto rapport = std::make_unique<RapportPdf>(u"Liste"_s, u"Sous-titre"_s);
    rapport->DefinirColonnes({u"A"_s, u"B"_s, u"C"_s}, {20, 30, 50});
    for (int i = 1; i <= n; ++i)
        rapport->AjouterLigne({u"r"_s + QString::number(i), u"b"_s, u"c"_s});
    return rapport;
}

// The texts of the page's footer (7-point grey texts at y = 814).
QStringList Pied(const PageRapport &page)
{
    QStringList pied;
    for (const auto &operation : Textes(page))
        if (qFuzzyCompare(operation.Debut.y(), 814.0) && qFuzzyCompare(operation.Taille, 7.0))
            pied.append(operation.Texte);
    return pied;
}

bool ContientTrait(const PageRapport &page, double y)
{
    for (const auto &trait : Traits(page))
        if (qFuzzyCompare(trait.Debut.y(), y) && qFuzzyCompare(trait.Fin.y(), y)
            && qFuzzyCompare(trait.Debut.x(), 48.0) && qFuzzyCompare(trait.Fin.x(), 547.0)
            && trait.Couleur == GrisTrait)
            return true;
    return false;
}

// The texts that a column of the given width prints for each text, for a one-column report.
QString CelluleImprimee(double largeurPourcent, const QString &texte)
{
    RapportPdf rapport(u"T"_s, QString());
    rapport.DefinirColonnes({}, {largeurPourcent});
    rapport.AjouterLigne({texte});
    const QStringList textes = TextesA(rapport.Pages().at(0), 96);
    return textes.isEmpty() ? QString() : textes.at(0);
}

} // namespace

// The report's widths are those of Helvetica, through Liberation Sans; another face (DejaVu Sans, Nimbus Sans) shows
// here.
TEST(RapportPdf, PoliceAuxLargeursHelvetica)
{
    ASSERT_TRUE(QFontDatabase::hasFamily(u"Liberation Sans"_s));

    // "14/01/2025" is 45.04 points wide at 9 points in Helvetica (45.00 once the advances are rounded to the
    // font engine's 1/64 point): a column that leaves 45.05 points keeps it whole, one that leaves 44.95 cuts it.
    const double large = (45.05 + 8) / 499 * 100;
    const double etroit = (44.95 + 8) / 499 * 100;
    EXPECT_EQ(CelluleImprimee(large, u"14/01/2025"_s), u"14/01/2025"_s);
    EXPECT_EQ(CelluleImprimee(etroit, u"14/01/2025"_s), u"14/01/20..."_s);
}

// Every text of the saved file is set in the font it was measured with, also when the first text of a page has
// the size and weight of the application's own font (no title: the subtitle and the cells come first).
TEST(RapportPdf, ToutLeDocumentEnLiberationSans)
{
    TestSupport::DossierTemporaire dossier;
    RapportPdf rapport(QString(), u"Sous-titre"_s);
    rapport.DefinirColonnes({}, {50, 50});
    for (int i = 0; i < 45; ++i)
        rapport.AjouterLigne({u"cellule"_s, u"b"_s});
    const QString fichier = dossier.Fichier(u"r.pdf"_s);
    ASSERT_TRUE(rapport.Enregistrer(fichier));
    const QStringList polices = PolicesPdf(fichier);
    ASSERT_FALSE(polices.isEmpty());
    for (const QString &police : polices)
        EXPECT_TRUE(police.startsWith(u"LiberationSans"_s)) << police.toStdString();
}

TEST(RapportPdf, BlocDeTitre)
{
    RapportPdf rapport(u"Liste des dossiers"_s, u"Cabinet Marbelot"_s);
    ASSERT_EQ(rapport.Pages().size(), 1);
    const PageRapport &page = rapport.Pages().at(0);
    const auto textes = Textes(page);
    ASSERT_EQ(textes.size(), 2);
    EXPECT_EQ(textes[0].Texte, u"Liste des dossiers"_s);
    EXPECT_EQ(textes[0].Debut, QPointF(48, 54));
    EXPECT_EQ(textes[0].Taille, 14);
    EXPECT_TRUE(textes[0].Gras);
    EXPECT_EQ(textes[0].Couleur, Noir);
    EXPECT_EQ(textes[1].Texte, u"Cabinet Marbelot"_s);
    EXPECT_EQ(textes[1].Debut, QPointF(48, 70));
    EXPECT_EQ(textes[1].Taille, 9);
    EXPECT_FALSE(textes[1].Gras);
    EXPECT_EQ(textes[1].Couleur, Gris);
    EXPECT_EQ(Traits(page).size(), 1);
    EXPECT_TRUE(ContientTrait(page, 80));

    RapportPdf sansSousTitre(u"Titre"_s, QString());
    EXPECT_TRUE(TextesA(sansSousTitre.Pages().at(0), 70).isEmpty());
    EXPECT_TRUE(ContientTrait(sansSousTitre.Pages().at(0), 80));
}

TEST(RapportPdf, LigneDesTitresDeColonnes)
{
    RapportPdf rapport(u"T"_s, QString());
    rapport.DefinirColonnes({u"Un"_s, u"Deux"_s, u"Trois"_s}, {10, 30, 60});
    rapport.AjouterLigne({u"a"_s, u"b"_s, u"c"_s});
    const PageRapport &page = rapport.Pages().at(0);

    const auto textes = Textes(page);
    ASSERT_EQ(textes.size(), 7);
    const double x[] = {48, 48 + 49.9, 48 + 49.9 + 149.7};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(textes[1 + i].Gras);
        EXPECT_DOUBLE_EQ(textes[1 + i].Debut.x(), x[i]);
        EXPECT_DOUBLE_EQ(textes[1 + i].Debut.y(), 96);
        EXPECT_FALSE(textes[4 + i].Gras);
        EXPECT_DOUBLE_EQ(textes[4 + i].Debut.x(), x[i]);
        EXPECT_DOUBLE_EQ(textes[4 + i].Debut.y(), 116);
    }
    EXPECT_TRUE(ContientTrait(page, 100));
}

// What the column-title row does to the position of what follows, seen through a separator (8 points above it).
TEST(RapportPdf, TitresDeColonnesSansLargeursOuSansTitres)
{
    RapportPdf sansLargeurs(u"T"_s, QString());
    sansLargeurs.DefinirColonnes({u"Un"_s, u"Deux"_s}, {});
    sansLargeurs.AjouterSeparateur();
    EXPECT_TRUE(TextesA(sansLargeurs.Pages().at(0), 96).isEmpty());
    EXPECT_TRUE(ContientTrait(sansLargeurs.Pages().at(0), 100));
    EXPECT_TRUE(ContientTrait(sansLargeurs.Pages().at(0), 108));

    RapportPdf sansTitres(u"T"_s, QString());
    sansTitres.DefinirColonnes({}, {50, 50});
    sansTitres.AjouterSeparateur();
    EXPECT_EQ(Traits(sansTitres.Pages().at(0)).size(), 2);
    EXPECT_TRUE(ContientTrait(sansTitres.Pages().at(0), 88));
}

TEST(RapportPdf, PaginationDesLignes)
{
    struct Cas
    {
        int lignes;
        QList<int> parPage;
    };
    const Cas cas[] = {{1, {1}}, {41, {41}}, {42, {41, 1}}, {82, {41, 41}}, {83, {41, 41, 1}}};
    for (const auto &c : cas) {
        SCOPED_TRACE(c.lignes);
        auto rapport = RapportAvecLignes(c.lignes);
        ASSERT_TRUE(rapport->Enregistrer(TestSupport::DossierTemporaire().Fichier(u"r.pdf"_s)));
        EXPECT_EQ(rapport->NombreDeLignes(), c.lignes);
        const auto &pages = rapport->Pages();
        ASSERT_EQ(pages.size(), c.parPage.size());
        int premiere = 1;
        for (int p = 0; p < pages.size(); ++p) {
            const QList<double> lignes = LignesDeCellules(pages[p]);
            ASSERT_EQ(lignes.size(), c.parPage[p]);
            EXPECT_EQ(lignes.first(), 116);
            EXPECT_EQ(lignes.last(), 116 + 16 * (c.parPage[p] - 1));
            EXPECT_EQ(TextesA(pages[p], 116).first(), u"r"_s + QString::number(premiere));
            premiere += c.parPage[p];
            // Every page repeats the title block and the column titles.
            EXPECT_EQ(TextesA(pages[p], 54), QStringList {u"Liste"_s});
            EXPECT_EQ(TextesA(pages[p], 96), (QStringList {u"A"_s, u"B"_s, u"C"_s}));
            const QStringList pied = Pied(pages[p]);
            ASSERT_EQ(pied.size(), 2);
            EXPECT_EQ(pied[1], u"Page "_s + QString::number(p + 1));
        }
    }
}

TEST(RapportPdf, PiedDePage)
{
    const TestSupport::VersionFixee version({3, 1, 4, 7});
    const TestSupport::HorlogeFixee horloge(QDateTime(QDate(2025, 1, 14), QTime(9, 5)));
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));

    auto rapport = RapportAvecLignes(42);
    const bool enregistre = rapport->Enregistrer(TestSupport::DossierTemporaire().Fichier(u"r.pdf"_s));

    QLocale::setDefault(QLocale::system());

    ASSERT_TRUE(enregistre);
    for (int p = 0; p < 2; ++p) {
        QList<OperationDessin> pied;
        for (const auto &operation : Textes(rapport->Pages()[p]))
            if (operation.Taille == 7)
                pied.append(operation);
        ASSERT_EQ(pied.size(), 2);
        EXPECT_EQ(pied[0].Texte, u"Quillmare 3.1.4  -  14/01/2025 09:05"_s);
        EXPECT_EQ(pied[0].Debut, QPointF(48, 814));
        EXPECT_EQ(pied[1].Texte, u"Page "_s + QString::number(p + 1));
        EXPECT_EQ(pied[1].Debut, QPointF(487, 814));
        for (const auto &texte : pied) {
            EXPECT_FALSE(texte.Gras);
            EXPECT_EQ(texte.Couleur, Gris);
        }
    }
}

TEST(RapportPdf, TotauxEtSautsDePage)
{
    // After 39 rows (next baseline 740) a first total stays on page 1 and a second opens page 2.
    auto rapport = RapportAvecLignes(39);
    rapport->AjouterTotal(u"Total"_s, u"1"_s);
    rapport->AjouterTotal(u"Total"_s, u"2"_s);
    ASSERT_EQ(rapport->Pages().size(), 2);
    const PageRapport &page1 = rapport->Pages()[0];
    const PageRapport &page2 = rapport->Pages()[1];
    EXPECT_TRUE(ContientTrait(page1, 732));
    ASSERT_EQ(TextesA(page1, 750), QStringList {u"Total : 1"_s});
    EXPECT_TRUE(ContientTrait(page2, 88));
    EXPECT_EQ(TextesA(page2, 106), QStringList {u"Total : 2"_s});
    EXPECT_TRUE(TextesA(page2, 96).isEmpty()) << "pas de titres de colonnes avant un total";
    for (const auto &texte : Textes(page1))
        if (texte.Texte.startsWith(u"Total"_s)) {
            EXPECT_TRUE(texte.Gras);
            EXPECT_EQ(texte.Taille, 9);
            EXPECT_EQ(texte.Debut.x(), 48);
        }
    // The next total lies 22 points lower.
    rapport->AjouterTotal(u"Total"_s, u"3"_s);
    EXPECT_EQ(TextesA(rapport->Pages()[1], 128), QStringList {u"Total : 3"_s});

    for (int lignes : {40, 41}) {
        SCOPED_TRACE(lignes);
        auto plein = RapportAvecLignes(lignes);
        plein->AjouterTotal(u"Total"_s, u"1"_s);
        ASSERT_EQ(plein->Pages().size(), 2);
        EXPECT_EQ(TextesA(plein->Pages()[1], 106), QStringList {u"Total : 1"_s});
        EXPECT_EQ(plein->NombreDeLignes(), lignes);
    }
}

TEST(RapportPdf, SeparateurEnBasDePage)
{
    // After 41 rows the next baseline is 772: a separator no longer fits and opens page 2, without column titles,
    // and the rows that follow on that page get none either.
    auto rapport = RapportAvecLignes(41);
    rapport->AjouterSeparateur();
    rapport->AjouterLigne({u"suite"_s});
    ASSERT_EQ(rapport->Pages().size(), 2);
    const PageRapport &page2 = rapport->Pages()[1];
    EXPECT_TRUE(ContientTrait(page2, 88));
    EXPECT_TRUE(TextesA(page2, 96).isEmpty());
    EXPECT_EQ(TextesA(page2, 102), QStringList {u"suite"_s});
    EXPECT_EQ(Traits(page2).size(), 2); // the rule under the title block and the separator

    // With 40 rows the separator still fits on page 1, halfway between two baselines.
    auto tient = RapportAvecLignes(40);
    tient->AjouterSeparateur();
    EXPECT_EQ(tient->Pages().size(), 1);
    EXPECT_TRUE(ContientTrait(tient->Pages()[0], 756 - 8));
}

TEST(RapportPdf, CellulesEnTropOuEnMoins)
{
    RapportPdf rapport(u"T"_s, QString());
    rapport.DefinirColonnes({u"A"_s, u"B"_s}, {50, 50});
    rapport.AjouterLigne({u"1"_s, u"2"_s, u"3"_s});
    rapport.AjouterLigne({u"seul"_s});
    rapport.AjouterLigne({});
    rapport.AjouterSeparateur();
    rapport.AjouterTotal(u"Total"_s, u"0"_s);
    const PageRapport &page = rapport.Pages().at(0);
    EXPECT_EQ(TextesA(page, 116), (QStringList {u"1"_s, u"2"_s}));
    EXPECT_EQ(TextesA(page, 132), QStringList {u"seul"_s});
    EXPECT_EQ(rapport.NombreDeLignes(), 3);
}

// Texts in columns of a given width (percent of 499 points; the text has the width less 8 points). The expected
// cuts follow Helvetica's widths at 9 points: "..." is 7.5 points, "abcdefg" 32 points, h 5 points.
TEST(RapportPdf, TexteCoupeASaColonne)
{
    struct Cas
    {
        double largeur;
        QString texte;
        QString imprime;
    };
    const Cas cas[] = {
        {20, u"Dupont"_s, u"Dupont"_s},
        {10, u"abcdefghijklmnop"_s, u"abcdefg..."_s},
        {10, u"abcdéfghijklmnop"_s, u"abcdéfg..."_s},
        {10, u"abcdefg"_s + QString(93, u'x'), u"abcdefg..."_s},
        {10, u"abcdefg"_s + QString(1 << 20, u'x'), u"abcdefg..."_s}, // 1 MiB: only its beginning is measured
        {10, QString(5000, u'l'), QString(17, u'l') + u"..."_s}, // 2 points each: 17 fill 41.9 with "..."
        {10, u"abcdefg"_s + QString(40, QChar(0x05D0)), u"abcdefg..."_s}, // Hebrew letters after the cut
        {9, u"14/01/2025"_s, u"14/01/..."_s},
        {2, u"E"_s, u"E..."_s},
        {2, u"Mon."_s, u"M..."_s},
        {2, u"W"_s, u"W..."_s},
        {2, u"😀😀"_s, u"😀..."_s},
        {1.6, u"Dupont"_s, QString()},
        {1, u"Dupont"_s, QString()},
        {0, u"Dupont"_s, QString()},
        {20, QString(), QString()},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.texte.left(40).toStdString() + " dans " + std::to_string(c.largeur) + " %");
        EXPECT_EQ(CelluleImprimee(c.largeur, c.texte), c.imprime);
    }

    // Column titles are cut the same way, in bold.
    RapportPdf rapport(u"T"_s, QString());
    rapport.DefinirColonnes({u"Date"_s, u"Mon."_s}, {98, 2});
    EXPECT_EQ(TextesA(rapport.Pages().at(0), 96), (QStringList {u"Date"_s, u"M..."_s}));
}

// Title, subtitle, totals and footer are drawn whole, however long.
TEST(RapportPdf, TextesHorsCellulesJamaisCoupes)
{
    const QString long_ = QString(300, u'x');
    RapportPdf rapport(long_, long_);
    rapport.DefinirColonnes({u"A"_s}, {100});
    rapport.AjouterTotal(long_, long_);
    EXPECT_EQ(TextesA(rapport.Pages().at(0), 54), QStringList {long_});
    EXPECT_EQ(TextesA(rapport.Pages().at(0), 70), QStringList {long_});
    EXPECT_EQ(TextesA(rapport.Pages().at(0), 126), QStringList {long_ + u" : "_s + long_});
}

TEST(RapportPdf, EnregistrerSansFichierPuisDeuxFois)
{
    TestSupport::DossierTemporaire dossier;
    auto rapport = RapportAvecLignes(42);
    const qsizetype avant = rapport->Pages().last().size();

    EXPECT_FALSE(rapport->Enregistrer(QString()));
    EXPECT_EQ(rapport->DerniereErreur(), u"Aucun fichier de destination indiqué."_s);
    EXPECT_EQ(rapport->Pages().last().size(), avant) << "aucun pied dessiné";

    const QString premier = dossier.Fichier(u"apercu.pdf"_s);
    const QString second = dossier.Fichier(u"choisi.pdf"_s);
    ASSERT_TRUE(rapport->Enregistrer(premier));
    EXPECT_TRUE(rapport->DerniereErreur().isEmpty());
    EXPECT_EQ(Pied(rapport->Pages().last()).size(), 2);
    ASSERT_TRUE(rapport->Enregistrer(second));
    EXPECT_EQ(Pied(rapport->Pages().last()).size(), 2) << "le pied final n'est dessiné qu'une fois";

    for (const QString &fichier : {premier, second}) {
        SCOPED_TRACE(fichier.toStdString());
        EXPECT_EQ(InfoPdf(fichier, u"Pages"_s), u"2"_s);
        EXPECT_TRUE(InfoPdf(fichier, u"Page size"_s).startsWith(u"595 x 842 pts"_s));
        EXPECT_EQ(InfoPdf(fichier, u"Title"_s), u"Liste"_s);
        const QStringList pages = TextePdf(fichier).split(u'\f', Qt::SkipEmptyParts);
        ASSERT_EQ(pages.size(), 2);
        for (int p = 0; p < 2; ++p) {
            EXPECT_TRUE(pages[p].contains(u"Liste"_s));
            EXPECT_TRUE(pages[p].contains(u"Sous-titre"_s));
            EXPECT_TRUE(
                pages[p].contains(u"Quillmare "_s + QString::number(VersionApplication::Courants().Majeur)));
            EXPECT_EQ(pages[p].count(u"Page "_s), 1);
            EXPECT_TRUE(pages[p].contains(u"Page "_s + QString::number(p + 1)));
        }
        EXPECT_TRUE(pages[0].contains(u"r41"_s));
        EXPECT_TRUE(pages[1].contains(u"r42"_s));
        EXPECT_FALSE(pages[1].contains(u"r41"_s));
    }
    EXPECT_EQ(TextePdf(premier), TextePdf(second));
}

TEST(RapportPdf, EchecDEnregistrementPuisReussite)
{
    TestSupport::DossierTemporaire dossier;
    auto rapport = RapportAvecLignes(3);
    EXPECT_FALSE(rapport->Enregistrer(dossier.Fichier(u"absent/r.pdf"_s)));
    const QString prefixe = u"L'enregistrement du document a échoué : "_s;
    EXPECT_TRUE(rapport->DerniereErreur().startsWith(prefixe));
    EXPECT_GT(rapport->DerniereErreur().size(), prefixe.size()) << "la raison du système suit";
    EXPECT_FALSE(rapport->Enregistrer(dossier.Chemin())) << "un dossier n'est pas un fichier";

    const QString fichier = dossier.Fichier(u"r.pdf"_s);
    ASSERT_TRUE(rapport->Enregistrer(fichier));
    EXPECT_TRUE(rapport->DerniereErreur().isEmpty());
    EXPECT_EQ(Pied(rapport->Pages().last()).size(), 2);
    EXPECT_TRUE(TextePdf(fichier).contains(u"Page 1"_s));
}

// A write that fails part-way (here, a file-size limit standing for a full disk) leaves the earlier file whole
// and no temporary file behind.
TEST(RapportPdf, EcritureInterrompueGardeLeFichierPrecedent)
{
    TestSupport::DossierTemporaire dossier;
    const QString fichier = dossier.Fichier(u"r.pdf"_s);
    auto rapport = RapportAvecLignes(100);
    ASSERT_TRUE(rapport->Enregistrer(fichier));
    QFile lu(fichier);
    ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
    const QByteArray precedent = lu.readAll();
    lu.close();
    ASSERT_GT(precedent.size(), 4096);

    bool enregistre = true;
    {
        TestSupport::LimiteTailleFichier limite(2048);
        ASSERT_TRUE(limite.Active());
        enregistre = rapport->Enregistrer(fichier);
    }

    EXPECT_FALSE(enregistre);
    EXPECT_EQ(rapport->DerniereErreur(),
        u"L'enregistrement du document a échoué : "_s
            + QString::fromStdString(std::generic_category().message(EFBIG)));
    ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
    EXPECT_EQ(lu.readAll(), precedent);
    EXPECT_EQ(QDir(dossier.Chemin()).entryList(QDir::Files), QStringList {u"r.pdf"_s});
}

// A write that is no longer wanted (the preview closed meanwhile) stops between two pages: nothing is written,
// not even a partial file, and an earlier file of that name stays as it was; the report still saves afterwards.
TEST(RapportPdf, EcritureAbandonneeNeLaisseRien)
{
    TestSupport::DossierTemporaire dossier;
    auto rapport = RapportAvecLignes(42);
    const QString fichier = dossier.Fichier(u"apercu.pdf"_s);
    std::atomic<bool> arret = true;
    EXPECT_FALSE(rapport->Enregistrer(fichier, &arret));
    EXPECT_EQ(
        rapport->DerniereErreur(), u"L'enregistrement du document a échoué : l'écriture a été abandonnée."_s);
    EXPECT_TRUE(QDir(dossier.Chemin()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    arret = false;
    ASSERT_TRUE(rapport->Enregistrer(fichier, &arret));
    const QByteArray ecrit = [&] {
        QFile f(fichier);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    arret = true;
    EXPECT_FALSE(rapport->Enregistrer(fichier, &arret));
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), ecrit);
    EXPECT_EQ(InfoPdf(fichier, u"Pages"_s), u"2"_s);
}
