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

// Menus keep the toolkit's convention on this platform: a menu is named by the choice it shows (by its own name
// only while it shows none), its label is tied to it as its Label relation, and every change of choice, from the
// keyboard on the closed menu too, is reported with the new choice.
TEST(AccessibiliteNoms, MenuNamedByChoiceWithItsLabelTied)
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
    EXPECT_EQ(interface->text(QAccessible::Name), u"Atelier Martin"_s);
    EXPECT_EQ(TestSupport::NomLu(menu), u"Dossier : Atelier Martin"_s);
    EXPECT_EQ(TestSupport::NomLu(vide), u"Journal"_s);

    annonces.Effacer();
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_M);
    EXPECT_EQ(annonces.Changements(),
        (QStringList {u"Menu valeur: Cafe du Port"_s, u"Menu valeur: Menuiserie Blanc"_s}));
    EXPECT_EQ(TestSupport::NomLu(menu), u"Dossier : Menuiserie Blanc"_s);
}

// What a window only paints is said through the focused control: its description and an alert, the same text
// twice said twice, and no focus change.
TEST(AccessibiliteNoms, AnnouncedThroughTheFocusedControl)
{
    TestSupport::AnnoncesFocus annonces;
    QWidget fenetre;
    auto *champ = new QLineEdit(&fenetre);
    champ->setObjectName(u"Champ"_s);
    champ->setAccessibleName(u"Mot-clé"_s);
    fenetre.show();
    annonces.Effacer();
    Accessibilite::Annoncer(champ, u"Saisissez le mot-clé."_s);
    Accessibilite::Annoncer(champ, u"Saisissez le mot-clé."_s);
    Accessibilite::Annoncer(nullptr, u"Rien"_s);
    const QStringList fois {
        u"Champ description: Saisissez le mot-clé."_s, u"Champ alerte: Saisissez le mot-clé."_s};
    EXPECT_EQ(annonces.Changements(), fois + fois);
    EXPECT_TRUE(annonces.Annonces().isEmpty());
    EXPECT_EQ(champ->accessibleName(), u"Mot-clé"_s);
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
