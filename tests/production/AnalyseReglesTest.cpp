#include "production/AnalyseRegles.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// Rules in stored order, each with its normalised keyword as the repository stores it.
QList<RegleVentilation> Regles(const std::vector<std::pair<QString, QString>> &motsClesEtComptes)
{
    QList<RegleVentilation> regles;
    qint64 id = 1;
    for (const auto &[motCle, compte] : motsClesEtComptes) {
        RegleVentilation regle;
        regle.Id = id++;
        regle.Declencheur = motCle;
        regle.CompteAffectation = compte;
        regle.AppliquerNormalisation();
        regles.append(regle);
    }
    return regles;
}

struct CasLibelle
{
    const char *Nom;
    std::vector<std::pair<QString, QString>> Regles;
    QString Libelle;
    qsizetype Attendu;
};

TEST(AnalyseRegles, RegleApplicableEstLaDerniereQuiSeDeclenche)
{
    const std::vector<CasLibelle> cas = {
        {"aucune règle", {}, u"PRLV EDF"_s, -1},
        {"aucune ne correspond", {{u"loyer"_s, u"613"_s}}, u"PRLV EDF"_s, -1},
        {"une seule", {{u"EDF"_s, u"606"_s}}, u"prlv edf mars"_s, 0},
        {"la dernière l'emporte", {{u"carte"_s, u"625"_s}, {u"x"_s, u"1"_s}, {u"carte bleue"_s, u"626"_s}},
            u"CB CARTE BLEUE 12/03"_s, 2},
        {"la plus longue d'abord ne gagne pas", {{u"carte bleue"_s, u"626"_s}, {u"carte"_s, u"625"_s}},
            u"CB CARTE BLEUE"_s, 1},
        {"accents du libellé repliés", {{u"electricite"_s, u"606"_s}}, u"PRLV SEPA ÉLECTRICITÉ"_s, 0},
        {"accents du mot-clé repliés", {{u"Électricité"_s, u"606"_s}}, u"PRLV ELECTRICITE"_s, 0},
        {"espaces intérieurs significatifs", {{u"carte  bleue"_s, u"626"_s}}, u"carte bleue"_s, -1},
    };
    for (const CasLibelle &c : cas)
        EXPECT_EQ(AnalyseRegles::IndexRegleApplicable(Regles(c.Regles), c.Libelle), c.Attendu) << c.Nom;

    // A rule whose stored normalised keyword is empty never decides.
    QList<RegleVentilation> regles = Regles({{u"edf"_s, u"606"_s}, {u"x"_s, u"1"_s}});
    regles[1].DeclencheurNormalise.clear();
    EXPECT_EQ(AnalyseRegles::IndexRegleApplicable(regles, u"edf x"_s), 0);
}

TEST(AnalyseRegles, RapportDesRecouvrementsDansLOrdreDesRangs)
{
    QList<RegleVentilation> regles = Regles({{u"x"_s, u"1"_s}, {u"PRLV"_s, u"627"_s}, {u"xy"_s, u"2"_s},
        {u"vide"_s, u"9"_s}, {u"PRLV SEPA EDF"_s, u"606"_s}, {u"Café"_s, u"625"_s}, {u"cafe"_s, u"626"_s},
        {u"xyz"_s, u"3"_s}});
    regles[3].DeclencheurNormalise.clear(); // takes part in no pair

    const AnalyseRegles::RapportConflits rapport = AnalyseRegles::ConstruireRapportConflits(regles);
    EXPECT_EQ(rapport.Nombre, 5);
    EXPECT_EQ(rapport.Texte.toStdString(),
        "\n  rang 1 « x  1 »\n  est contenu dans\n  rang 3 « xy  2 »\n"
        "  -> les libellés contenant « xy » iront au compte 2\n"
        "\n  rang 1 « x  1 »\n  est contenu dans\n  rang 8 « xyz  3 »\n"
        "  -> les libellés contenant « xyz » iront au compte 3\n"
        "\n  rang 2 « PRLV  627 »\n  est contenu dans\n  rang 5 « PRLV SEPA EDF  606 »\n"
        "  -> les libellés contenant « PRLV SEPA EDF » iront au compte 606\n"
        "\n  rang 3 « xy  2 »\n  est contenu dans\n  rang 8 « xyz  3 »\n"
        "  -> les libellés contenant « xyz » iront au compte 3\n"
        "\n  rang 6 « Café  625 »\n  est contenu dans\n  rang 7 « cafe  626 »\n"
        "  -> les libellés contenant « cafe » iront au compte 626\n");
}

struct CasRecouvrement
{
    const char *Nom;
    std::vector<std::pair<QString, QString>> Regles;
    qint64 Nombre;
    qint64 JamaisAppliquees;
    const char *Texte;
};

