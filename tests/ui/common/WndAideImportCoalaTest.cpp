/*
 * Exercises the Coala import help window through a fixture that sets up a fake window environment
 * and private folders, then opens windows prepared with entry lines. Each test drives the window
 * by its buttons, keys, paint routine or close paths. It then checks what came out: the clipboard,
 * the environment's recorded dialog messages and log lines, the operations recorded by a fake
 * painting surface, and the URLs handed to the desktop opener. Tests that change the help picture
 * must call OublierImageAide before placing a new one, or the window may paint the previous
 * picture.
 */
#include "ui/common/fenetres/WndAideImportCoala.h"

#include "DossiersPrives.h"
#include "SurfaceFactice.h"
#include "outputs/ExportEcritures.h"
#include "platform/DossierExecutable.h"
#include "platform/OuvreurSysteme.h"
#include "support/DossierTemporaire.h"
#include "support/EnvironnementFenetres.h"
#include "ui/common/apparence/Theme.h"
#include "ui/common/attente/TacheFond.h"
#include "ui/common/fenetres/DossierTemporairePrive.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using TestSupport::SurfaceFactice;
using Valeurs = std::vector<double>;

namespace {

// Builds n lines that differ only in their label suffix and debit. For n = 3 the labels run from
// VIR SEPA 0 to VIR SEPA 2 and the debits from 1000 to 1002, so each line of the clipboard text
// can be told apart.
QList<LigneEcriture> Lignes(qsizetype n)
{
    QList<LigneEcriture> lignes;
    for (qsizetype i = 0; i < n; ++i) {
        LigneEcriture ligne;
        ligne.DateEcriture = u"2024-01-05"_s;
        ligne.CodeJournal = u"BQ1"_s;
        ligne.Compte = u"512000"_s;
        ligne.Libelle = u"VIR SEPA "_s + QString::number(i);
        ligne.DebitCts = 1000 + i;
        lignes.append(ligne);
    }
    return lignes;
}

class WndAideImportCoalaTest : public ::testing::Test
{
protected:
    // Writes a solid-colour PNG of the given size where the window looks for its help picture.
    // mkpath comes first because the resources folder may not exist yet. A failed save stops only
    // this helper under gtest's ASSERT rule, not the calling test.
    void PlacerImage(int largeur, int hauteur)
    {
        QImage image(largeur, hauteur, QImage::Format_RGB32);
        image.fill(QColor(0x33, 0x66, 0x99));
        QDir(mDossiers.Executable.Chemin()).mkpath(u"resources"_s);
        ASSERT_TRUE(image.save(mDossiers.Executable.Fichier(u"resources/ImportCOALA.png"_s), "PNG"));
    }

    // Preparer runs before show, so the window is already filled from the lines when it first
    // appears.
    std::unique_ptr<WndAideImportCoala> Ouvrir(const QList<LigneEcriture> &lignes)
    {
        auto fenetre = std::make_unique<WndAideImportCoala>();
        fenetre->Preparer(lignes);
        fenetre->show();
        return fenetre;
    }

