/*
 * Checks the two analyses of ventilation rules: which rule decides for a bank label, and the
 * report of rules whose normalised keywords overlap. Rules are built in list order and normalised
 * the way the repository stores them, then handed straight to AnalyseRegles. The report is checked
 * in several ways. It is compared with fixed texts and with a pair-by-pair recomputation of its
 * definition on random rule sets, whose report text is parsed back into pairs. It is also checked
 * against its pair and character limits, and against a stop flag set before the call.
 */
#include "production/AnalyseRegles.h"

#include <QRandomGenerator>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// Rules in stored order, each with its normalised keyword as the repository stores it.
QList<RegleVentilation> Regles(const std::vector<std::pair<QString, QString>> &motsClesEtComptes)
{
    QList<RegleVentilation> regles;
    // Ids count up from 1 in input order; the report's ranks, which PairesListees reads back as
    // index plus one, follow the list position.
    qint64 id = 1;
    for (const auto &[motCle, compte] : motsClesEtComptes) {
        RegleVentilation regle;
        regle.Id = id++;
        regle.Declencheur = motCle;
        regle.CompteAffectation = compte;
        // Expected to fill DeclencheurNormalise, the field both analyses compare; the tests that
        // clear it afterwards show that a rule whose field is empty takes no part.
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
    // Zero-based index of the rule expected to decide, or -1 when none does.
    qsizetype Attendu;
};

TEST(AnalyseRegles, RegleApplicableEstLaDerniereQuiSeDeclenche)
{
    // In « la dernière l'emporte » the label holds both « carte » at index 0 and « carte bleue »
    // at index 2, so 2 is expected; the next row puts the longer keyword first and expects 1, so
    // the winner is the last match in list order, not the longest keyword. A doubled inner space
    // is kept, so « carte  bleue » misses « carte bleue ».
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
        // A keyword typed as labels used to read, with its references: it is compared as labels now read.
        {"mot-clé avec entité", {{u"H&amp;M"_s, u"607"_s}}, u"CB H&M PARIS"_s, 0},
        {"mot-clé avec référence numérique", {{u"L&#xC9;ON &amp; FILS"_s, u"411"_s}}, u"VIR LEON & FILS"_s,
            0},
        {"entité inconnue gardée", {{u"A&nbsp;B"_s, u"1"_s}}, u"X A&NBSP;B"_s, 0},
    };
    // Each row builds its own rules; the row name follows a failed expectation so the failing case
    // can be told apart.
    for (const CasLibelle &c : cas)
        EXPECT_EQ(AnalyseRegles::IndexRegleApplicable(Regles(c.Regles), c.Libelle), c.Attendu) << c.Nom;

    // A rule whose stored normalised keyword is empty never decides.
    QList<RegleVentilation> regles = Regles({{u"edf"_s, u"606"_s}, {u"x"_s, u"1"_s}});
    // Cleared after normalisation: « x » would otherwise match « edf x » and, being later, win;
    // with it skipped, the earlier « edf » at index 0 decides.
    regles[1].DeclencheurNormalise.clear();
    EXPECT_EQ(AnalyseRegles::IndexRegleApplicable(regles, u"edf x"_s), 0);
}

TEST(AnalyseRegles, RapportDesRecouvrementsDansLOrdreDesRangs)
{
    // Eight rules whose expected pairs by rank are 1-3, 1-8, 2-5, 3-8 and 6-7; « Café » and « cafe
    // » become equal once accents are folded, the only pair here that adds the never-applies line.
    QList<RegleVentilation> regles = Regles({{u"x"_s, u"1"_s}, {u"PRLV"_s, u"627"_s}, {u"xy"_s, u"2"_s},
        {u"vide"_s, u"9"_s}, {u"PRLV SEPA EDF"_s, u"606"_s}, {u"Café"_s, u"625"_s}, {u"cafe"_s, u"626"_s},
        {u"xyz"_s, u"3"_s}});
    regles[3].DeclencheurNormalise.clear(); // takes part in no pair

    // Default limits and no stop flag, so every pair is listed and the two counts agree.
    const AnalyseRegles::RapportConflits rapport = AnalyseRegles::ConstruireRapportConflits(regles);
    EXPECT_EQ(rapport.Nombre, 5);
    EXPECT_EQ(rapport.NombreListees, 5);
    // Each block opens with a blank line and names both rules by rank, with the keyword as typed
    // and the account. It then gives the kind, « est contenu dans » or « contient », and what
    // follows from it, with a never-applies line added when the two keywords are equal.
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
        "  -> les libellés contenant « cafe » iront au compte 626\n"
        "  -> la règle de rang 6 ne s'applique jamais : la règle de rang 7 a le même mot-clé et passe après "
        "elle\n");
}

