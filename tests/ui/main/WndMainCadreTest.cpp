// The main window's frame: controls, geometry, theme, focus order and the Enter and Escape keys.
#include "FenetrePrincipaleTest.h"
#include "ui/common/apparence/Theme.h"
#include "ui/main/FenetresPrincipales.h"
#include "ui/main/ListePourcentages.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTest>
#include <QToolTip>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Expected identity of one control. Nom is the object name looked up. Classe is compared with the
// exact class name from the meta-object, so a subclass does not pass for its base. An empty Texte
// means the control shows no text; it also covers kinds whose text is never read.
struct ControleAttendu
{
    const char *Nom;
    const char *Classe;
    QString Texte;
};

} // namespace

// Adds nothing to FenetrePrincipaleTest; the tests use its window member mFenetre and its helpers.
class WndMainCadreTest : public FenetrePrincipaleTest
{
};

TEST_F(WndMainCadreTest, LesCinquanteEtUnControlesExistentAvecLeurGenreEtLeurTexteInitial)
{
    // Before the opening runs: the state in which the window creates its controls.
    mFenetre = std::make_unique<WndMain>();
    const QList<ControleAttendu> attendus {
        {"IconePage", "Canevas", {}},
        {"TitrePage", "QLabel", {}},
        {"SousTitre", "QLabel", {}},
        {"PanneauPages", "QStackedWidget", {}},
        {"LibelleDossier", "QLabel", u"Dossier client"_s},
        {"ChoixDossier", "QComboBox", {}},
        {"BoutonCreerDossier", "QPushButton", u"Créer un dossier"_s},
        {"LibelleJournal", "QLabel", u"Journal de banque"_s},
        {"ChoixJournal", "QComboBox", {}},
        {"BoutonCreerJournal", "QPushButton", u"Créer un journal"_s},
        {"LibelleFichier", "QLabel", u"Relevé bancaire (OFX ou QIF)"_s},
        {"ChampFichier", "QLineEdit", {}},
        {"BoutonParcourir", "QPushButton", u"Parcourir…"_s},
        {"ErreurFichier", "QLabel", {}},
        {"MessageManquant", "QLabel", {}},
        {"LibelleRecap", "QLabel", u"Récapitulatif"_s},
        {"Recapitulatif", "QLabel", {}},
        {"CaseVentiler", "QCheckBox", u"Ventiler les écritures"_s},
        {"CaseExcel", "QCheckBox", u"Envoyer dans Excel"_s},
        {"CaseSansCentralisation", "QCheckBox", u"Pas de centralisation"_s},
        {"NbOperations", "QLabel", {}},
        {"AideVentilation", "QLabel", {}},
        {"EtapeTexte", "QLabel", {}},
        {"Progression", "QProgressBar", {}},
        {"LibelleJournalTraitement", "QLabel", u"Journal du traitement"_s},
        {"JournalTraitement", "ListePourcentages", {}},
        {"LibelleApercu", "QLabel", u"Aperçu des écritures produites"_s},
        {"Apercu", "ListeApercu", {}},
        {"ApercuVide", "QLabel", {}},
        {"Totaux", "QLabel", {}},
        {"Equilibre", "QLabel", {}},
        {"BoutonCopier", "QPushButton", u"Copier pour Coala"_s},
        {"BoutonExcel", "QPushButton", u"Exporter en Excel"_s},
        {"BoutonApercuPdf", "QPushButton", u"Aperçu avant impression"_s},
        {"BoutonAideImport", "QPushButton", u"Aide à l'import Coala"_s},
        {"CanevasDossiers", "Canevas", {}},
        {"BoutonGestionDossiers", "QPushButton", u"Dossiers clients"_s},
        {"AideDossiers", "QLabel", {}},
        {"CanevasJournaux", "Canevas", {}},
        {"BoutonGestionJournaux", "QPushButton", u"Journaux de banque"_s},
        {"AideJournaux", "QLabel", {}},
        {"CanevasRegles", "Canevas", {}},
        {"BoutonGestionRegles", "QPushButton", u"Règles de ventilation"_s},
        {"AideRegles", "QLabel", {}},
        {"CanevasAccueil", "Canevas", {}},
        {"BoutonGestionAccueil", "QPushButton", u"Retour à l'accueil"_s},
        {"AideAccueil", "QLabel", {}},
        {"BoutonBases", "QPushButton", u"Bases"_s},
        {"BoutonOptions", "QPushButton", u"Options"_s},
        {"BoutonQuitter", "QPushButton", u"Quitter"_s},
        {"BoutonSuivant", "QPushButton", u"Étape suivante"_s},
    };
    // The count guards the list itself: a row dropped from or added to attendus fails here,
    // instead of the loop quietly checking a different set.
    ASSERT_EQ(attendus.size(), 51);
    for (const ControleAttendu &attendu : attendus) {
        const QString nom = QString::fromLatin1(attendu.Nom);
        // ASSERT_NE stops the test at the first missing name, since the lines after it dereference
        // the pointer.
        auto *controle = C<QWidget>(nom);
        ASSERT_NE(controle, nullptr);
        EXPECT_STREQ(controle->metaObject()->className(), attendu.Classe) << attendu.Nom;
        QString texte;
        // Text is read through the first kind that matches, and QAbstractButton covers both push
        // buttons and check boxes. For any other kind (combo box, stack, canvas, list, progress
        // bar) texte stays empty, so those rows must expect {}.
        if (auto *libelle = qobject_cast<QLabel *>(controle))
            texte = libelle->text();
        else if (auto *bouton = qobject_cast<QAbstractButton *>(controle))
            texte = bouton->text();
        else if (auto *champ = qobject_cast<QLineEdit *>(controle))
            texte = champ->text();
        EXPECT_EQ(texte, attendu.Texte) << attendu.Nom;
    }

    // The four buttons of the output row start disabled.
    for (const char *sortie : {"BoutonCopier", "BoutonExcel", "BoutonApercuPdf", "BoutonAideImport"})
        EXPECT_FALSE(C<QPushButton>(QString::fromLatin1(sortie))->isEnabled()) << sortie;
    // The progress bar starts hidden, with a range ending at 100.
    EXPECT_TRUE(C<QProgressBar>(u"Progression"_s)->isHidden());
    EXPECT_EQ(C<QProgressBar>(u"Progression"_s)->maximum(), 100);
    EXPECT_TRUE(C<QLabel>(u"ApercuVide"_s)->isHidden());
    EXPECT_TRUE(C<QLineEdit>(u"ChampFichier"_s)->isReadOnly());
    EXPECT_EQ(C<QComboBox>(u"ChoixDossier"_s)->count(), 0);
    EXPECT_TRUE(C<QPushButton>(u"BoutonSuivant"_s)->isDefault());
    // Four pages in the stack, with the first one shown at creation.
    EXPECT_EQ(C<QStackedWidget>(u"PanneauPages"_s)->count(), 4);
    EXPECT_EQ(C<QStackedWidget>(u"PanneauPages"_s)->currentIndex(), 0);
    // The canvases and the stack take no focus, so Tab never stops on them; the tab-order test
    // below relies on this.
    for (const char *canevas :
        {"IconePage", "CanevasDossiers", "CanevasJournaux", "CanevasRegles", "CanevasAccueil"})
        EXPECT_EQ(C<QWidget>(QString::fromLatin1(canevas))->focusPolicy(), Qt::NoFocus) << canevas;
    EXPECT_EQ(C<QWidget>(u"PanneauPages"_s)->focusPolicy(), Qt::NoFocus);
    // Every label, including those with no expected text, must be plain text, so whatever is later
    // put into it is shown literally and never read as rich text.
    for (QLabel *libelle : mFenetre->findChildren<QLabel *>())
        EXPECT_EQ(libelle->textFormat(), Qt::PlainText) << libelle->objectName().toStdString();
}