    // Declared before mDossiers, so it is built first and destroyed last.
    TestSupport::EnvironnementFenetres mEnv;
    // As the tests use it, this gives the executable and temporary folders, records in Ouverts
    // what the window asks the desktop to open, and uses OuvertureReussie to decide whether the
    // opener succeeds.
    DossiersPrives mDossiers;
};

TEST_F(WndAideImportCoalaTest, OpeningShowsTheStepsAndTheTitle)
{
    auto fenetre = Ouvrir({});
    EXPECT_EQ(fenetre->windowTitle(), u"Importer les écritures dans Coala"_s);
    EXPECT_EQ(fenetre->TitreEcran()->text(), u"Coller les écritures dans Coala"_s);
    EXPECT_EQ(fenetre->TexteEtapes()->text(),
        u"1.  Dans Coala, ouvrez la comptabilité du dossier concerné.\n"
        u"2.  Sélectionnez la PÉRIODE dans la liste de gauche.\n"
        u"3.  Sélectionnez le JOURNAL DE BANQUE dans la liste des journaux.\n"
        u"4.  Menu Utilitaires, puis « Coller les lignes du presse-papier ».\n"
        u"\n"
        u"La période et le journal doivent être sélectionnés AVANT de coller."_s);
    EXPECT_EQ(fenetre->size(), QSize(960, 690));
    EXPECT_EQ(fenetre->palette().color(QPalette::Window), Theme::CouleurFond());
    EXPECT_TRUE(fenetre->BoutonFermer()->isDefault());
    // The children are looked up by object name, so renaming any of these widgets fails this test.
    for (const char *nom : {"TitreEcran", "RappelPressePapiers", "BoutonRecopier", "TexteEtapes",
             "VueCapture", "BoutonAgrandir", "BoutonFermer"})
        EXPECT_NE(fenetre->findChild<QWidget *>(QString::fromLatin1(nom)), nullptr) << nom;
}

TEST_F(WndAideImportCoalaTest, ReminderFollowsTheLinesHandedOver)
{
    struct Cas
    {
        qsizetype n;
        QString rappel;
        // A pointer to the Theme getter, called only once the window is open, so the expected
        // colour is read from the theme then in force.
        QColor (*couleur)();
        bool actif;
        QString infobulle;
    };
    // Zero lines disables the copy button and explains why in its tooltip. Any positive count, 1
    // or 1234, shows the number, enables the button and leaves no tooltip.
    const Cas cas[] = {
        {0, u"Aucune écriture en mémoire."_s, Theme::CouleurTexteSecondaire, false,
            u"Aucun lot n'a été produit dans cette session."_s},
        {1, u"1 ligne(s) prêtes à être collées."_s, Theme::CouleurAccent, true, QString()},
        {1234, u"1234 ligne(s) prêtes à être collées."_s, Theme::CouleurAccent, true, QString()},
    };
    for (const auto &c : cas) {
        auto fenetre = Ouvrir(Lignes(c.n));
        EXPECT_EQ(fenetre->RappelPressePapiers()->text(), c.rappel);
        EXPECT_EQ(fenetre->RappelPressePapiers()->palette().color(QPalette::WindowText), c.couleur());
        EXPECT_EQ(fenetre->BoutonRecopier()->isEnabled(), c.actif);
        EXPECT_EQ(fenetre->BoutonRecopier()->toolTip(), c.infobulle);
    }
}

// The text is made on the worker, the window answering with a busy cursor; once made it is on the clipboard.
TEST_F(WndAideImportCoalaTest, CopyAgainCopiesTheWindowsOwnLinesEachTime)
{
    QList<LigneEcriture> lignes = Lignes(3);
    const QList<LigneEcriture> attendues = lignes;
    auto fenetre = std::make_unique<WndAideImportCoala>();
    fenetre->Preparer(lignes);
    // Clearing the caller's list after Preparer proves the window copies from lines of its own.
    lignes.clear();
    fenetre->show();

    for (int fois = 1; fois <= 2; ++fois) {
        // Emptying the clipboard before each press makes the second round show a fresh write
        // rather than the first one's text.
        QApplication::clipboard()->clear();
        fenetre->BoutonRecopier()->click();
        // Still true right after the click, because the worker's answer only arrives when the
        // event loop turns, which qWaitFor does next.
        ASSERT_TRUE(fenetre->CopieEnCours());
        EXPECT_EQ(fenetre->cursor().shape(), Qt::BusyCursor);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !fenetre->CopieEnCours(); }, 10000));
        EXPECT_NE(fenetre->cursor().shape(), Qt::BusyCursor);
        EXPECT_EQ(QApplication::clipboard()->text(), ExportEcritures::TexteEcritures(attendues));
        EXPECT_EQ(fenetre->BoutonRecopier()->text(), u"Copié"_s);
    }
    // One log line per press: two presses, two lines.
    EXPECT_EQ(
        mEnv.LignesJournal().filter(u"Lot recopié dans le presse-papiers depuis l'aide Coala."_s).size(), 2);
    EXPECT_TRUE(mEnv.Dialogues().Messages().isEmpty());
}

