#include "ui/common/Accessibilite.h"

#include "outputs/RapportPdf.h"
#include "platform/DossierExecutable.h"
#include "platform/OuvreurSysteme.h"
#include "records/LigneEcriture.h"
#include "storage/Environnement.h"
#include "support/AnnoncesFocus.h"
#include "support/DossierTemporaire.h"
#include "support/EnvironnementFenetres.h"
#include "support/NomsAccessibles.h"
#include "ui/common/DossierTemporairePrive.h"
#include "ui/common/WndAideImportCoala.h"
#include "ui/common/WndApercuImpression.h"
#include "ui/common/WndRapportErreur.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using TestSupport::ControlesSansNom;
using TestSupport::NomAccessible;

namespace {

TEST(AccessibiliteNoms, LabelTextBecomesName)
{
    const std::pair<QString, QString> cas[] = {
        {u"&Dossier :"_s, u"Dossier"_s},
        {u"Mot de passe :"_s, u"Mot de passe"_s},
        {u"  Compte d'affectation  "_s, u"Compte d'affectation"_s},
        {u"R&&D :"_s, u"R&D"_s},
        {u"Conservation (0 = sans limite)"_s, u"Conservation (0 = sans limite)"_s},
        {u"Heure : 10:30"_s, u"Heure : 10:30"_s},
        {QString(), QString()},
    };
    for (const auto &[texte, nom] : cas)
        EXPECT_EQ(Accessibilite::NomDuLibelle(texte), nom) << texte.toStdString();
}

TEST(AccessibiliteNoms, TiedLabelNamesField)
{
    QWidget fenetre;
    auto *libelle = new QLabel(u"Compte d'&attente :"_s, &fenetre);
    auto *champ = new QLineEdit(&fenetre);
    EXPECT_EQ(Accessibilite::Lier(libelle, champ), champ);
    EXPECT_EQ(libelle->buddy(), champ);
    EXPECT_EQ(NomAccessible(champ), u"Compte d'attente"_s);
    // A screen reader also finds the label through the control's relations.
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(champ);
    const auto relations = interface->relations(QAccessible::Label);
    ASSERT_EQ(relations.size(), 1);
    EXPECT_EQ(relations.first().first->object(), libelle);
}

// A menu is named by the choice it shows (its label, tied to it, is not its name: a reader says the label through
// the tie), offers that choice as its text, wholly selected, which is what a screen reader reads as a menu's
// value, and tells every new choice, from the keyboard on the closed menu too, as that text inserted. A letter
// typed on the closed menu leaves the focus on the menu.
TEST(AccessibiliteNoms, MenuSaysItsLabelAndEachChoice)
{
    TestSupport::AnnoncesFocus annonces;
    QWidget fenetre;
    auto *mise = new QHBoxLayout(&fenetre);
    auto *libelle = new QLabel(u"Dossier"_s, &fenetre);
    auto *menu = Accessibilite::Lier(libelle, new QComboBox(&fenetre));
    menu->setObjectName(u"Menu"_s);
    auto *vide = Accessibilite::Lier(new QLabel(u"Journal :"_s, &fenetre), new QComboBox(&fenetre));
    mise->addWidget(libelle);
    mise->addWidget(menu);
    mise->addWidget(vide);
    menu->addItems({u"Atelier Martin"_s, u"Cafe du Port"_s, u"Menuiserie Blanc"_s});
    fenetre.show();
    QApplication::setActiveWindow(&fenetre);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre));
    menu->setFocus(Qt::TabFocusReason);

    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(menu);
    ASSERT_NE(interface, nullptr);
    EXPECT_EQ(interface->role(), QAccessible::ComboBox);
    EXPECT_TRUE(menu->accessibleName().isEmpty());
    EXPECT_EQ(interface->text(QAccessible::Name), u"Atelier Martin"_s);
    EXPECT_EQ(TestSupport::NomLu(menu), u"Dossier : Atelier Martin"_s);
    EXPECT_EQ(TestSupport::NomLu(vide), u"Journal"_s);
    ASSERT_EQ(interface->childCount(), 1);
    EXPECT_EQ(interface->child(0)->object(), menu->view());
    QAccessibleTextInterface *texte = interface->textInterface();
    ASSERT_NE(texte, nullptr);
    int debut = -1;
    int fin = -1;
    EXPECT_EQ(texte->text(0, texte->characterCount()), u"Atelier Martin"_s);
    ASSERT_EQ(texte->selectionCount(), 1);
    texte->selection(0, &debut, &fin);
    EXPECT_EQ(std::pair(debut, fin), std::pair(0, 14));

    annonces.Effacer();
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_M);
    QStringList changements = annonces.Changements();
    changements.removeIf([](const QString &c) { return !c.startsWith(u"Menu texte: "_s); });
    EXPECT_EQ(changements, (QStringList {u"Menu texte: Cafe du Port"_s, u"Menu texte: Menuiserie Blanc"_s}));
    EXPECT_EQ(texte->text(0, texte->characterCount()), u"Menuiserie Blanc"_s);
    EXPECT_EQ(TestSupport::NomLu(menu), u"Dossier : Menuiserie Blanc"_s);
    EXPECT_EQ(QApplication::focusWidget(), menu);
    EXPECT_TRUE(annonces.Annonces().isEmpty()) << annonces.Annonces().join(u", "_s).toStdString();
    // Opened, its list shows the choice as its current item, which a reader is told of there.
    menu->showPopup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->view()->isVisible(); }));
    EXPECT_EQ(menu->view()->currentIndex().row(), 2);
    EXPECT_TRUE(interface->state().expanded);
    QTest::keyClick(menu->view(), Qt::Key_Up);
    EXPECT_EQ(
        annonces.Annonces().value(annonces.Annonces().size() - 1), u"QComboBoxListView ligne 1, colonne 0"_s)
        << annonces.Annonces().join(u", "_s).toStdString();
    menu->hidePopup();
    // A name given to a menu wins over its choice.
    vide->setAccessibleName(u"Journal de banque"_s);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(vide)->text(QAccessible::Name), u"Journal de banque"_s);
}

