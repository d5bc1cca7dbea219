// The rules window and the copy window show where their keyboard focus is as soon as they open, before any Tab.
// The rules window opens on its choice of client file, so that what is typed at once never becomes a rule of a
// client file that the user did not choose.
#include "OutilsRegles.h"
#include "ui/common/apparence/CadreFocus.h"
#include "ui/rules/WndImportVentilations.h"
#include "ui/rules/WndVentilations.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace OutilsRegles;

namespace {

class CadreFocusReglesTest : public ::testing::Test
{
protected:
    CadreFocusReglesTest() { CadreFocus::Installer(); }
    ~CadreFocusReglesTest() override { CadreFocus::Retirer(); }

    // Shows the window and makes it active, as a window opened from the keyboard or by a click is: no key has
    // been pressed in it yet.
    static void Afficher(QWidget &fenetre)
    {
        fenetre.show();
        QApplication::setActiveWindow(&fenetre);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre));
    }

    // The pixels of the control as the window draws it.
    static QImage Pixels(QWidget &fenetre, QWidget *controle)
    {
        QCoreApplication::processEvents();
        const QRect zone(controle->mapTo(&fenetre, QPoint(0, 0)), controle->size());
        return fenetre.grab(zone).toImage();
    }

    // The focused control looks different once the focus has gone elsewhere: its frame was drawn.
    static void VerifierCadreVisible(QWidget &fenetre, QWidget *ailleurs)
    {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        const QImage avec = Pixels(fenetre, focus);
        ailleurs->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), ailleurs);
        const QImage sans = Pixels(fenetre, focus);
        EXPECT_NE(avec, sans) << focus->objectName().toStdString();
        focus->setFocus(Qt::OtherFocusReason);
    }

    TestSupport::EnvironnementFenetres mEnv;
};

TEST_F(CadreFocusReglesTest, LaFenetreDesReglesOuvreSurLeMenuDesDossiersEncadre)
{
    const qint64 martin = NouveauDossier(mEnv, u"Boulangerie Martin"_s);
    NouveauDossier(mEnv, u"Menuiserie Blanc"_s);
    NouvelleRegle(mEnv, martin, u"EDF"_s, u"606100"_s, 1);
    for (const bool sombre : {false, true}) {
        SCOPED_TRACE(sombre ? "sombre" : "clair");
        TestSupport::EnvironnementFenetres::ModeSombre(sombre);
        WndVentilations fenetre;
        Afficher(fenetre);
        EXPECT_EQ(QApplication::focusWidget(), Controle<QComboBox>(fenetre, "ChoixDossier"));
        VerifierCadreVisible(fenetre, Controle<QPushButton>(fenetre, "BoutonFermer"));
        TestSupport::Capturer(&fenetre, sombre ? u"regles_focus_sombre"_s : u"regles_focus_clair"_s);
    }
    TestSupport::EnvironnementFenetres::ModeSombre(false);
}

TEST_F(CadreFocusReglesTest, LaFenetreDeCopieMontreSonFocusDesLOuverture)
{
    const qint64 martin = NouveauDossier(mEnv, u"Boulangerie Martin"_s);
    NouveauDossier(mEnv, u"Menuiserie Blanc"_s);
    NouvelleRegle(mEnv, martin, u"EDF"_s, u"606100"_s, 1);
    WndImportVentilations fenetre;
    Afficher(fenetre);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fenetre.TravailEnCours(); }, 60000));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), Controle<QComboBox>(fenetre, "ChoixCible"));
    VerifierCadreVisible(fenetre, Controle<QPushButton>(fenetre, "BoutonFermer"));
    TestSupport::Capturer(&fenetre, u"copie_regles_focus"_s);
}

// A rule typed at once never goes to a client file that the user did not choose: the letters go to the menu of
// client files (where they may pick one, in view), one Tab leads to the keyword field, and the account is then
// still missing.
TEST_F(CadreFocusReglesTest, CeQuiEstTapeALOuvertureVaAuMenuDesDossiers)
{
    QList<qint64> ids {NouveauDossier(mEnv, u"Atelier Martin"_s), NouveauDossier(mEnv, u"Cafe du Port"_s)};
    const struct
    {
        const char *Cas;
        QString Ajout;   // a client file added before the window opens
        QString Affiche; // the client file shown once "LOYER" is typed
    } cas[] = {
        {"aucun dossier ne commence par ces lettres", QString(), u"Atelier Martin"_s},
        {"un dossier commence par ces lettres", u"Loyers Dupont"_s, u"Loyers Dupont"_s},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Cas);
        if (!c.Ajout.isEmpty())
            ids << NouveauDossier(mEnv, c.Ajout);
        mEnv.Dialogues().Effacer();
        WndVentilations fenetre;
        Afficher(fenetre);
        QTest::keyClicks(QApplication::focusWidget(), u"LOYER"_s);
        EXPECT_EQ(QApplication::focusWidget(), Controle<QComboBox>(fenetre, "ChoixDossier"));
        EXPECT_EQ(Controle<QComboBox>(fenetre, "ChoixDossier")->currentText(), c.Affiche);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), Controle<QLineEdit>(fenetre, "ChampMotCle"));
        QTest::keyClicks(QApplication::focusWidget(), u"613200"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

        for (const qint64 id : std::as_const(ids))
            EXPECT_TRUE(ReglesStockees(mEnv, id).isEmpty());
        EXPECT_TRUE(fenetre.isVisible());
        EXPECT_EQ(
            Controle<QLabel>(fenetre, "MessageErreur")->text(), u"Saisissez le compte d'affectation."_s);
        EXPECT_TRUE(mEnv.Dialogues().Affichages().isEmpty());
    }
}