// Closed while the text of many lines is being made, the window goes at once and nothing reaches the clipboard.
TEST_F(WndAideImportCoalaTest, ClosingBeforeTheTextIsMadeCopiesNothing)
{
    // The worker's answer comes through the window's event loop, which does not run between the press and the
    // close: the text is still being made when the window goes, whatever the number of lines.
    auto fenetre = Ouvrir(Lignes(20000));
    // A known value placed beforehand, so any late write from the abandoned copy would show.
    QApplication::clipboard()->setText(u"avant"_s);
    fenetre->BoutonRecopier()->click();
    ASSERT_TRUE(fenetre->CopieEnCours());
    fenetre->close();
    // The close drops the copy at once, without waiting for the worker.
    EXPECT_FALSE(fenetre->CopieEnCours());
    fenetre.reset();
    // The freeing thread joins the left worker in order: once a marker given now is dropped, the work is over.
    auto fini = std::make_shared<std::atomic<bool>>(false);
    // A shared_ptr to null whose deleter sets the flag. The deleter runs when the freeing thread
    // drops it, and that thread drops items in the order given, so by then the abandoned copy is
    // gone.
    TacheFond::Liberer(std::shared_ptr<void>(nullptr, [fini](void *) { fini->store(true); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fini->load(); }, 120000));
    // A short turn of the event loop, so anything the worker queued for the window has had its
    // chance to run.
    QTest::qWait(20);
    EXPECT_EQ(QApplication::clipboard()->text(), u"avant"_s);
    EXPECT_TRUE(mEnv.LignesJournal().filter(u"Lot recopié"_s).isEmpty());
    EXPECT_TRUE(mEnv.Dialogues().Messages().isEmpty());
}

TEST_F(WndAideImportCoalaTest, FailedCopyKeepsTheCaption)
{
    auto fenetre = Ouvrir({});
    // Called directly with no lines: the copy fails, a single message is shown, and the caption
    // reads "Copier à nouveau" with no log line.
    fenetre->BoutonRecopier_Pressed();
    EXPECT_EQ(mEnv.Dialogues().Messages(), QStringList {u"La copie dans le presse-papiers a échoué."_s});
    EXPECT_EQ(fenetre->BoutonRecopier()->text(), u"Copier à nouveau"_s);
    EXPECT_TRUE(mEnv.LignesJournal().filter(u"Lot recopié"_s).isEmpty());
}

TEST_F(WndAideImportCoalaTest, PictureIsScaledDownOnlyCentredAndFramed)
{
    struct Cas
    {
        int largeur;
        int hauteur;
        Valeurs place; // x, y, w, h
    };
    // The surface is 928 by 402. A picture that fits is centred and never enlarged: 600x300 goes
    // at x = (928-600)/2 = 164, y = 51, and 601x301 gives 163.5 and 50.5, truncated to 163 and 50.
    // A larger picture shrinks by the smaller ratio: 1856x1608 scales by 0.25 to 464x402 at x =
    // 232, and 3712x402 scales by 0.25 to 928x100 at y = 151.
    const Cas cas[] = {
        {600, 300, {164, 51, 600, 300}},
        {601, 301, {163, 50, 601, 301}},
        {1856, 1608, {232, 0, 464, 402}},
        {928, 402, {0, 0, 928, 402}},
        {3712, 402, {0, 151, 928, 100}},
    };
    auto fenetre = Ouvrir({});
    for (const auto &c : cas) {
        // Forgets the previous picture, so each case paints the one just written.
        WndAideImportCoala::OublierImageAide();
        PlacerImage(c.largeur, c.hauteur);
        SurfaceFactice surface(928, 402);
        fenetre->VueCapture_Paint(&surface);
        // Five operations in order: the surface colour, the background fill, the image, the border
        // colour, and the frame drawn around the same rectangle as the image.
        ASSERT_EQ(surface.Operations.size(), 5) << c.largeur;
        EXPECT_EQ(surface.Operations[0].Couleur, Theme::CouleurSurface());
        EXPECT_EQ(surface.Operations[1].Valeurs, (Valeurs {0, 0, 928, 402}));
        EXPECT_EQ(surface.Operations[2].Genre, u"image"_s);
        EXPECT_EQ(surface.Operations[2].Source, QRectF(0, 0, c.largeur, c.hauteur));
        EXPECT_EQ(surface.Operations[2].Valeurs, c.place) << c.largeur;
        EXPECT_EQ(surface.Operations[3].Couleur, Theme::CouleurBordure());
        EXPECT_EQ(surface.Operations[4].Genre, u"rectangle"_s);
        EXPECT_EQ(surface.Operations[4].Valeurs, c.place) << c.largeur;
    }
}