// What a window only paints is said where a reader speaks it. With the focus on the control, the focus stays
// there and the window shows a notification named by the text (the same text twice appears twice), which goes
// after a while; through another control, the text is its description and the focus goes to it once, the
// description taken back once the focus has left it.
TEST(AccessibiliteNoms, AnnouncedAndTakenBack)
{
    TestSupport::AnnoncesFocus annonces;
    QWidget fenetre;
    auto *mise = new QHBoxLayout(&fenetre);
    auto *champ = new QLineEdit(&fenetre);
    champ->setObjectName(u"Champ"_s);
    champ->setAccessibleName(u"Mot-clé"_s);
    auto *autre = new QLineEdit(&fenetre);
    autre->setObjectName(u"Autre"_s);
    autre->setAccessibleName(u"Compte"_s);
    autre->setAccessibleDescription(u"Compte du plan"_s);
    mise->addWidget(champ);
    mise->addWidget(autre);
    fenetre.show();
    QApplication::setActiveWindow(&fenetre);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre));
    champ->setFocus(Qt::TabFocusReason);
    annonces.Effacer();

    Accessibilite::Annoncer(champ, u"Saisissez le mot-clé."_s);
    Accessibilite::Annoncer(champ, u"Saisissez le mot-clé."_s);
    Accessibilite::Annoncer(nullptr, u"Rien"_s);
    QStringList apparitions = annonces.Changements();
    apparitions.removeIf([](const QString &c) { return !c.contains(u" apparition: "_s); });
    EXPECT_EQ(apparitions, QStringList(2, u"AnnonceLecteur apparition: Saisissez le mot-clé."_s));
    EXPECT_TRUE(annonces.Annonces().isEmpty());
    EXPECT_EQ(champ->accessibleName(), u"Mot-clé"_s);
    EXPECT_TRUE(champ->accessibleDescription().isEmpty());
    EXPECT_EQ(Accessibilite::AnnonceEnCours(), u"Saisissez le mot-clé."_s);
    EXPECT_EQ(QApplication::focusWidget(), champ);
    EXPECT_EQ(QApplication::activeWindow(), &fenetre);

    annonces.Effacer();
    Accessibilite::Annoncer(autre, u"Saisissez le compte."_s);
    EXPECT_EQ(annonces.Annonces(), QStringList {u"Autre"_s});
    EXPECT_EQ(autre->accessibleDescription(), u"Saisissez le compte."_s);
    annonces.Effacer();
    champ->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return autre->accessibleDescription() == u"Compte du plan"_s; }));
    EXPECT_EQ(annonces.Annonces(), QStringList {u"Champ"_s});
    EXPECT_EQ(autre->accessibleName(), u"Compte"_s);
}