// A client file picked in the open list is a choice made: the keyword field takes the focus and the rule typed
// then is that client file's. The arrows on the closed menu go through the client files and keep the focus there.
TEST_F(CadreFocusReglesTest, UnDossierChoisiDansLaListeMeneAuMotCle)
{
    const qint64 martin = NouveauDossier(mEnv, u"Atelier Martin"_s);
    const qint64 port = NouveauDossier(mEnv, u"Cafe du Port"_s);
    WndVentilations fenetre;
    Afficher(fenetre);
    auto *choix = Controle<QComboBox>(fenetre, "ChoixDossier");
    QTest::keyClick(choix, Qt::Key_Down);
    EXPECT_EQ(choix->currentText(), u"Cafe du Port"_s);
    EXPECT_EQ(QApplication::focusWidget(), choix);
    QTest::keyClick(choix, Qt::Key_Up);
    EXPECT_EQ(choix->currentText(), u"Atelier Martin"_s);
    EXPECT_EQ(QApplication::focusWidget(), choix);

    choix->showPopup();
    QWidget *liste = choix->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(liste->window()));
    QTest::keyClick(liste, Qt::Key_Down);
    QTest::keyClick(liste, Qt::Key_Return);
    ASSERT_FALSE(liste->window()->isVisible());
    EXPECT_EQ(choix->currentText(), u"Cafe du Port"_s);
    EXPECT_EQ(QApplication::focusWidget(), Controle<QLineEdit>(fenetre, "ChampMotCle"));

    QTest::keyClicks(QApplication::focusWidget(), u"LOYER"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), u"613200"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(ReglesStockees(mEnv, port), QStringList {u"LOYER|613200|1"_s});
    EXPECT_TRUE(ReglesStockees(mEnv, martin).isEmpty());
    EXPECT_TRUE(fenetre.isVisible());

    // Later, the menu reached again and left as it was: the focus is where the user put it.
    QTest::qWait(10);
    choix->setFocus(Qt::TabFocusReason);
    QTest::keyClick(choix, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), choix);
}

// The copy window's source is the first client file, shown at opening: what is typed at once chooses the target
// and never changes the source.
TEST_F(CadreFocusReglesTest, CeQuiEstTapeALOuvertureDeLaCopieChoisitLaCible)
{
    const qint64 alpha = NouveauDossier(mEnv, u"Alpha"_s);
    NouveauDossier(mEnv, u"Beta"_s);
    NouveauDossier(mEnv, u"Gamma"_s);
    NouvelleRegle(mEnv, alpha, u"EDF"_s, u"606100"_s, 1);
    WndImportVentilations fenetre;
    Afficher(fenetre);
    QTest::keyClicks(QApplication::focusWidget(), u"g"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fenetre.TravailEnCours(); }, 60000));

    EXPECT_EQ(Controle<QComboBox>(fenetre, "ChoixSource")->currentText(), u"Alpha"_s);
    EXPECT_EQ(Controle<QComboBox>(fenetre, "ChoixCible")->currentText(), u"Gamma"_s);
    EXPECT_EQ(Lignes(fenetre), QStringList {u"X|1|EDF|606100"_s});
    EXPECT_EQ(Controle<QLabel>(fenetre, "Compteur")->text(), u"1 règle(s) sélectionnée(s)"_s);
}

// Opened on the client file the user works on (not the first), the window shows it with the focus in the keyword
// field: the rule typed at once is that client file's and no other's, and the menu is one Shift+Tab away. A client
// file no longer listed opens the window as if none were given.
TEST_F(CadreFocusReglesTest, OuverteSurLeDossierEnCoursLeMotCleALeFocus)
{
    const qint64 atelier = NouveauDossier(mEnv, u"Atelier Martin"_s);
    const qint64 port = NouveauDossier(mEnv, u"Cafe du Port"_s);
    const qint64 menuiserie = NouveauDossier(mEnv, u"Menuiserie Blanc"_s);
    {
        WndVentilations fenetre(nullptr, port);
        Afficher(fenetre);
        auto *choix = Controle<QComboBox>(fenetre, "ChoixDossier");
        EXPECT_EQ(choix->currentText(), u"Cafe du Port"_s);
        EXPECT_EQ(QApplication::focusWidget(), Controle<QLineEdit>(fenetre, "ChampMotCle"));
        QTest::keyClicks(QApplication::focusWidget(), u"GAZ"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), u"606100"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(ReglesStockees(mEnv, port), QStringList {u"GAZ|606100|1"_s});
        EXPECT_TRUE(ReglesStockees(mEnv, atelier).isEmpty());
        EXPECT_TRUE(ReglesStockees(mEnv, menuiserie).isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), Controle<QLineEdit>(fenetre, "ChampMotCle"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), choix);
    }
    WndVentilations fenetre(nullptr, menuiserie + 100);
    Afficher(fenetre);
    EXPECT_EQ(Controle<QComboBox>(fenetre, "ChoixDossier")->currentText(), u"Atelier Martin"_s);
    EXPECT_EQ(QApplication::focusWidget(), Controle<QComboBox>(fenetre, "ChoixDossier"));
}

TEST_F(CadreFocusReglesTest, SansDossierLeMenuDesDossiersGardeLeFocus)
{
    WndVentilations fenetre;
    Afficher(fenetre);
    EXPECT_EQ(QApplication::focusWidget(), Controle<QComboBox>(fenetre, "ChoixDossier"));
}

} // namespace