struct CasRecouvrement
{
    const char *Nom;
    std::vector<std::pair<QString, QString>> Regles;
    // Number of overlapping pairs, whatever their kind.
    qint64 Nombre;
    // Pairs whose earlier rule can never decide: equal keywords, or an earlier keyword containing
    // a later one.
    qint64 JamaisAppliquees;
    const char *Texte;
};

// Both kinds of overlap: a later keyword containing an earlier one ("est contenu dans": the later rule decides),
// and an earlier keyword containing a different later one ("contient": the earlier rule never decides), the blocks
// of both kinds in one order, by the earlier rule's rank, then the later one's.
TEST(AnalyseRegles, RecouvrementsDansLesDeuxSens)
{
    // In the mixed case, « PRLV SEPA » at rank 3 contains « Sépa » at rank 7 once the accent is
    // folded and case ignored, so that pair is of the « contient » kind and is the one
    // never-applied pair among three. A keyword made only of blanks is expected to join no pair,
    // as the cleared « vide » did above.
    const std::vector<CasRecouvrement> cas = {
        {"le plus long après", {{u"carte"_s, u"625"_s}, {u"carte bleue"_s, u"626"_s}}, 1, 0,
            "\n  rang 1 « carte  625 »\n  est contenu dans\n  rang 2 « carte bleue  626 »\n"
            "  -> les libellés contenant « carte bleue » iront au compte 626\n"},
        {"égaux une fois normalisés", {{u"Café"_s, u"625"_s}, {u"cafe"_s, u"626"_s}}, 1, 1,
            "\n  rang 1 « Café  625 »\n  est contenu dans\n  rang 2 « cafe  626 »\n"
            "  -> les libellés contenant « cafe » iront au compte 626\n"
            "  -> la règle de rang 1 ne s'applique jamais : la règle de rang 2 a le même mot-clé et passe "
            "après "
            "elle\n"},
        {"égaux parmi d'autres, le plus ancien jamais appliqué",
            {{u"loyer"_s, u"613"_s}, {u"CB"_s, u"625"_s}, {u"edf"_s, u"606"_s}, {u"gaz"_s, u"608"_s},
                {u"eau"_s, u"607"_s}, {u"cb"_s, u"626"_s}},
            1, 1,
            "\n  rang 2 « CB  625 »\n  est contenu dans\n  rang 6 « cb  626 »\n"
            "  -> les libellés contenant « cb » iront au compte 626\n"
            "  -> la règle de rang 2 ne s'applique jamais : la règle de rang 6 a le même mot-clé et passe "
            "après "
            "elle\n"},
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
    // Fresh rules for each case, analysed with the default limits.
    for (const CasRecouvrement &c : cas) {
        const AnalyseRegles::RapportConflits rapport
            = AnalyseRegles::ConstruireRapportConflits(Regles(c.Regles));
        EXPECT_EQ(rapport.Nombre, c.Nombre) << c.Nom;
        EXPECT_EQ(rapport.NombreJamaisAppliquees, c.JamaisAppliquees) << c.Nom;
        EXPECT_EQ(rapport.Texte.toStdString(), c.Texte) << c.Nom;
    }
}

// The pairs and their kinds as the report's definition gives them, pair by pair: (earlier, later, never applies).
std::vector<std::tuple<qsizetype, qsizetype, bool>> PairesAttendues(const QList<RegleVentilation> &regles)
{
    // Built from the stored normalised keywords, lowercased here so that the mixed-case random
    // keywords compare without regard to case.
    std::vector<std::tuple<qsizetype, qsizetype, bool>> paires;
    QStringList motsCles;
    for (const RegleVentilation &regle : regles)
        motsCles.append(regle.DeclencheurNormalise.toLower());
    // i before k walks the pairs by the earlier rule's rank, then the later one's, which is the
    // order the report must follow.
    for (qsizetype i = 0; i < regles.size(); ++i) {
        for (qsizetype k = i + 1; k < regles.size(); ++k) {
            const QString &a = motsCles[i];
            const QString &b = motsCles[k];
            // An empty keyword takes part in no pair, matching the cleared and blank rules above.
            if (a.isEmpty() || b.isEmpty())
                continue;
            // A later keyword containing the earlier one lets the later rule decide, and the
            // earlier never applies only when they are equal. Otherwise an earlier keyword
            // containing the later one can never decide. For « ab » then « B »: « b » does not
            // contain « ab », « ab » contains « b », so (0, 1, true).
            if (b.contains(a))
                paires.emplace_back(i, k, a == b);
            else if (a.contains(b))
                paires.emplace_back(i, k, true);
        }
    }
    return paires;
}

// The pairs that a report lists, read back from its text: (earlier, later, never applies).
std::vector<std::tuple<qsizetype, qsizetype, bool>> PairesListees(const QString &texte)
{
    std::vector<std::tuple<qsizetype, qsizetype, bool>> paires;
    // Blocks are separated by a blank line; SkipEmptyParts drops the empty piece before the text's
    // leading newline.
    for (const QString &bloc : texte.split(u"\n\n"_s, Qt::SkipEmptyParts)) {
        const QStringList lignes = bloc.split(u'\n', Qt::SkipEmptyParts);
        // A pair block has at least its two rank lines, its kind line and one arrow line; the
        // single closing line that counts unlisted pairs falls below four lines and is skipped.
        if (lignes.size() < 4)
            continue;
        // Splitting « ··rang 3 « ... » on spaces gives two empty fields, « rang », then « 3 », so
        // field 3 is the rank, and 3 - 1 = 2 is the index.
        const auto rangDe = [](const QString &ligne) { return ligne.section(u' ', 3, 3).toLongLong() - 1; };
        // A block is of the never-applies kind when any of its lines mentions « jamais ».
        paires.emplace_back(rangDe(lignes[0]), rangDe(lignes[2]),
            std::any_of(
                lignes.begin(), lignes.end(), [](const QString &l) { return l.contains(u"jamais"_s); }));
    }
    return paires;
}

// Random rule sets over a small alphabet, so that keywords often contain or equal one another: the report lists
// exactly the pairs of the definition, in order, with their kind, and counts them.
TEST(AnalyseRegles, RapportConformeALaDefinitionSurDesReglesAuHasard)
{
    // Fixed seed, so a failing trial, whose number follows the message, can be replayed.
    QRandomGenerator hasard(61);
    for (int essai = 0; essai < 200; ++essai) {
        std::vector<std::pair<QString, QString>> motsCles;
        // Between 2 and 31 rules, with keywords drawn from « a », « b », « A » and « B », so
        // keywords often differ only by case.
        const int nombre = 2 + static_cast<int>(hasard.bounded(30));
        for (int r = 0; r < nombre; ++r) {
            QString motCle;
            // Lengths run from 0 to 4; a length of 0 gives an empty keyword, which must join no
            // pair.
            const int longueur = static_cast<int>(hasard.bounded(5));
            for (int c = 0; c < longueur; ++c)
                motCle += QChar(u"abAB"[hasard.bounded(4)]);
            motsCles.emplace_back(motCle, QString::number(r));
        }
        const QList<RegleVentilation> regles = Regles(motsCles);
        const auto attendues = PairesAttendues(regles);
        const AnalyseRegles::RapportConflits rapport = AnalyseRegles::ConstruireRapportConflits(regles);
        EXPECT_EQ(rapport.Nombre, static_cast<qint64>(attendues.size())) << essai;
        EXPECT_EQ(rapport.NombreJamaisAppliquees,
            std::count_if(attendues.begin(), attendues.end(), [](const auto &p) { return std::get<2>(p); }))
            << essai;
        // The parsed pairs must equal the definition's in order, with the same earlier index,
        // later index and kind.
        EXPECT_EQ(PairesListees(rapport.Texte), attendues) << essai;
        // With no stop flag given, the analysis never reports itself interrupted.
        EXPECT_FALSE(rapport.Interrompu);
    }
}

// Past its limits the report lists the first pairs in order, then one line that counts those left out; the count
// covers every pair. 1,000 rules sharing one keyword make 499,500 pairs, 200 nested keywords ("a", "ab", "aba",
// ...) 19,900 pairs whose text would grow with the cube of the rules.
TEST(AnalyseRegles, RapportBorneCompteToutesLesPaires)
{
    // One thousand identical keywords: every pair is equal, so 1000 × 999 / 2 = 499,500 pairs, all
    // of the never-applies kind.
    std::vector<std::pair<QString, QString>> partages(1000, {u"PRLV"_s, u"627"_s});
    std::vector<std::pair<QString, QString>> emboites;
    // For i = 3, « ab » repeated three times is « ababab », cut to « aba ». Each keyword is a
    // prefix of every later one, so each of the 200 × 199 / 2 = 19,900 pairs has the later
    // containing the earlier.
    for (int i = 1; i <= 200; ++i)
        emboites.emplace_back(u"ab"_s.repeated(i).left(i), u"6"_s);
    struct Cas
    {
        const char *Nom;
        std::vector<std::pair<QString, QString>> Regles;
        // The first limit caps the listed pairs and the second, CaracteresMax, the text length, as
        // the case names and the size check below show.
        AnalyseRegles::LimitesRapport Limites;
        qint64 Nombre;
        qint64 Listees;
    };
    // -1 leaves the listed count unchecked where the character limit decides it; 24 MiB of
    // characters is enough to list all 19,900 nested pairs.
    const std::vector<Cas> cas = {
        {"partagé, limite des paires", partages, {100, qsizetype(1) << 20}, 499500, 100},
        {"emboîtés, limite des paires", emboites, {100, qsizetype(1) << 20}, 19900, 100},
        {"emboîtés, limite des caractères", emboites, {100000, 100000}, 19900, -1},
        {"emboîtés, sous les limites", emboites, {100000, qsizetype(24) << 20}, 19900, 19900},
    };
    for (const Cas &c : cas) {
        const QList<RegleVentilation> regles = Regles(c.Regles);
        const AnalyseRegles::RapportConflits rapport
            = AnalyseRegles::ConstruireRapportConflits(regles, nullptr, c.Limites);
        EXPECT_EQ(rapport.Nombre, c.Nombre) << c.Nom;
        if (c.Listees >= 0) {
            EXPECT_EQ(rapport.NombreListees, c.Listees) << c.Nom;
        }
        // The bound holds for the whole text, closing line included.
        EXPECT_LE(rapport.Texte.size(), c.Limites.CaracteresMax) << c.Nom;
        const auto listees = PairesListees(rapport.Texte);
        EXPECT_EQ(static_cast<qint64>(listees.size()), rapport.NombreListees) << c.Nom;
        // The first pairs of the whole report, in its order.
        const auto attendues = PairesAttendues(regles);
        ASSERT_LE(listees.size(), attendues.size()) << c.Nom;
        // What is listed must be a prefix of the definition's full ordered list.
        EXPECT_TRUE(std::equal(listees.begin(), listees.end(), attendues.begin())) << c.Nom;
        // The closing line counts the pairs left out, and must appear exactly when some were.
        const QString fin = u"\n  ("_s + QString::number(rapport.Nombre - rapport.NombreListees)
            + u" autre(s) recouvrement(s) non listé(s) ici : le nombre annoncé les compte tous.)\n"_s;
        EXPECT_EQ(rapport.Texte.endsWith(fin), rapport.Nombre > rapport.NombreListees) << c.Nom;
    }
}

// Asked to stop, the analysis gives up and says so.
TEST(AnalyseRegles, RapportInterrompuALaDemande)
{
    // The flag is already set when the call starts, so even this two-rule set is given up, with no
    // text.
    const std::atomic<bool> arret {true};
    const AnalyseRegles::RapportConflits rapport
        = AnalyseRegles::ConstruireRapportConflits(Regles({{u"a"_s, u"1"_s}, {u"ab"_s, u"2"_s}}), &arret);
    EXPECT_TRUE(rapport.Interrompu);
    EXPECT_TRUE(rapport.Texte.isEmpty());
}

} // namespace
