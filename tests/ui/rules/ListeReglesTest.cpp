// The rule list alone, on a bare parent: the filter, the ranks it keeps, the selection, the moves and the
// empty-state message.
#include "ui/rules/ListeRegles.h"

#include "OutilsRegles.h"
#include "records/NormalisationTexte.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;
using namespace OutilsRegles;

namespace {

class ListeReglesTest : public ::testing::Test
{
protected:
    ListeReglesTest()
    {
        // LOYER → 613200, GAZ → 606100, EDF GAZ → 606200, Électricité → 606300, ids 10, 20…
        const QList<std::pair<QString, QString>> regles = {{u"LOYER"_s, u"613200"_s}, {u"GAZ"_s, u"606100"_s},
            {u"EDF GAZ"_s, u"606200"_s}, {u"Électricité"_s, u"606300"_s}};
        QList<RegleVentilation> tous;
        QList<QString> comptes;
        for (const auto &[motCle, compte] : regles) {
            RegleVentilation regle;
            regle.Id = 10 * (tous.size() + 1);
            regle.Declencheur = motCle;
            regle.CompteAffectation = compte;
            regle.AppliquerNormalisation();
            tous.append(regle);
            comptes.append(NormalisationTexte::NormaliserTexte(compte));
        }
        mListe.Remplacer(tous, comptes);
    }

    QStringList Rangs() const
    {
        QStringList rangs;
        for (const QString &ligne : Lignes(mParent))
            rangs.append(ligne.section(u'|', 0, 1));
        return rangs;
    }

    QWidget mParent;
    ListeRegles mListe {&mParent};
};

// The filter keeps every rule whose keyword (accents and case folded) or account holds it, with its rank in the
// whole list; a filter of spaces keeps them all.
TEST_F(ListeReglesTest, FilterKeepsRanks)
{
    const QList<std::pair<QString, QStringList>> cas = {
        {u"gaz"_s, {u"2|GAZ"_s, u"3|EDF GAZ"_s}},
        {u"ELECTRI"_s, {u"4|Électricité"_s}},
        {u"6062"_s, {u"3|EDF GAZ"_s}},
        {u"   "_s, {u"1|LOYER"_s, u"2|GAZ"_s, u"3|EDF GAZ"_s, u"4|Électricité"_s}},
        {u"inconnu"_s, {}},
    };
    for (const auto &[filtre, attendu] : cas) {
        mListe.ChampRecherche()->setText(filtre);
        EXPECT_EQ(Rangs(), attendu) << filtre.toStdString();
        EXPECT_EQ(mListe.Filtree(), !filtre.trimmed().isEmpty()) << filtre.toStdString();
    }
}

// The selected rule and its rank follow the row under a filter; a rebuild drops the selection.
TEST_F(ListeReglesTest, SelectionGivesRuleAndRank)
{
    EXPECT_FALSE(mListe.RegleSelectionnee());
    EXPECT_EQ(mListe.RangSelectionne(), 0);
    QSignalSpy selection(&mListe, &ListeRegles::SelectionChangee);
    mListe.ChampRecherche()->setText(u"gaz"_s);
    SelectionnerLigne(mParent, 1);
    EXPECT_EQ(selection.count(), 1);
    ASSERT_TRUE(mListe.RegleSelectionnee());
    EXPECT_EQ(mListe.RegleSelectionnee()->Id, 30);
    EXPECT_EQ(mListe.RangSelectionne(), 3);
    EXPECT_EQ(mListe.RangDe(*mListe.RegleSelectionnee()), 3);
    mListe.Rafraichir();
    EXPECT_FALSE(mListe.RegleSelectionnee());
}

// A move swaps the selected rule with its neighbour and keeps it selected; none under a filter, past either end or
// without a selection.
TEST_F(ListeReglesTest, MoveSwapsWithNeighbour)
{
    EXPECT_FALSE(mListe.DeplacerSelection(-1));
    SelectionnerLigne(mParent, 1);
    ASSERT_TRUE(mListe.DeplacerSelection(-1));
    EXPECT_EQ(Rangs(), (QStringList {u"1|GAZ"_s, u"2|LOYER"_s, u"3|EDF GAZ"_s, u"4|Électricité"_s}));
    EXPECT_EQ(LignesSelectionnees(mParent), QList<int> {0});
    EXPECT_FALSE(mListe.DeplacerSelection(-1));
    // The accounts move with their rules: the filter by account still finds LOYER.
    mListe.ChampRecherche()->setText(u"613"_s);
    EXPECT_EQ(Rangs(), QStringList {u"2|LOYER"_s});
    SelectionnerLigne(mParent, 0);
    EXPECT_FALSE(mListe.DeplacerSelection(+1));
}

// The empty-state message shows its text only while no row is shown.
TEST_F(ListeReglesTest, EmptyStateOnlyWithoutRows)
{
    mListe.MontrerEtatVide(u"Aucune règle ne correspond à ce filtre."_s);
    EXPECT_TRUE(mListe.MessageVide()->isHidden());
    mListe.ChampRecherche()->setText(u"inconnu"_s);
    mListe.MontrerEtatVide(u"Aucune règle ne correspond à ce filtre."_s);
    EXPECT_FALSE(mListe.MessageVide()->isHidden());
    EXPECT_EQ(mListe.MessageVide()->text(), u"Aucune règle ne correspond à ce filtre."_s);
}

} // namespace
