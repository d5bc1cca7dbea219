// Every window shows its focus frame from the moment it opens, without a first Tab: a menu, a button, a check
// box and a field that have the focus are drawn differently from the same control without it, in both palettes.
#include "ui/common/apparence/CadreFocus.h"

#include "support/EnvironnementFenetres.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

class CadreFocusTest : public ::testing::Test
{
protected:
    CadreFocusTest() { CadreFocus::Installer(); }
    ~CadreFocusTest() override
    {
        CadreFocus::Retirer();
        TestSupport::EnvironnementFenetres::ModeSombre(false);
    }

    static QImage Pixels(QWidget &fenetre, QWidget *controle)
    {
        QCoreApplication::processEvents();
        return fenetre.grab(QRect(controle->mapTo(&fenetre, QPoint(0, 0)), controle->size())).toImage();
    }

    TestSupport::EnvironnementFenetres mEnv;
};

TEST_F(CadreFocusTest, ChaqueControleMontreSonFocusDesLOuverture)
{
    for (const bool sombre : {false, true}) {
        SCOPED_TRACE(sombre ? "sombre" : "clair");
        TestSupport::EnvironnementFenetres::ModeSombre(sombre);
        QDialog fenetre;
        auto *choix = new QComboBox(&fenetre);
        choix->addItems({u"Boulangerie Martin"_s, u"Menuiserie Blanc"_s});
        choix->setGeometry(10, 10, 200, 30);
        auto *bouton = new QPushButton(u"Nouveau"_s, &fenetre);
        bouton->setAutoDefault(false);
        bouton->setGeometry(10, 50, 120, 30);
        auto *caseACocher = new QCheckBox(u"Actif"_s, &fenetre);
        caseACocher->setGeometry(10, 90, 120, 30);
        auto *ailleurs = new QLineEdit(&fenetre);
        ailleurs->setGeometry(10, 130, 200, 30);
        fenetre.resize(240, 180);
        fenetre.show();
        QApplication::setActiveWindow(&fenetre);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre));
        // No key was pressed in the window, and the focus is given as a click or the program gives it.
        for (QWidget *controle : std::initializer_list<QWidget *> {choix, bouton, caseACocher}) {
            controle->setFocus(Qt::MouseFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), controle);
            const QImage avec = Pixels(fenetre, controle);
            ailleurs->setFocus(Qt::OtherFocusReason);
            const QImage sans = Pixels(fenetre, controle);
            EXPECT_NE(avec, sans) << controle->metaObject()->className();
        }
    }
}

TEST_F(CadreFocusTest, SeulesLesFenetresSontMarquees)
{
    QDialog fenetre;
    QMenu menu;
    menu.addAction(u"Élément"_s);
    fenetre.show();
    menu.popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    EXPECT_TRUE(fenetre.testAttribute(Qt::WA_KeyboardFocusChange));
    EXPECT_FALSE(menu.testAttribute(Qt::WA_KeyboardFocusChange));
    menu.close();

    // Once removed, a window opened later is left to the toolkit's own rule.
    CadreFocus::Retirer();
    QDialog autre;
    autre.show();
    EXPECT_FALSE(autre.testAttribute(Qt::WA_KeyboardFocusChange));
}

} // namespace