TEST_F(WndMainCadreTest, AlaTailleDeConceptionLaPageDeTraitementEtLesTuilesSontPlaceesParLeursFormules)
{
    Ouvrir();
    // Sizes the central area to the design size of 1010 × 672; every figure in this test is for
    // that size.
    TaillerContenu(1010, 672);
    // The panel keeps a margin of 16 on both sides: 16 + 978 = 994 = 1010 − 16. Its bottom is 110
    // + 508 = 618.
    EXPECT_EQ(Rect(u"PanneauPages"_s), QRect(16, 110, 978, 508));
    // The bottom row keeps its right margin of 16 (the buttons grow leftwards to their longest caption).
    EXPECT_EQ(Rect(u"BoutonSuivant"_s).right() + 1, 994);
    // 668 leaves 4 below the bottom row, and BoutonQuitter sits 8 to the left of BoutonSuivant.
    EXPECT_EQ(Rect(u"BoutonSuivant"_s).bottom() + 1, 668);
    EXPECT_EQ(Rect(u"BoutonQuitter"_s).right() + 1 + 8, Rect(u"BoutonSuivant"_s).left());
    // Inside the panel the content starts 12 further in: 16 + 12 = 28, and 28 + 954 = 982 = 994 −
    // 12.
    EXPECT_EQ(Rect(u"EtapeTexte"_s), QRect(28, 122, 954, 24));
    EXPECT_EQ(Rect(u"LibelleJournalTraitement"_s).topLeft(), QPoint(28, 176));
    EXPECT_EQ(Rect(u"JournalTraitement"_s), QRect(28, 200, 954, 108));
    // Each list sits 24 below its label, and each label 12 below the block above it: 308 + 12 =
    // 320 for the label, 320 + 24 = 344 for the preview.
    EXPECT_EQ(Rect(u"LibelleApercu"_s).topLeft(), QPoint(28, 320));
    EXPECT_EQ(Rect(u"Apercu"_s), QRect(28, 344, 954, 164));
    EXPECT_EQ(Rect(u"ApercuVide"_s), QRect(325, 402, 360, 24));
    // Totaux and Equilibre share a row 28 below the preview (508 + 28 = 536), split with a gap of
    // 12: 28 + 698 + 12 = 738, and 738 + 244 = 982.
    EXPECT_EQ(Rect(u"Totaux"_s), QRect(28, 536, 698, 24));
    EXPECT_EQ(Rect(u"Equilibre"_s), QRect(738, 536, 244, 24));
    // Output buttons: from the row's left edge, gaps of 8, at least 220 wide (228 apart with the layout's fonts).
    int gauche = 28;
    for (const QString &nom :
        {u"BoutonCopier"_s, u"BoutonExcel"_s, u"BoutonApercuPdf"_s, u"BoutonAideImport"_s}) {
        // Each button starts at the previous right edge plus 8, on a row 36 below the totals (536
        // + 36 = 572). Widths are only bounded below, since they follow the caption's font.
        EXPECT_EQ(Rect(nom).topLeft(), QPoint(gauche, 572)) << nom.toStdString();
        EXPECT_GE(Rect(nom).width(), 220) << nom.toStdString();
        EXPECT_EQ(Rect(nom).height(), 34) << nom.toStdString();
        gauche = Rect(nom).right() + 1 + 8;
    }
    // After the loop, gauche is the last right edge + 1 + 8, so gauche − 8 is the end of the row,
    // which must not pass the content edge at 982.
    EXPECT_LE(gauche - 8, 982);

    const QStringList tuiles {u"Dossiers"_s, u"Journaux"_s, u"Regles"_s, u"Accueil"_s};
    for (int n = 0; n < 4; ++n) {
        // Tiles are 226 wide with gaps of 16, so the pitch is 242. Tile 3 starts at 28 + 726 = 754
        // and ends at 980, inside 982.
        const int x = 28 + n * 242;
        // The 48 × 48 icon is centred over its tile: (226 − 48) / 2 = 89.
        EXPECT_EQ(Rect(u"Canevas"_s + tuiles[n]), QRect(x + 89, 138, 48, 48)) << n;
        EXPECT_EQ(Rect(u"BoutonGestion"_s + tuiles[n]), QRect(x, 198, 226, 34)) << n;
        EXPECT_EQ(Rect(u"Aide"_s + tuiles[n]), QRect(x, 240, 226, 66)) << n;
    }
}

