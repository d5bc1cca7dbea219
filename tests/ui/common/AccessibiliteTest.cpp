#include "ui/common/Accessibilite.h"

#include "outputs/RapportPdf.h"
#include "platform/DossierExecutable.h"
#include "platform/OuvreurSysteme.h"
#include "records/LigneEcriture.h"
#include "storage/Environnement.h"
#include "support/DossierTemporaire.h"
#include "support/EnvironnementFenetres.h"
#include "support/NomsAccessibles.h"
#include "ui/common/DossierTemporairePrive.h"
#include "ui/common/WndAideImportCoala.h"
#include "ui/common/WndApercuImpression.h"
#include "ui/common/WndRapportErreur.h"

#include <QAbstractItemView>
#include <QAccessible>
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

// A menu is named by its name, else by its label, and only when it has neither by its choice; its choice stays
// its value, and the toolkit's children and actions of a combo box are kept.
TEST(AccessibiliteNoms, MenuNamedByLabelNotByChoice)
{
    QWidget fenetre;
    auto *mise = new QHBoxLayout(&fenetre);
    auto *libelle = new QLabel(u"Dossier"_s, &fenetre);
    auto *parLibelle = new QComboBox(&fenetre);
    parLibelle->addItems({u"Atelier Martin"_s, u"SARL Durand"_s});
    libelle->setBuddy(parLibelle);
    auto *parNom = new QComboBox(&fenetre);
    parNom->addItem(u"Remplacer"_s);
    parNom->setAccessibleName(u"Mots-clés existants"_s);
    auto *sansNom = new QComboBox(&fenetre);
    sansNom->addItem(u"Seul choix"_s);
    auto *modifiable = new QComboBox(&fenetre);
    modifiable->setEditable(true);
    modifiable->setAccessibleName(u"Compte"_s);
    modifiable->setEditText(u"512000"_s);
    for (QWidget *w :
        {static_cast<QWidget *>(libelle), static_cast<QWidget *>(parLibelle), static_cast<QWidget *>(parNom),
            static_cast<QWidget *>(sansNom), static_cast<QWidget *>(modifiable)})
        mise->addWidget(w);
    fenetre.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));

    struct Cas
    {
        QComboBox *Menu;
        QString Nom;
        QString Valeur;
        int Enfants;
    };
    for (const Cas &c : {Cas {parLibelle, u"Dossier"_s, u"Atelier Martin"_s, 1},
             Cas {parNom, u"Mots-clés existants"_s, u"Remplacer"_s, 1},
             Cas {sansNom, u"Seul choix"_s, u"Seul choix"_s, 1},
             Cas {modifiable, u"Compte"_s, u"512000"_s, 2}}) {
        QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(c.Menu);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->role(), QAccessible::ComboBox);
        EXPECT_EQ(menu->text(QAccessible::Name), c.Nom);
        EXPECT_EQ(menu->text(QAccessible::Value), c.Valeur);
        ASSERT_EQ(menu->childCount(), c.Enfants);
        EXPECT_EQ(menu->child(0)->object(), c.Menu->view());
        EXPECT_EQ(menu->indexOfChild(menu->child(0)), 0);
        if (c.Enfants == 2) {
            EXPECT_EQ(menu->indexOfChild(menu->child(1)), 1);
        }
    }

    parLibelle->setCurrentIndex(1);
    QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(parLibelle);
    EXPECT_EQ(menu->text(QAccessible::Name), u"Dossier"_s);
    EXPECT_EQ(menu->text(QAccessible::Value), u"SARL Durand"_s);

    // "showMenu" opens the list and closes it again, as the toolkit's combo box does.
    QAccessibleActionInterface *actions = menu->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_TRUE(QTest::qWaitFor([&] { return parLibelle->view()->isVisible(); }, 10000));
    EXPECT_TRUE(menu->state().expanded);
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !parLibelle->view()->isVisible(); }, 10000));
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