TEST_F(WndAideImportCoalaTest, MissingPictureLeavesTheSurfaceAndIsTriedAgain)
{
    auto fenetre = Ouvrir({});
    SurfaceFactice surface(928, 402);
    fenetre->VueCapture_Paint(&surface);
    // With no picture, only the background is painted, and the enlarge button opens nothing.
    ASSERT_EQ(surface.Operations.size(), 2);
    EXPECT_EQ(surface.Operations[1].Genre, u"remplir"_s);
    fenetre->BoutonAgrandir()->click();
    EXPECT_EQ(mEnv.Dialogues().Messages(), QStringList {u"L'image d'aide n'est pas disponible."_s});
    EXPECT_TRUE(mDossiers.Ouverts.isEmpty());

    // A picture placed after a failed load is found at the next paint, so the absence is not
    // remembered.
    PlacerImage(100, 50);
    SurfaceFactice apres(928, 402);
    fenetre->VueCapture_Paint(&apres);
    EXPECT_EQ(apres.Operations.size(), 5);
}

TEST_F(WndAideImportCoalaTest, EnlargeSavesThePictureAndOpensIt)
{
    PlacerImage(640, 320);
    auto fenetre = Ouvrir(Lignes(2));
    // Enlarging saves the picture under this fixed name in the temporary folder and hands its file
    // URL to the desktop opener.
    const QString fichier = mDossiers.Temporaire.Fichier(u"quillmare_aide_coala.png"_s);
    fenetre->BoutonAgrandir()->click();
    EXPECT_EQ(mDossiers.Ouverts, QList<QUrl> {QUrl::fromLocalFile(fichier)});
    EXPECT_EQ(QImage(fichier).size(), QSize(640, 320));
    EXPECT_TRUE(mEnv.Dialogues().Messages().isEmpty());

    // Each failure ends with its reason: the desktop refused, no temporary folder, a file in the folder's place.
    mDossiers.OuvertureReussie = false;
    // Three failures in turn: the opener refuses, there is no temporary folder (empty path), and a
    // plain file sits where the folder should be. Each adds its own message, in this order.
    fenetre->BoutonAgrandir()->click();
    DossierTemporairePrive::Remplacer(QString());
    fenetre->BoutonAgrandir()->click();
    const QString occupe = mDossiers.Temporaire.Ecrire(u"occupé"_s, "x");
    DossierTemporairePrive::Remplacer(occupe);
    fenetre->BoutonAgrandir()->click();
    EXPECT_EQ(mEnv.Dialogues().Messages(),
        (QStringList {
            u"L'image n'a pas pu être ouverte séparément.\n\nAucune application du bureau n'a accepté "
            u"d'ouvrir "_s
                + fichier + u"."_s,
            u"L'image n'a pas pu être ouverte séparément.\n\nAucun répertoire temporaire n'est disponible."_s,
            u"L'image n'a pas pu être ouverte séparément.\n\n"_s + occupe
                + u" : un fichier ou un lien occupe sa place."_s}));
    // None of these failures closes the window.
    EXPECT_TRUE(fenetre->isVisible());
}

