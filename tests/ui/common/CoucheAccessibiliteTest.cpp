#include "ui/common/accessibilite/CoucheAccessibilite.h"

#include "support/AnnoncesFocus.h"
#include "ui/common/accessibilite/Accessibilite.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

using Partie = CoucheAccessibilite::Partie;

// A key typed in a field reaches the accessibility layer's filters in their one order, whatever order they were
// first needed in (the notices' first here): key order, dialogs, notices, then the bridge's handler with the text
// the key inserted.
TEST(CoucheAccessibilite, AKeyReachesTheFiltersInTheirOrder)
{
    TestSupport::AnnoncesFocus annonces;
    QWidget fenetre;
    auto *champ = new QLineEdit(&fenetre);
    champ->setAccessibleName(u"Mot-clé"_s);
    new QVBoxLayout(&fenetre);
    fenetre.layout()->addWidget(champ);
    fenetre.show();
    QApplication::setActiveWindow(&fenetre);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre));
    champ->setFocus();
    Accessibilite::Annoncer(champ, u"Règle ajoutée."_s);
    Accessibilite::Installer();
    QCoreApplication::processEvents();

    std::vector<Partie> vues;
    CoucheAccessibilite::Instance().Temoigner([&vues](Partie partie) {
        if (std::ranges::find(vues, partie) == vues.end())
            vues.push_back(partie);
    });
    QTest::keyClick(champ, Qt::Key_A);
    CoucheAccessibilite::Instance().Temoigner({});

    EXPECT_EQ(vues, (std::vector {Partie::OrdreTouches, Partie::Dialogues, Partie::Annonces, Partie::Pont}));
    EXPECT_EQ(champ->text(), u"a"_s);
}

} // namespace