TEST_F(WndMainCadreTest, UneFenetreLargeEtHauteRepartitLesListesEtSuitSesBords)
{
    Ouvrir();
    TaillerContenu(1920, 1000);
    // At 1920 × 1000 the growth is 910 across and 328 down. The two lists share the extra height
    // (108 → 240, 164 → 360) while the gaps stay the same: 200 + 240 + 36 = 476.
    EXPECT_EQ(Rect(u"JournalTraitement"_s), QRect(28, 200, 1864, 240));
    EXPECT_EQ(Rect(u"Apercu"_s), QRect(28, 476, 1864, 360));
    // Equilibre keeps its width and follows the right edge: 28 + 1864 − 244 = 1648. Totaux takes
    // the rest: 1648 − 12 − 28 = 1608.
    EXPECT_EQ(Rect(u"Equilibre"_s), QRect(1648, 864, 244, 24));
    EXPECT_EQ(Rect(u"Totaux"_s), QRect(28, 864, 1608, 24));
    // The rows below follow: 476 + 360 + 28 = 864 for the totals, then 864 + 36 = 900 for the
    // output buttons.
    EXPECT_EQ(Rect(u"BoutonCopier"_s).topLeft(), QPoint(28, 900));
    EXPECT_EQ(Rect(u"BoutonAideImport"_s).top(), 900);
    // Tiles of (1888 - 72) / 4 = 454.
    EXPECT_EQ(Rect(u"BoutonGestionAccueil"_s), QRect(28 + 3 * 470, 198, 454, 34));
    // The icon stays centred in the wider tile: (454 − 48) / 2 = 203.
    EXPECT_EQ(Rect(u"CanevasAccueil"_s).left(), 28 + 3 * 470 + 203);
    // Anchors: widened, moved right, moved down, unchanged.
    EXPECT_EQ(Rect(u"ChoixDossier"_s), QRect(28, 146, 600 + 910, 30));
    EXPECT_EQ(Rect(u"BoutonParcourir"_s), QRect(640 + 910, 284, 180, 34));
    EXPECT_EQ(Rect(u"TitrePage"_s).width(), 800 + 910);
    EXPECT_EQ(Rect(u"BoutonSuivant"_s).right() + 1, 1920 - 16);
    // The bottom row moves down by the full 328, from its design top of 634 = 668 − 34.
    EXPECT_EQ(Rect(u"BoutonQuitter"_s).top(), 634 + 328);
    EXPECT_EQ(Rect(u"BoutonBases"_s), QRect(16, 634 + 328, 140, 34));
    // CaseVentiler keeps its design position at the larger size.
    EXPECT_EQ(Rect(u"CaseVentiler"_s).topLeft(), QPoint(644, 146));
}

