// The options page's reading of the statement in the main window's flow: a file holding several accounts lists
// them, the focus and the screen reader go to the list, the run waits for a choice and reads the account chosen;
// the count tells the lines set aside from the other warnings.
#include "FenetrePrincipaleTest.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class WndMainComptesTest : public FenetrePrincipaleTest
{
};

TEST_F(WndMainComptesTest, LeCompteDUnFichierDePlusieursComptesSeChoisitAuClavierAvantLeTraitement)
{
    const Dossier dossier = AjouterDossier(u"SARL Martin"_s);
    AjouterJournal(dossier.Id, u"Crédit Agricole"_s, u"CA"_s);
    const QString releve = Releve(u"banques/ofx_compte_et_carte.ofx"_s, u"releve.ofx"_s);
    auto pilote = InstallerServiceFactice();
    pilote->Ecritures = LignesEquilibrees(1, 2500);
    pilote->CompteLu = u"Carte …4321 : 3 opération(s) du 03/02/2024 au 25/02/2024"_s;
    Ouvrir();
    Choisir(1, 1, releve);
    AllerAuxOptions();

    auto *liste = C<QListWidget>(u"ListeComptes"_s);
    auto *lancer = C<QPushButton>(u"BoutonSuivant"_s);
    ASSERT_TRUE(liste->isVisible());
    EXPECT_EQ(liste->count(), 2);
    EXPECT_EQ(
        liste->item(0)->text(), u"Compte bancaire …5678 : 2 opération(s) du 28/02/2024 au 29/02/2024"_s);
    EXPECT_FALSE(lancer->isEnabled());
    const QString texte
        = u"Ce fichier contient les relevés de 2 comptes : choisissez dans la liste le compte à lire."_s;
    EXPECT_EQ(C<QLabel>(u"NbOperations"_s)->text(), texte);
    // The focus is on the list, which a reader says by its label's name and the count's text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == liste; }));
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(liste);
    ASSERT_NE(interface, nullptr);
    EXPECT_EQ(interface->text(QAccessible::Name), u"Compte à lire"_s);
    EXPECT_EQ(interface->text(QAccessible::Description), texte);

    QTest::keyClick(liste, Qt::Key_Down);
    QTest::keyClick(liste, Qt::Key_Down);
    EXPECT_TRUE(lancer->isEnabled());
    EXPECT_EQ(C<QLabel>(u"NbOperations"_s)->text(), u"3 opération(s) détectée(s) pour le compte choisi."_s);

    lancer->click();
    ASSERT_EQ(C<QStackedWidget>(u"PanneauPages"_s)->currentIndex(), 2);
    pilote->Avancer();
    ASSERT_TRUE(AttendreFinTraitement());
    EXPECT_EQ(pilote->CompteRecu, u"CARTE:4970123498764321"_s);
    EXPECT_TRUE(Lignes(u"JournalTraitement"_s, 1).contains(u"Compte lu : "_s + pilote->CompteLu));
}

TEST_F(WndMainComptesTest, UneEntiteGardeeNEstPasUneLigneEcartee)
{
    const Dossier dossier = AjouterDossier(u"SARL Martin"_s);
    AjouterJournal(dossier.Id, u"Crédit Agricole"_s, u"CA"_s);
    Ouvrir();
    Choisir(1, 1, Releve(u"banques/ofx_entite_gardee.ofx"_s, u"entite.ofx"_s));
    AllerAuxOptions();
    EXPECT_EQ(C<QLabel>(u"NbOperations"_s)->text(),
        u"1 opération(s) détectée(s) dans le fichier.  (1 avertissement(s))"_s);
    EXPECT_TRUE(C<QPushButton>(u"BoutonSuivant"_s)->isEnabled());
    EXPECT_TRUE(C<QListWidget>(u"ListeComptes"_s)->isHidden());
}

// With the account list shown, Tab goes from the list to the options, then to the bottom row, and back to the list;
// "Lancer le traitement" is passed over until an account is chosen.
TEST_F(WndMainComptesTest, LaTabulationPasseParLaListeDesComptesPuisLesOptions)
{
    const Dossier dossier = AjouterDossier(u"SARL Martin"_s);
    AjouterJournal(dossier.Id, u"Crédit Agricole"_s, u"CA"_s);
    AjouterRegle(dossier.Id, u"EDF"_s, u"606000"_s);
    Ouvrir();
    Choisir(1, 1, Releve(u"banques/ofx_compte_et_carte.ofx"_s, u"releve.ofx"_s));
    AllerAuxOptions();
    auto *liste = C<QListWidget>(u"ListeComptes"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == liste; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return C<QCheckBox>(u"CaseVentiler"_s)->isEnabled(); }));

    EXPECT_EQ(Tabuler(5),
        (QStringList {u"CaseVentiler"_s, u"CaseExcel"_s, u"CaseSansCentralisation"_s, u"BoutonQuitter"_s,
            u"ListeComptes"_s}));
    QTest::keyClick(liste, Qt::Key_Down);
    ASSERT_TRUE(C<QPushButton>(u"BoutonSuivant"_s)->isEnabled());
    EXPECT_EQ(Tabuler(5),
        (QStringList {u"CaseVentiler"_s, u"CaseExcel"_s, u"CaseSansCentralisation"_s, u"BoutonSuivant"_s,
            u"BoutonQuitter"_s}));
    EXPECT_EQ(Tabuler(1), QStringList {u"ListeComptes"_s});
    EXPECT_EQ(Tabuler(1, true), QStringList {u"BoutonQuitter"_s});
}
