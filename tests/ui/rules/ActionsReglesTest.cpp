// The tools around the rule list alone, on a bare parent with a list wired to them as the window wires it: which
// buttons they enable, the confirmations they ask and what they ask of the window.
#include "ui/rules/ActionsRegles.h"

#include "OutilsRegles.h"
#include "ui/rules/ListeRegles.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;
using namespace OutilsRegles;
using Bouton = Dialogues::Bouton;

namespace {

class ActionsReglesTest : public ::testing::Test
{
protected:
    ActionsReglesTest()
    {
        for (auto signal : {&ListeRegles::Rafraichie, &ListeRegles::SelectionChangee})
            QObject::connect(&mListe, signal, &mActions, [this] { mActions.DefinirListe(Etat(mListe)); });
    }

    static ActionsRegles::EtatListe Etat(const ListeRegles &liste)
    {
        return {liste.Tous(), liste.Affiches(), liste.RangSelectionne(), liste.Filtree()};
    }

    void Regles(int nombre)
    {
        QList<RegleVentilation> regles;
        for (int i = 1; i <= nombre; ++i) {
            RegleVentilation regle;
            regle.Id = i;
            regle.Declencheur = u"MOT%1"_s.arg(i);
            regle.CompteAffectation = u"60610%1"_s.arg(i);
            regle.AppliquerNormalisation();
            regles.append(regle);
        }
        mListe.Remplacer(regles, QList<QString>(nombre));
    }

    // Modifier, Supprimer, Purger, Imprimer, Conflits, Monter, Descendre as "1" (enabled) or "0".
    std::string Boutons()
    {
        mActions.MettreAJourBoutons();
        std::string etats;
        for (QPushButton *bouton : {mActions.BoutonModifier(), mActions.BoutonSupprimer(),
                 mActions.BoutonPurger(), mActions.BoutonImprimer(), mActions.BoutonConflits(),
                 mActions.BoutonMonter(), mActions.BoutonDescendre()})
            etats += bouton->isEnabled() ? '1' : '0';
        return etats;
    }

    TestSupport::EnvironnementFenetres mEnv;
    QWidget mParent;
    ListeRegles mListe {&mParent};
    std::optional<Dossier> mDossier;
    ActionsRegles mActions {&mParent};
};

TEST_F(ActionsReglesTest, ButtonsFollowSelectionAndCount)
{
    struct Cas
    {
        int Regles;
        int Ligne; // selected row, -1 for none
        const char *Attendu;
    };
    for (const Cas &cas : {Cas {0, -1, "0000000"}, Cas {1, -1, "0011000"}, Cas {1, 0, "1111000"},
             Cas {3, -1, "0011100"}, Cas {3, 0, "1111101"}, Cas {3, 1, "1111111"}, Cas {3, 2, "1111110"}}) {
        Regles(cas.Regles);
        if (cas.Ligne >= 0)
            SelectionnerLigne(mParent, cas.Ligne);
        EXPECT_EQ(Boutons(), cas.Attendu) << cas.Regles << " règles, ligne " << cas.Ligne;
    }
}

// Deletion and purge are asked of the window only once confirmed; a refused confirmation asks nothing.
TEST_F(ActionsReglesTest, DeletionAndPurgeAskedOnceConfirmed)
{
    Regles(2);
    mDossier = Dossier();
    mDossier->Id = 7;
    mDossier->RaisonSociale = u"Atelier Martin"_s;
    mActions.DefinirDossier(mDossier);
    QSignalSpy suppression(&mActions, &ActionsRegles::SuppressionConfirmee);
    QSignalSpy purge(&mActions, &ActionsRegles::PurgeConfirmee);
    SelectionnerLigne(mParent, 1);
    for (const Bouton reponse : {Bouton::Annuler, Bouton::Action}) {
        mEnv.Dialogues().RepondreDemande(reponse);
        mActions.BoutonSupprimer()->click();
        mEnv.Dialogues().RepondreDemande(reponse);
        mActions.BoutonPurger()->click();
    }
    ASSERT_EQ(suppression.count(), 1);
    EXPECT_EQ(suppression.at(0).at(0).value<RegleVentilation>().Id, 2);
    ASSERT_EQ(purge.count(), 1);
    EXPECT_EQ(purge.at(0).at(0).value<Dossier>().Id, 7);
    EXPECT_EQ(mEnv.Dialogues().Dernier().Texte, u"Supprimer les 2 règles de ce dossier ?"_s);
}

// A move is asked of the window without a filter only; under one the user is told to clear it.
TEST_F(ActionsReglesTest, MoveAskedWithoutFilterOnly)
{
    Regles(3);
    QSignalSpy deplacement(&mActions, &ActionsRegles::DeplacementDemande);
    SelectionnerLigne(mParent, 1);
    mActions.BoutonMonter()->click();
    mActions.BoutonDescendre()->click();
    ASSERT_EQ(deplacement.count(), 2);
    EXPECT_EQ(deplacement.at(0).at(0).toLongLong(), -1);
    EXPECT_EQ(deplacement.at(1).at(0).toLongLong(), 1);
    mListe.ChampRecherche()->setText(u"mot"_s);
    SelectionnerLigne(mParent, 1);
    mActions.BoutonMonter()->click();
    EXPECT_EQ(deplacement.count(), 2);
    EXPECT_TRUE(mEnv.Dialogues().Messages().last().startsWith(u"Videz le filtre"_s));
}

// The tools know the list only by what is handed to them: a rule selected there is deleted, its rank moved; once
// the list hands over a client file without rules, nothing is asked of the window.
TEST(ActionsReglesSeules, AgissentSurLaListeRemise)
{
    TestSupport::EnvironnementFenetres env;
    QWidget parent;
    ActionsRegles actions {&parent};
    actions.DefinirDossier(Dossier());
    QSignalSpy suppression(&actions, &ActionsRegles::SuppressionConfirmee);
    QSignalSpy deplacement(&actions, &ActionsRegles::DeplacementDemande);
    QList<RegleVentilation> regles(3);
    for (int i = 0; i < regles.size(); ++i)
        regles[i].Id = 10 + i;
    actions.DefinirListe({regles, {0, 1, 2}, 3, false});
    actions.MettreAJourBoutons();
    EXPECT_TRUE(actions.BoutonMonter()->isEnabled());
    EXPECT_FALSE(actions.BoutonDescendre()->isEnabled());
    actions.BoutonMonter()->click();
    env.Dialogues().RepondreDemande(Bouton::Action);
    actions.BoutonSupprimer()->click();
    ASSERT_EQ(deplacement.count(), 1);
    EXPECT_EQ(deplacement.at(0).at(0).toLongLong(), -1);
    ASSERT_EQ(suppression.count(), 1);
    EXPECT_EQ(suppression.at(0).at(0).value<RegleVentilation>().Id, 12);

    actions.DefinirListe({});
    actions.MettreAJourBoutons();
    for (QPushButton *bouton : {actions.BoutonModifier(), actions.BoutonSupprimer(), actions.BoutonPurger(),
             actions.BoutonImprimer(), actions.BoutonConflits()})
        EXPECT_FALSE(bouton->isEnabled()) << bouton->objectName().toStdString();
    // Pressed all the same (a key press queued before the list changed), they act on the list handed over.
    actions.BoutonSupprimer_Pressed();
    actions.BoutonPurger_Pressed();
    EXPECT_EQ(suppression.count(), 1);
    EXPECT_EQ(env.Dialogues().Messages(), QStringList {u"Ce dossier ne contient aucune règle."_s});
}

} // namespace