TEST_F(WndMainCadreTest, ALaTailleMinimaleToutResteAtteignable)
{
    Ouvrir();
    // The minimum leaves room for the output row and the processing column; the window refuses to be smaller.
    const QSize minimum = mFenetre->centralWidget()->minimumSize();
    // The width has a floor, while the height must be exactly 580.
    EXPECT_GE(minimum.width(), 960);
    EXPECT_EQ(minimum.height(), 580);
    TaillerContenu(minimum.width(), minimum.height());
    // Asking for 630 × 300 goes below the minimum. The short wait lets the resize be processed
    // before the size is read, and the central area must still equal the minimum.
    mFenetre->resize(630, 300);
    QTest::qWait(50);
    ASSERT_EQ(mFenetre->centralWidget()->size(), minimum);

    // dx is the change from the design width, so it may be negative (down to −50 with the floor of
    // 960). Controls anchored right move or stretch by exactly dx.
    const int dx = minimum.width() - 1010;
    EXPECT_EQ(Rect(u"ChoixDossier"_s), QRect(28, 146, 600 + dx, 30));
    EXPECT_EQ(Rect(u"BoutonCreerDossier"_s).left(), 640 + dx);
    EXPECT_EQ(Rect(u"TitrePage"_s).width(), 800 + dx);
    EXPECT_EQ(Rect(u"BoutonSuivant"_s).right() + 1, minimum.width() - 16);
    // 542 = 580 − 4 − 34: the bottom row keeps its margin of 4 at the minimum height.
    EXPECT_EQ(Rect(u"BoutonSuivant"_s).top(), 542);
    EXPECT_GT(Rect(u"BoutonQuitter"_s).left(), Rect(u"BoutonOptions"_s).right());
    // The panel loses 672 − 580 = 92 in height: 508 − 92 = 416, ending at 110 + 416 = 526.
    EXPECT_EQ(Rect(u"PanneauPages"_s), QRect(16, 110, 978 + dx, 416));
    // The processing column: A = 180, both lists at their floor of 90, nothing overlapping.
    EXPECT_EQ(Rect(u"JournalTraitement"_s), QRect(28, 200, 954 + dx, 90));
    // 200 + 90 + 36 = 326 for the preview, which ends at 326 + 90 = 416.
    EXPECT_EQ(Rect(u"Apercu"_s), QRect(28, 326, 954 + dx, 90));
    // Totaux gives up 256, which is 244 for Equilibre plus the gap of 12.
    EXPECT_EQ(Rect(u"Totaux"_s), QRect(28, 444, 954 + dx - 256, 24));
    // 416 + 28 = 444 for the totals and 444 + 36 = 480 for the buttons. These end at 514, inside
    // the panel bottom of 526.
    EXPECT_EQ(Rect(u"BoutonAideImport"_s).top(), 480);
    // The last output button and the last tile must still end 12 inside the panel, even when dx is
    // negative.
    EXPECT_LE(Rect(u"BoutonAideImport"_s).right(), Rect(u"PanneauPages"_s).right() - 12);
    EXPECT_LE(Rect(u"BoutonGestionAccueil"_s).right(), Rect(u"PanneauPages"_s).right() - 12);
}