// Both kinds of overlap: a later keyword containing an earlier one ("est contenu dans": the later rule decides),
// and an earlier keyword containing a different later one ("contient": the earlier rule never decides), the blocks
// of both kinds in one order, by the earlier rule's rank, then the later one's.
TEST(AnalyseRegles, RecouvrementsDansLesDeuxSens)
{
    const std::vector<CasRecouvrement> cas = {
        {"le plus long après", {{u"carte"_s, u"625"_s}, {u"carte bleue"_s, u"626"_s}}, 1, 0,
            "\n  rang 1 « carte  625 »\n  est contenu dans\n  rang 2 « carte bleue  626 »\n"
            "  -> les libellés contenant « carte bleue » iront au compte 626\n"},
        {"égaux une fois normalisés", {{u"Café"_s, u"625"_s}, {u"cafe"_s, u"626"_s}}, 1, 0,
            "\n  rang 1 « Café  625 »\n  est contenu dans\n  rang 2 « cafe  626 »\n"
            "  -> les libellés contenant « cafe » iront au compte 626\n"},
        {"trois emboîtés dans l'ordre", {{u"a"_s, u"1"_s}, {u"ab"_s, u"2"_s}, {u"abc"_s, u"3"_s}}, 3, 0,
            "\n  rang 1 « a  1 »\n  est contenu dans\n  rang 2 « ab  2 »\n"
            "  -> les libellés contenant « ab » iront au compte 2\n"
            "\n  rang 1 « a  1 »\n  est contenu dans\n  rang 3 « abc  3 »\n"
            "  -> les libellés contenant « abc » iront au compte 3\n"
            "\n  rang 2 « ab  2 »\n  est contenu dans\n  rang 3 « abc  3 »\n"
            "  -> les libellés contenant « abc » iront au compte 3\n"},
        {"le plus long avant", {{u"carte bleue"_s, u"626"_s}, {u"carte"_s, u"625"_s}}, 1, 1,
            "\n  rang 1 « carte bleue  626 »\n  contient\n  rang 2 « carte  625 »\n"
            "  -> la règle de rang 1 ne s'applique jamais : placez-la après la règle de rang 2\n"},
        {"les deux sortes parmi d'autres règles",
            {{u"PRLV"_s, u"627"_s}, {u"CB"_s, u"625"_s}, {u"PRLV SEPA"_s, u"606"_s},
                {u"CB CARREFOUR"_s, u"607"_s}, {u"loyer"_s, u"613"_s}, {u"EDF"_s, u"606100"_s},
                {u"Sépa"_s, u"628"_s}},
            3, 1,
            "\n  rang 1 « PRLV  627 »\n  est contenu dans\n  rang 3 « PRLV SEPA  606 »\n"
            "  -> les libellés contenant « PRLV SEPA » iront au compte 606\n"
            "\n  rang 2 « CB  625 »\n  est contenu dans\n  rang 4 « CB CARREFOUR  607 »\n"
            "  -> les libellés contenant « CB CARREFOUR » iront au compte 607\n"
            "\n  rang 3 « PRLV SEPA  606 »\n  contient\n  rang 7 « Sépa  628 »\n"
            "  -> la règle de rang 3 ne s'applique jamais : placez-la après la règle de rang 7\n"},
        {"les deux sortes pour une même règle, dans l'ordre des rangs",
            {{u"ab"_s, u"1"_s}, {u"B"_s, u"2"_s}, {u"abc"_s, u"3"_s}}, 3, 1,
            "\n  rang 1 « ab  1 »\n  contient\n  rang 2 « B  2 »\n"
            "  -> la règle de rang 1 ne s'applique jamais : placez-la après la règle de rang 2\n"
            "\n  rang 1 « ab  1 »\n  est contenu dans\n  rang 3 « abc  3 »\n"
            "  -> les libellés contenant « abc » iront au compte 3\n"
            "\n  rang 2 « B  2 »\n  est contenu dans\n  rang 3 « abc  3 »\n"
            "  -> les libellés contenant « abc » iront au compte 3\n"},
        {"aucun dans un sens ni dans l'autre",
            {{u"edf"_s, u"606"_s}, {u"loyer"_s, u"613"_s}, {u"fd"_s, u"1"_s}}, 0, 0, ""},
        {"mot-clé normalisé vide", {{u"carte"_s, u"625"_s}, {u"   "_s, u"1"_s}, {u"bleue"_s, u"2"_s}}, 0, 0,
            ""},
    };
    for (const CasRecouvrement &c : cas) {
        const AnalyseRegles::RapportConflits rapport
            = AnalyseRegles::ConstruireRapportConflits(Regles(c.Regles));
        EXPECT_EQ(rapport.Nombre, c.Nombre) << c.Nom;
        EXPECT_EQ(rapport.NombreJamaisAppliquees, c.JamaisAppliquees) << c.Nom;
        EXPECT_EQ(rapport.Texte.toStdString(), c.Texte) << c.Nom;
    }
}

} // namespace
