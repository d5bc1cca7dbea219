#include "ui/common/accessibilite/CoucheAccessibilite.h"

#include "support/AnnoncesFocus.h"
#include "ui/common/accessibilite/Accessibilite.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

using Partie = CoucheAccessibilite::Partie;

// A window holding one field, "Champ", named "Mot-clé".
struct FenetreAChamp
{
    FenetreAChamp()
    {
        champ->setObjectName(u"Champ"_s);
        champ->setAccessibleName(u"Mot-clé"_s);
        new QVBoxLayout(&fenetre);
        fenetre.layout()->addWidget(champ);
    }

    // The window shown and active, the field focused.
    bool Montrer()
    {
        fenetre.show();
        QApplication::setActiveWindow(&fenetre);
        if (!QTest::qWaitForWindowActive(&fenetre))
            return false;
        champ->setFocus();
        return true;
    }

    QWidget fenetre;
    QLineEdit *champ = new QLineEdit(&fenetre);
};

// A key typed in a field reaches the accessibility layer's filters in their one order, whatever order they were
// first needed in (the notices' first here): key order, dialogs, notices, then the bridge's handler with the text
// the key inserted.
TEST(CoucheAccessibilite, AKeyReachesTheFiltersInTheirOrder)
{
    TestSupport::AnnoncesFocus annonces;
    FenetreAChamp f;
    ASSERT_TRUE(f.Montrer());
    auto &[fenetre, champ] = f;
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

// A notice over a field: an object of the field's window, beside it, so that the reader's focus goes there and
// back within the window and the reader says neither its title nor its heading again; told by its focus alone.
// The user's next key ends it. The bridge hands a key on to the field only once the reader's registry has
// answered, the event loop turned meanwhile: the field's first change then tells the field's focus again, after
// the notice's, with the text as its description, for a reader far behind that drops the notice's focus event for
// the field's.
TEST(CoucheAccessibilite, ANoticeBesideTheFieldThenTheFieldToldAgainAfterAKeyHandedOnLater)
{
    TestSupport::AnnoncesFocus annonces;
    Accessibilite::Installer();
    FenetreAChamp f;
    ASSERT_TRUE(f.Montrer());
    auto &[fenetre, champ] = f;
    annonces.Effacer();

    const QString texte = u"Règle ajoutée, rang 1 : EAU → 625100."_s;
    Accessibilite::Annoncer(champ, texte);
    auto *notification = fenetre.findChild<QWidget *>(u"AnnonceLecteur"_s);
    ASSERT_NE(notification, nullptr);
    EXPECT_FALSE(notification->isWindow());
    EXPECT_EQ(notification->window(), &fenetre);
    EXPECT_EQ(annonces.Annonces(), QStringList {u"AnnonceLecteur"_s});
    EXPECT_TRUE(annonces.Changements().filter(u" apparition: "_s).isEmpty())
        << annonces.Changements().join(u", "_s).toStdString();

    // The key reaches the application's filters, read; the field gets it later.
    QTest::qWait(1600);
    QKeyEvent touche(QEvent::KeyPress, Qt::Key_G, Qt::ShiftModifier, u"G"_s);
    QApplication::sendEvent(&fenetre, &touche);
    ASSERT_TRUE(QTest::qWaitFor([] { return Accessibilite::AnnonceEnCours().isEmpty(); }, 5000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    champ->insert(u"G"_s);

    EXPECT_EQ(annonces.Annonces(), (QStringList {u"AnnonceLecteur"_s, u"Champ"_s}));
    EXPECT_EQ(champ->accessibleDescription(), texte);
}

} // namespace