TEST_F(WndMainCadreTest, LeThemeSuitLeModeClairOuSombreALOuverture)
{
    // Each pass sets the mode before Ouvrir. It resets the window at its end, so the next pass
    // opens a new one.
    for (const bool sombre : {false, true}) {
        SCOPED_TRACE(sombre ? "sombre" : "clair");
        TestSupport::EnvironnementFenetres::ModeSombre(sombre);
        Ouvrir();
        // The expected families come from Theme itself, so only the size, weight and colour are
        // fixed by this table.
        const QString interface = Theme::FonteInterface(14).family();
        const QString fixe = Theme::FonteChasseFixe(14).family();
        struct Style
        {
            const char *Nom;
            QString Famille;
            int Points;
            bool Gras;
            QColor Couleur; // invalid: not set by the theme
        };
        const QList<Style> styles {
            {"TitrePage", interface, 30, true, Theme::CouleurTexte()},
            {"SousTitre", interface, 12, false, Theme::CouleurTexteSecondaire()},
            {"LibelleDossier", interface, 14, false, Theme::CouleurTexteSecondaire()},
            {"LibelleApercu", interface, 14, false, Theme::CouleurTexteSecondaire()},
            {"ChoixDossier", interface, 14, false, {}},
            {"ChampFichier", interface, 14, false, {}},
            {"ErreurFichier", interface, 12, false, Theme::CouleurErreur()},
            {"Recapitulatif", fixe, 14, false, Theme::CouleurTexte()},
            {"CaseExcel", interface, 14, false, {}},
            {"NbOperations", interface, 14, true, Theme::CouleurAccent()},
            {"AideVentilation", interface, 12, false, Theme::CouleurTexteSecondaire()},
            {"EtapeTexte", interface, 14, true, Theme::CouleurAccent()},
            {"JournalTraitement", interface, 14, false, {}},
            {"Apercu", fixe, 12, false, {}},
            {"ApercuVide", interface, 14, false, Theme::CouleurTexteSecondaire()},
            {"Totaux", fixe, 14, false, Theme::CouleurTexte()},
            {"Equilibre", interface, 14, true, QColor(0, 0, 0)},
            {"BoutonSuivant", interface, 14, false, {}},
            {"BoutonGestionRegles", interface, 14, false, {}},
            {"AideRegles", interface, 12, false, Theme::CouleurTexteSecondaire()},
        };
        for (const Style &style : styles) {
            auto *controle = C<QWidget>(QString::fromLatin1(style.Nom));
            ASSERT_NE(controle, nullptr);
            EXPECT_EQ(controle->font().family(), style.Famille) << style.Nom;
            EXPECT_EQ(controle->font().pointSize(), style.Points) << style.Nom;
            EXPECT_EQ(controle->font().bold(), style.Gras) << style.Nom;
            // Rows with an invalid colour are checked for font only.
            if (style.Couleur.isValid()) {
                // WindowText is the colour a label draws with. The expected values are read from
                // Theme after the mode is set, so each pass compares with that mode's colours,
                // while Equilibre must be black in both.
                EXPECT_EQ(controle->palette().color(QPalette::WindowText), style.Couleur) << style.Nom;
            }
        }
        // The help text of a tile is checked whole, in both modes.
        EXPECT_EQ(C<QLabel>(u"AideRegles"_s)->text(),
            u"Mots-clés et comptes d'affectation. La dernière règle reconnue l'emporte."_s);
        // The window background must match Theme's background for the current mode.
        EXPECT_EQ(mFenetre->palette().color(QPalette::Window), Theme::CouleurFond());
        mFenetre.reset();
    }
}