// The walk itself: a field, a list and a menu without a name are each reported, and nothing once named.
TEST(AccessibiliteNoms, WalkReportsUnnamedControls)
{
    QWidget fenetre;
    auto *champ = new QLineEdit(&fenetre);
    champ->setObjectName(u"ChampSansNom"_s);
    auto *menu = new QComboBox(&fenetre);
    menu->setObjectName(u"MenuSansNom"_s);
    auto *cache = new QLineEdit(&fenetre);
    cache->setObjectName(u"ChampCache"_s);
    cache->hide();
    EXPECT_EQ(ControlesSansNom(&fenetre).size(), 3) << ControlesSansNom(&fenetre).join(u"; "_s).toStdString();
    champ->setAccessibleName(u"Mot-clé"_s);
    menu->setAccessibleName(u"Dossier"_s);
    cache->setAccessibleName(u"Filtre"_s);
    EXPECT_TRUE(ControlesSansNom(&fenetre).isEmpty())
        << ControlesSansNom(&fenetre).join(u"; "_s).toStdString();
}

class AccessibiliteFenetresCommunes : public ::testing::Test
{
protected:
    AccessibiliteFenetresCommunes()
    {
        DossierExecutable::Remplacer(mExecutable.Chemin());
        DossierTemporairePrive::Remplacer(mTemporaire.Chemin());
        WndAideImportCoala::OublierImageAide();
        OuvreurSysteme::Remplacer([](const QUrl &) { return true; });
    }
    ~AccessibiliteFenetresCommunes() override
    {
        OuvreurSysteme::Remplacer(nullptr);
        WndAideImportCoala::OublierImageAide();
        DossierTemporairePrive::Remplacer(std::nullopt);
        DossierExecutable::Remplacer(std::nullopt);
    }

    TestSupport::EnvironnementFenetres mEnv;
    TestSupport::DossierTemporaire mExecutable;
    TestSupport::DossierTemporaire mTemporaire;
};

TEST_F(AccessibiliteFenetresCommunes, EveryControlNamed)
{
    auto rapport = std::make_shared<RapportPdf>(u"Dossiers clients"_s, u"1 dossier(s)"_s);
    rapport->DefinirColonnes({u"Raison sociale"_s, u"Compte"_s}, {60, 40});
    rapport->AjouterLigne({u"Alpha"_s, u"471000"_s});
    WndApercuImpression apercu;
    apercu.Preparer(rapport, u"Dossiers clients"_s, u"dossiers.pdf"_s);
    apercu.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !apercu.TravailEnCours(); }, 30000));
    EXPECT_EQ(ControlesSansNom(&apercu), QStringList());
    EXPECT_EQ(NomAccessible(apercu.findChild<QWidget *>(u"VuePdf"_s)), u"Pages du document"_s);

    Environnement::JournaliserInfo(u"Démarrage."_s);
    WndRapportErreur rapportErreur;
    rapportErreur.Preparer(u"Un fichier n'a pas pu être lu."_s, u"ErreurEntreeSortie : quillmare.ini"_s);
    rapportErreur.show();
    EXPECT_EQ(ControlesSansNom(&rapportErreur), QStringList());

    LigneEcriture ligne;
    ligne.DateEcriture = u"2024-01-05"_s;
    ligne.CodeJournal = u"BQ"_s;
    ligne.Compte = u"512000"_s;
    ligne.DebitCts = 1000;
    WndAideImportCoala aide;
    aide.Preparer({ligne});
    aide.show();
    EXPECT_EQ(ControlesSansNom(&aide), QStringList());
}

} // namespace