// The enlarged picture replaces a link planted under its name, never the file the link names, and goes when the
// window closes.
TEST_F(WndAideImportCoalaTest, EnlargedPictureIsRemovedWhenTheWindowCloses)
{
    PlacerImage(64, 32);
    const QString autre = mDossiers.Temporaire.Ecrire(u"autre.txt"_s, "précieux");
    const QString fichier = mDossiers.Temporaire.Fichier(u"quillmare_aide_coala.png"_s);
    // The link points at a file with other contents. The window must replace the link itself while
    // leaving that target untouched.
    ASSERT_TRUE(QFile::link(autre, fichier));
    auto fenetre = Ouvrir({});
    fenetre->BoutonAgrandir()->click();
    EXPECT_FALSE(QFileInfo(fichier).isSymLink());
    EXPECT_EQ(QImage(fichier).size(), QSize(64, 32));
    QFile lu(autre);
    ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
    EXPECT_EQ(lu.readAll(), "précieux");

    // Escape closes the window, which deletes the enlarged picture but not the link's former
    // target.
    QTest::keyClick(fenetre.get(), Qt::Key_Escape);
    EXPECT_FALSE(QFileInfo::exists(fichier));
    EXPECT_TRUE(QFileInfo::exists(autre));

    // Closed by its close box, or destroyed without being closed, the window leaves no picture either.
    auto autreFenetre = Ouvrir({});
    autreFenetre->BoutonAgrandir()->click();
    ASSERT_TRUE(QFileInfo::exists(fichier));
    autreFenetre->close();
    EXPECT_FALSE(QFileInfo::exists(fichier));
    auto detruite = Ouvrir({});
    detruite->BoutonAgrandir()->click();
    ASSERT_TRUE(QFileInfo::exists(fichier));
    detruite.reset();
    EXPECT_FALSE(QFileInfo::exists(fichier));
}

TEST_F(WndAideImportCoalaTest, CloseButtonEnterAndEscapeClose)
{
    // Return closes the window as well, because the close button is the default button.
    const std::pair<const char *, std::function<void(WndAideImportCoala &)>> facons[] = {
        {"Fermer", [](WndAideImportCoala &f) { f.BoutonFermer()->click(); }},
        {"Échap", [](WndAideImportCoala &f) { QTest::keyClick(&f, Qt::Key_Escape); }},
        {"Entrée", [](WndAideImportCoala &f) { QTest::keyClick(&f, Qt::Key_Return); }},
    };
    for (const auto &[nom, fermer] : facons) {
        auto fenetre = Ouvrir(Lignes(1));
        fermer(*fenetre);
        EXPECT_FALSE(fenetre->isVisible()) << nom;
    }
}

// Captures the window in light and dark modes, with 12 lines and with none. It uses the picture
// shipped under QUILLMARE_RACINE when present, and a 900x390 placeholder otherwise.
TEST_F(WndAideImportCoalaTest, Captures)
{
    // The picture shipped with the program.
    const QString livree = QString::fromUtf8(QUILLMARE_RACINE) + u"/resources/ImportCOALA.png"_s;
    if (QFileInfo::exists(livree)) {
        QDir(mDossiers.Executable.Chemin()).mkpath(u"resources"_s);
        QFile::copy(livree, mDossiers.Executable.Fichier(u"resources/ImportCOALA.png"_s));
    } else {
        PlacerImage(900, 390);
    }
    for (bool sombre : {false, true}) {
        TestSupport::EnvironnementFenetres::ModeSombre(sombre);
        const QString mode = sombre ? u"sombre"_s : u"clair"_s;
        auto avec = Ouvrir(Lignes(12));
        TestSupport::Capturer(avec.get(), u"aide-coala-"_s + mode);
        auto sans = Ouvrir({});
        TestSupport::Capturer(sans.get(), u"aide-coala-vide-"_s + mode);
    }
}

} // namespace