TEST_F(WndMainCadreTest, LaTabulationParcourtLaPageMontreePuisLaRangeeDuBas)
{
    const Dossier d = AjouterDossier(u"SARL Martin"_s);
    AjouterJournal(d.Id, u"Banque"_s, u"BQ"_s);
    AjouterRegle(d.Id, u"EDF"_s, u"606000"_s);
    Ouvrir();
    Choisir(1, 1, Releve(u"qif_simple.qif"_s));
    // The window must be active for the key presses below to move focus within it.
    QApplication::setActiveWindow(mFenetre.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(mFenetre.get()));

    // parcours puts the focus on depart as Tab would, then presses Tab (or Shift+Tab when arriere)
    // pas times. Tabuler returns the names reached, in order.
    const auto parcours = [&](const QString &depart, int pas, bool arriere) {
        C<QWidget>(depart)->setFocus(Qt::TabFocusReason);
        return Tabuler(pas, arriere);
    };

    // Ten steps close the cycle: the page's fields, then the bottom row from BoutonSuivant to
    // BoutonOptions, then back to ChoixDossier.
    EXPECT_EQ(parcours(u"ChoixDossier"_s, 10, false),
        (QStringList {u"BoutonCreerDossier"_s, u"ChoixJournal"_s, u"BoutonCreerJournal"_s, u"ChampFichier"_s,
            u"BoutonParcourir"_s, u"BoutonSuivant"_s, u"BoutonQuitter"_s, u"BoutonBases"_s,
            u"BoutonOptions"_s, u"ChoixDossier"_s}));
    // One step back from the bottom row lands on the last control of the page.
    EXPECT_EQ(parcours(u"BoutonSuivant"_s, 1, true), QStringList {u"BoutonParcourir"_s});

    mFenetre->AllerA(3);
    // On page 3 the cycle has five stops: the four tiles and BoutonQuitter. BoutonSuivant,
    // BoutonBases and BoutonOptions are not among them.
    EXPECT_EQ(parcours(u"BoutonGestionDossiers"_s, 5, false),
        (QStringList {u"BoutonGestionJournaux"_s, u"BoutonGestionRegles"_s, u"BoutonGestionAccueil"_s,
            u"BoutonQuitter"_s, u"BoutonGestionDossiers"_s}));

    // Page 1, whatever its run would give: the check boxes come first, then the bottom row.
    C<QPushButton>(u"BoutonQuitter"_s)->click(); // back to page 0: the lists are reloaded, the file stays
    Choisir(1, 1, QString());
    AllerAuxOptions();
    ASSERT_EQ(C<QStackedWidget>(u"PanneauPages"_s)->currentIndex(), 1);
    // On page 1 the cycle from CaseExcel runs through the last box, BoutonSuivant and
    // BoutonQuitter, then wraps to the first box and back to CaseExcel.
    EXPECT_EQ(parcours(u"CaseExcel"_s, 5, false),
        (QStringList {u"CaseSansCentralisation"_s, u"BoutonSuivant"_s, u"BoutonQuitter"_s, u"CaseVentiler"_s,
            u"CaseExcel"_s}));
}

// A three-by-three model leaves cells after (0, 0), so a Tab that moved between cells would keep
// the focus in the list; the test expects the focus to leave for the button.
TEST(ListePourcentages, TabPasseAuControleSuivantAuLieuDeParcourirLesCellules)
{
    QWidget fenetre;
    auto *liste = new ListePourcentages(&fenetre);
    auto *suivant = new QPushButton(u"Suivant"_s, &fenetre);
    QStandardItemModel modele(3, 3);
    liste->setModel(&modele);
    fenetre.show();
    QApplication::setActiveWindow(&fenetre);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre));
    liste->setFocus(Qt::TabFocusReason);
    liste->setCurrentIndex(modele.index(0, 0));
    QTest::keyClick(liste, Qt::Key_Tab);
    // The button is the only other widget in this window, so it is where Tab must land.
    EXPECT_EQ(QApplication::focusWidget(), suivant);
}

