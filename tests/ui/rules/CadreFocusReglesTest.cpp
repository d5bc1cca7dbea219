// The rules window and the copy window show where their keyboard focus is as soon as they open, before any Tab,
// and what is typed at once in the rules window goes to a rule, never to the choice of the client file.
#include "OutilsRegles.h"
#include "ui/common/CadreFocus.h"
#include "ui/rules/WndImportVentilations.h"
#include "ui/rules/WndVentilations.h"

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

TEST_F(CadreFocusReglesTest, LaFenetreDesReglesMontreSonFocusDesLOuverture)
{
    const qint64 martin = NouveauDossier(mEnv, u"Boulangerie Martin"_s);
    NouveauDossier(mEnv, u"Menuiserie Blanc"_s);
    NouvelleRegle(mEnv, martin, u"EDF"_s, u"606100"_s, 1);
    for (const bool sombre : {false, true}) {
        SCOPED_TRACE(sombre ? "sombre" : "clair");
        TestSupport::EnvironnementFenetres::ModeSombre(sombre);
        WndVentilations fenetre;
        Afficher(fenetre);
        // A client file is chosen: the keyword field waits for the rule.
        EXPECT_EQ(QApplication::focusWidget(), Controle<QLineEdit>(fenetre, "ChampMotCle"));
        VerifierCadreVisible(fenetre, Controle<QPushButton>(fenetre, "BoutonFermer"));
        // The client-file menu, reached without the Tab key (a click), shows its frame too.
        auto *choix = Controle<QComboBox>(fenetre, "ChoixDossier");
        choix->setFocus(Qt::MouseFocusReason);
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

TEST_F(CadreFocusReglesTest, CeQuiEstTapeALOuvertureDevientUneRegleDuDossierAffiche)
{
    const qint64 martin = NouveauDossier(mEnv, u"Boulangerie Martin"_s);
    const qint64 blanc = NouveauDossier(mEnv, u"Menuiserie Blanc"_s);
    WndVentilations fenetre;
    Afficher(fenetre);
    // "MENAGE", Tab, "615000", Return, typed at once.
    QTest::keyClicks(QApplication::focusWidget(), u"MENAGE"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), u"615000"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    EXPECT_EQ(Controle<QComboBox>(fenetre, "ChoixDossier")->currentText(), u"Boulangerie Martin"_s);
    EXPECT_EQ(ReglesStockees(mEnv, martin), QStringList {u"MENAGE|615000|1"_s});
    EXPECT_TRUE(ReglesStockees(mEnv, blanc).isEmpty());
    EXPECT_TRUE(fenetre.isVisible());
    EXPECT_TRUE(mEnv.Dialogues().Affichages().isEmpty());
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

TEST_F(CadreFocusReglesTest, SansDossierLeMenuDesDossiersGardeLeFocus)
{
    WndVentilations fenetre;
    Afficher(fenetre);
    EXPECT_EQ(QApplication::focusWidget(), Controle<QComboBox>(fenetre, "ChoixDossier"));
}

} // namespace
