#include "production/InclusionsMotsCles.h"

#include <QRandomGenerator>
#include <QSet>
#include <atomic>
#include <gtest/gtest.h>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// What the automaton finds in each text, as the set of other texts found.
std::vector<QSet<qint32>> Trouves(InclusionsMotsCles &automate, qint32 nombre)
{
    std::vector<QSet<qint32>> trouves(static_cast<size_t>(nombre));
    for (qint32 d = 0; d < nombre; ++d) {
        const bool fini = automate.Parcourir(
            d,
            [&](qint32 autre) {
                EXPECT_FALSE(trouves[static_cast<size_t>(d)].contains(autre)) << "found twice";
                trouves[static_cast<size_t>(d)].insert(autre);
            },
            [] { return false; });
        EXPECT_TRUE(fini);
    }
    return trouves;
}

// Distinct texts over a small alphabet, many sharing long prefixes or lying in one another, some long: each
// text's finds are exactly the other texts it contains, walked twice over the same marks' reset.
TEST(InclusionsMotsCles, TrouveExactementLesTextesContenus)
{
    QRandomGenerator hasard(65);
    for (int essai = 0; essai < 100; ++essai) {
        QSet<QString> vus;
        std::vector<QString> textes;
        const int nombre = 1 + static_cast<int>(hasard.bounded(40));
        const QString racine = u"ab"_s.repeated(static_cast<int>(hasard.bounded(50)));
        // Four units (a surrogate pair's half among them), or ten, which gives some states many children.
        const QString alphabet = essai % 2 == 0 ? u"abé\U0001F600"_s.left(4) : u"abcdefghij"_s;
        while (static_cast<int>(textes.size()) < nombre) {
            QString texte = hasard.bounded(3) == 0 ? racine : QString();
            const int longueur = 1 + static_cast<int>(hasard.bounded(hasard.bounded(2) ? 6 : 300));
            for (int c = 0; c < longueur; ++c)
                texte += alphabet[static_cast<qsizetype>(hasard.bounded(alphabet.size()))];
            if (!vus.contains(texte)) {
                vus.insert(texte);
                textes.push_back(texte);
            }
        }
        InclusionsMotsCles automate(textes, nullptr);
        ASSERT_FALSE(automate.Interrompu());
        std::vector<QSet<qint32>> attendus(textes.size());
        qsizetype caracteres = 0;
        for (size_t d = 0; d < textes.size(); ++d) {
            caracteres += textes[d].size();
            for (size_t autre = 0; autre < textes.size(); ++autre) {
                if (autre != d && textes[d].contains(textes[autre]))
                    attendus[d].insert(static_cast<qint32>(autre));
            }
        }
        EXPECT_LE(automate.NbEtats(), caracteres + 1) << essai;
        EXPECT_EQ(Trouves(automate, nombre), attendus) << essai;
        automate.OublierMarques();
        EXPECT_EQ(Trouves(automate, nombre), attendus) << essai;
    }
}

// A stop raised while the building runs ends it with nothing kept: the automaton then finds nothing. The stop is
// read within a few thousand characters of work, here while the texts are sorted (many texts) and while the trie
// is built (one text).
TEST(InclusionsMotsCles, ArretPendantLaConstruction)
{
    std::vector<QString> nombreux;
    for (int i = 0; i < 200; ++i) {
        const QString motif = QString::number(i) + u' ';
        nombreux.push_back(motif.repeated(10000 / motif.size() + 1).left(10000));
    }
    std::vector<QString> unSeul {u"x"_s.repeated(100000)};
    for (const std::vector<QString> *textes : {&nombreux, &unSeul}) {
        const std::atomic<bool> leve {true};
        InclusionsMotsCles arrete(*textes, &leve);
        EXPECT_TRUE(arrete.Interrompu());
        EXPECT_EQ(arrete.NbEtats(), 0);
        bool trouve = false;
        EXPECT_FALSE(arrete.Parcourir(
            0, [&](qint32) { trouve = true; }, [] { return false; }));
        EXPECT_FALSE(trouve);

        // The same texts built to the end, then a walk stopped by its own question.
        const std::atomic<bool> baisse {false};
        InclusionsMotsCles complet(*textes, &baisse);
        EXPECT_FALSE(complet.Interrompu());
        EXPECT_GE(complet.NbEtats(), 100000);
        EXPECT_FALSE(complet.Parcourir(
            0, [](qint32) {}, [] { return true; }));
    }
}

} // namespace