// A cell cut with "…" shows its whole text in a tooltip; a cell shown whole shows none.
TEST(ListePourcentages, UneCelluleCoupeeMontreSonTexteEntierEnBulle)
{
    QWidget fenetre;
    auto *liste = new ListePourcentages(&fenetre);
    // Row 1 holds a message far longer than a 600-wide list can show, and row 0 a short one.
    const QString longue
        = u"Le paramétrage de l'application n'a pas pu être lu : Lecture du paramétrage impossible : "_s
        + u"la base de données est occupée par un autre poste (enregistrement ou déplacement en cours)."_s;
    QStandardItemModel modele(2, 2);
    modele.setItem(0, 1, new QStandardItem(u"Lot enregistré."_s));
    modele.setItem(1, 1, new QStandardItem(longue));
    liste->setModel(&modele);
    liste->DefinirLargeurs({4, 96});
    liste->resize(600, 200);
    fenetre.resize(620, 220);
    fenetre.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));

    // bulle sends a tooltip request to the viewport at the centre of the cell in column 1. It
    // returns the tooltip on screen, or an empty string when none shows.
    const auto bulle = [&](int ligne) {
        const QPoint ici = liste->visualRect(modele.index(ligne, 1)).center();
        QHelpEvent aide(QEvent::ToolTip, ici, liste->viewport()->mapToGlobal(ici));
        QApplication::sendEvent(liste->viewport(), &aide);
        // A tooltip goes after a short delay.
        static_cast<void>(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 1000));
        // The wait ends once no tooltip is shown, or after 1000 ms, and its result is ignored:
        // when a tooltip stays up, the timeout is the normal path.
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(bulle(0), QString());
    EXPECT_EQ(bulle(1), longue);
    // Asking row 0 again after row 1 checks that the long cell's tooltip does not stay over a cell
    // shown whole.
    EXPECT_EQ(bulle(0), QString());
}

