// The rule entry alone, on a bare parent: its checks, the rule it hands over, its editing mode and the button
// that Return presses.
#include "ui/rules/SaisieRegle.h"

#include "OutilsRegles.h"
#include "ui/rules/TextesVentilations.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;
using namespace OutilsRegles;

namespace {

class SaisieRegleTest : public ::testing::Test
{
protected:
    QLineEdit *Champ(const char *nom) { return Controle<QLineEdit>(mParent, nom); }
    QPushButton *Bouton(const char *nom) { return Controle<QPushButton>(mParent, nom); }
    QString Message() { return Controle<QLabel>(mParent, "MessageErreur")->text(); }

    QDialog mParent;
    SaisieRegle mSaisie {&mParent};
};

// A keyword and an account are asked for in that order; a rule typed with both is handed over trimmed.
TEST_F(SaisieRegleTest, ChecksThenHandsRuleOver)
{
    QSignalSpy validee(&mSaisie, &SaisieRegle::RegleValidee);
    struct Cas
    {
        QString MotCle, Compte, Message;
    };
    for (const Cas &cas : {Cas {u"  "_s, u"606100"_s, TextesVentilations::MotCleManquant},
             Cas {u"EDF"_s, u" "_s, TextesVentilations::CompteManquant},
             Cas {u" EDF "_s, u" 606100 "_s, {}}}) {
        Champ("ChampMotCle")->setText(cas.MotCle);
        Champ("ChampCompte")->setText(cas.Compte);
        Bouton("BoutonValider")->click();
        EXPECT_EQ(Message(), cas.Message) << cas.MotCle.toStdString();
    }
    ASSERT_EQ(validee.count(), 1);
    const auto regle = validee.at(0).at(0).value<RegleVentilation>();
    EXPECT_EQ(regle.Declencheur, u"EDF"_s);
    EXPECT_EQ(regle.CompteAffectation, u"606100"_s);
    EXPECT_EQ(regle.Id, 0);
}

// A refused prerequisite hands nothing over.
TEST_F(SaisieRegleTest, RefusedPrerequisiteHandsNothing)
{
    QSignalSpy validee(&mSaisie, &SaisieRegle::RegleValidee);
    QObject::connect(&mSaisie, &SaisieRegle::ValidationDemandee, &mParent,
        [this] { mSaisie.Refuser(u"Choisissez d'abord un dossier."_s, &mParent); });
    Champ("ChampMotCle")->setText(u"EDF"_s);
    Champ("ChampCompte")->setText(u"606100"_s);
    mSaisie.ValiderSaisie();
    EXPECT_EQ(validee.count(), 0);
    EXPECT_EQ(Message(), u"Choisissez d'abord un dossier."_s);
}

// Modifying hands the rule over with its Id; "Annuler" goes back to adding with empty fields.
TEST_F(SaisieRegleTest, ModificationAndItsCancel)
{
    QSignalSpy validee(&mSaisie, &SaisieRegle::RegleValidee);
    QSignalSpy abandon(&mSaisie, &SaisieRegle::ModificationAbandonnee);
    RegleVentilation regle;
    regle.Id = 42;
    regle.Declencheur = u"GAZ"_s;
    regle.CompteAffectation = u"606100"_s;
    mSaisie.Modifier(regle);
    EXPECT_EQ(Bouton("BoutonValider")->text(), u"Enregistrer"_s);
    EXPECT_FALSE(Bouton("BoutonAnnulerEdition")->isHidden());
    Bouton("BoutonValider")->click();
    ASSERT_EQ(validee.count(), 1);
    EXPECT_EQ(validee.at(0).at(0).value<RegleVentilation>().Id, 42);

    Bouton("BoutonAnnulerEdition")->click();
    EXPECT_EQ(abandon.count(), 1);
    EXPECT_EQ(mSaisie.IdEnModification(), 0);
    EXPECT_EQ(Bouton("BoutonValider")->text(), u"Ajouter"_s);
    EXPECT_TRUE(Bouton("BoutonAnnulerEdition")->isHidden());
    EXPECT_FALSE(mSaisie.Remplie());
}

// Return presses the add button while a field holds text, the other button once both are empty again (a
// dialog keeps one default button).
TEST_F(SaisieRegleTest, DefaultButtonFollowsTyping)
{
    QPushButton fermer(&mParent);
    fermer.setDefault(true);
    mSaisie.DefinirBoutonSansSaisie(&fermer);
    Champ("ChampCompte")->setText(u"6"_s);
    EXPECT_TRUE(Bouton("BoutonValider")->isDefault());
    EXPECT_FALSE(fermer.isDefault());
    Champ("ChampCompte")->clear();
    EXPECT_TRUE(fermer.isDefault());
    EXPECT_FALSE(Bouton("BoutonValider")->isDefault());
}

} // namespace