TEST_F(WndMainCadreTest, EntreeEtEchapSontTraitesParLaFenetre)
{
    const Dossier d = AjouterDossier(u"SARL Martin"_s);
    AjouterJournal(d.Id, u"Banque"_s, u"BQ"_s);
    Ouvrir();
    auto *panneau = C<QStackedWidget>(u"PanneauPages"_s);

    // Page 0 with a missing choice: Enter does nothing; Escape never closes the window.
    QTest::keyClick(C<QComboBox>(u"ChoixJournal"_s), Qt::Key_Return);
    // Return with no statement chosen leaves the window on page 0.
    EXPECT_EQ(panneau->currentIndex(), 0);
    // Escape sent straight to the window must not close or hide it.
    QTest::keyClick(mFenetre.get(), Qt::Key_Escape);
    EXPECT_TRUE(mFenetre->isVisible());

    Choisir(1, 1, Releve(u"qif_simple.qif"_s));
    // Key_Enter with KeypadModifier is the keypad key, unlike Key_Return above; with the choices
    // made, it moves the window to page 1.
    QTest::keyClick(C<QLineEdit>(u"ChampFichier"_s), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(panneau->currentIndex(), 1);
    // The count started on page 1 is waited for before Escape is pressed.
    ASSERT_TRUE(AttendreDecompte());
    // Escape sent to a check box on page 1, and below to a tile on page 3, brings back page 0
    // whichever control has the focus.
    QTest::keyClick(C<QWidget>(u"CaseExcel"_s), Qt::Key_Escape);
    EXPECT_EQ(panneau->currentIndex(), 0);

    C<QPushButton>(u"BoutonBases"_s)->click();
    EXPECT_EQ(panneau->currentIndex(), 3);
    QTest::keyClick(C<QPushButton>(u"BoutonGestionRegles"_s), Qt::Key_Escape);
    EXPECT_EQ(panneau->currentIndex(), 0);
}

TEST_F(WndMainCadreTest, LesLegendesDesBoutonsOntDeLaPlaceDeChaqueCote)
{
    // Every caption a button of the window shows, on each page, at the default and the minimum size: at least 12
    // pixels between the caption and each edge, no button over another, and the rows in their order (the captures,
    // light and dark, are for the eye).
    const Dossier martin = AjouterDossier(u"SARL Martin"_s);
    AjouterJournal(martin.Id, u"Banque Populaire"_s, u"BP"_s);
    const QString releve = Releve(u"qif_simple.qif"_s);
    const auto pilote = InstallerServiceFactice();
    pilote->Ecritures = LignesEquilibrees(2, 150000);
    pilote->Lot = LotTraitement();
    // verifier checks every button visible on the current page and saves a capture named after
    // etat.
    const auto verifier = [this](const QString &etat) {
        SCOPED_TRACE(etat.toStdString());
        QList<QPushButton *> visibles;
        for (QPushButton *bouton : mFenetre->findChildren<QPushButton *>()) {
            // isVisibleTo the window skips buttons on hidden pages as well as hidden buttons.
            if (!bouton->isVisibleTo(mFenetre.get()))
                continue;
            const int legende = bouton->fontMetrics().horizontalAdvance(bouton->text());
            // Half the spare width must be at least 12. For example, a 220-wide button with a
            // 180-wide caption gives (220 − 180) / 2 = 20; integer division rounds the half down.
            EXPECT_GE((bouton->width() - legende) / 2, 12)
                << bouton->text().toStdString() << " : " << bouton->width() << " pour " << legende;
            // Each visible button is compared with those already kept, so every pair is checked
            // once.
            for (QPushButton *autre : visibles)
                EXPECT_FALSE(Rect(bouton->objectName()).intersects(Rect(autre->objectName())))
                    << bouton->objectName().toStdString() << " / " << autre->objectName().toStdString();
            visibles << bouton;
        }
        // The bottom row must keep its order from left to right.
        EXPECT_LT(Rect(u"BoutonOptions"_s).right(), Rect(u"BoutonQuitter"_s).left());
        EXPECT_LT(Rect(u"BoutonQuitter"_s).right(), Rect(u"BoutonSuivant"_s).left());
        TestSupport::Capturer(mFenetre.get(), u"principale-boutons-"_s + etat);
    };
    // Four openings: light and dark, each at the design size and at the minimum size. Each opening
    // checks all four pages.
    for (const bool sombre : {false, true}) {
        for (const bool minimale : {false, true}) {
            TestSupport::EnvironnementFenetres::ModeSombre(sombre);
            const QString suffixe
                = u"%1-%2"_s.arg(minimale ? u"min"_s : u"defaut"_s, sombre ? u"sombre"_s : u"clair"_s);
            Ouvrir();
            Choisir(1, 1, releve);
            const QSize taille = minimale ? mFenetre->centralWidget()->minimumSize() : QSize(1010, 672);
            TaillerContenu(taille.width(), taille.height());
            verifier(u"p0-"_s + suffixe);
            AllerAuxOptions();
            verifier(u"p1-"_s + suffixe);
            // BoutonSuivant on page 1 starts the run on the fake service. Page 2 is checked only
            // once AttendreFinTraitement succeeds.
            C<QPushButton>(u"BoutonSuivant"_s)->click();
            pilote->Avancer();
            ASSERT_TRUE(AttendreFinTraitement());
            verifier(u"p2-"_s + suffixe);
            mFenetre->AllerA(3);
            verifier(u"p3-"_s + suffixe);
            // Reset in each pass, so the next Ouvrir builds a new window in the next mode.
            mFenetre.reset();
        }
    }
    // The mode goes back to light so that later tests do not start in dark mode.
    TestSupport::EnvironnementFenetres::ModeSombre(false);
}

TEST_F(WndMainCadreTest, UneFenetreOuverteAlorsQueLesPolicesSePreparentEncoreSAfficheEtLaPreparationSAcheve)
{
    // The program's start: the fonts prepared on their thread while the window is made and laid out, each
    // waiting for the other where they meet; the preparation ends and its thread is waited for.
    std::optional<FenetresPrincipales::PreparationPolices> polices;
    // The preparation object is made before the window, so its work overlaps the opening.
    polices.emplace();
    WndMain &fenetre = Ouvrir();
    // Resetting the optional destroys the preparation here, before the checks, rather than at the
    // end of the scope.
    polices.reset();
    EXPECT_TRUE(fenetre.isVisible());
    // A non-empty font list and a title with a positive width hint show that the window ended up
    // with usable fonts.
    EXPECT_FALSE(QFontDatabase::families().isEmpty());
    EXPECT_GT(C<QLabel>(u"TitrePage"_s)->sizeHint().width(), 0);
}
