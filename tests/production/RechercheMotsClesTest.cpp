/*
 * Checks the keyword automaton RechercheMotsCles and VentilationService against
 * VentilationDirecte, a plain engine that searches every rule's normalised keyword in the
 * normalised label and lets the last recognising rule decide. A seeded Generateur builds labels
 * from the kMorceaux pieces and rules of several shapes (blank, duplicate, cut from a label,
 * random, space-padded), so every run sees the same data. The tests check that case folding never
 * changes a code point's plane, hand-worked results of DernierMotTrouve and Releve, agreement of
 * the automaton with and without its full table, and exact agreement of the service with the
 * reference on accounts, counters, inactive rules and RegleApplicable.
 */
#include "production/RechercheMotsCles.h"

#include "production/VentilationService.h"
#include "records/NormalisationTexte.h"

#include <gtest/gtest.h>
#include <random>
#include <set>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// The engine written the plain way: every rule's keyword searched in the label, one search per rule, the last
// recognising rule deciding. The service must give exactly its results.
class VentilationDirecte
{
public:
    // Keywords are normalised once, in rule order, so mDeclencheurs[j] belongs to mRegles[j].
    VentilationDirecte(
        const QList<RegleVentilation> &regles, const QString &compteAttente, bool ignorerAccents)
        : mRegles(regles)
        , mCompteAttente(compteAttente.trimmed())
        , mIgnorerAccents(ignorerAccents)
    {
        for (const RegleVentilation &regle : regles)
            mDeclencheurs.append(
                NormalisationTexte::NormaliserSelonOption(regle.Declencheur, ignorerAccents));
    }

    // An empty keyword or label never recognises anything; otherwise the normalised keyword must
    // occur in the normalised label, case ignored.
    bool Reconnait(qsizetype j, const QString &libelleNormalise) const
    {
        const QString &k = mDeclencheurs.at(j);
        return !k.isEmpty() && !libelleNormalise.isEmpty()
            && libelleNormalise.contains(k, Qt::CaseInsensitive);
    }

    // Tries every rule and keeps the last that recognises the label, -1 if none: with keywords
    // "loyer" then "Loyer garage", "LOYER GARAGE JANVIER" gives 1.
    qsizetype Applicable(const QString &libelle) const
    {
        const QString n = NormalisationTexte::NormaliserSelonOption(libelle, mIgnorerAccents);
        qsizetype regle = -1;
        for (qsizetype j = 0; j < mRegles.size(); ++j)
            if (Reconnait(j, n))
                regle = j;
        return regle;
    }

    // Ignored operations keep whatever account they had; every other one is first reset to the
    // trimmed suspense account and unventilated, so an earlier run leaves nothing behind, then
    // takes the trimmed account of its applicable rule.
    void Appliquer(QList<OperationBancaire> &operations, qint64 &nbVentilees, qint64 &nbAttente) const
    {
        nbVentilees = 0;
        nbAttente = 0;
        for (OperationBancaire &operation : operations) {
            if (operation.Ignoree)
                continue;
            operation.CompteAffecte = mCompteAttente;
            operation.Ventilee = false;
            const qsizetype j = Applicable(operation.Libelle);
            if (j >= 0) {
                operation.CompteAffecte = mRegles.at(j).CompteAffectation.trimmed();
                operation.Ventilee = true;
                ++nbVentilees;
            } else {
                ++nbAttente;
            }
        }
    }

    // A rule is active when it recognises any non-ignored label, even where a later rule wins; the
    // ids of the others come back in rule order.
    QList<qint64> Inactives(const QList<OperationBancaire> &operations) const
    {
        std::set<qsizetype> actives;
        for (const OperationBancaire &operation : operations) {
            if (operation.Ignoree)
                continue;
            const QString n = NormalisationTexte::NormaliserSelonOption(operation.Libelle, mIgnorerAccents);
            for (qsizetype j = 0; j < mRegles.size(); ++j)
                if (Reconnait(j, n))
                    actives.insert(j);
        }
        QList<qint64> ids;
        for (qsizetype j = 0; j < mRegles.size(); ++j)
            if (!actives.count(j))
                ids.append(mRegles.at(j).Id);
        return ids;
    }

private:
    QList<RegleVentilation> mRegles;
    QStringList mDeclencheurs;
    QString mCompteAttente;
    bool mIgnorerAccents;
};

// Pieces of text chosen to stress the comparison: accents and ligatures that fold or not with the flag,
// characters whose lower case and case folding differ (final sigma, micro sign, long s, Kelvin sign, dotless
// and dotted i, titlecase digraphs), a combining accent, and letters outside the basic plane that have a case.
const QStringList kMorceaux = {
    u"a"_s,
    u"b"_s,
    u"e"_s,
    u"l"_s,
    u"o"_s,
    u"s"_s,
    u"t"_s,
    u"E"_s,
    u"S"_s,
    u"L"_s,
    u" "_s,
    u"-"_s,
    u"1"_s,
    u"/"_s,
    u"\t"_s,
    u"é"_s,
    u"É"_s,
    u"è"_s,
    u"ê"_s,
    u"à"_s,
    u"ç"_s,
    u"Ç"_s,
    u"ô"_s,
    u"Ô"_s,
    u"ï"_s,
    u"œ"_s,
    u"Œ"_s,
    u"oe"_s,
    u"æ"_s,
    u"Æ"_s,
    u"ß"_s,
    u"ẞ"_s,
    u"ss"_s,
    u"ς"_s,
    u"σ"_s,
    u"Σ"_s,
    u"µ"_s,
    u"μ"_s,
    u"ſ"_s,
    u"\u212A"_s,
    u"k"_s,
    u"K"_s,
    u"İ"_s,
    u"ı"_s,
    u"I"_s,
    u"i"_s,
    u"ǅ"_s,
    u"ǆ"_s,
    u"Ǆ"_s,
    u"ﬀ"_s,
    u"ff"_s,
    u"ð"_s,
    u"þ"_s,
    u"Þ"_s,
    u"e\u0301"_s,
    u"\U00010400"_s,
    u"\U00010428"_s,
    u"\U0001F600"_s,
    u"ÿ"_s,
    u"Ÿ"_s,
};

// A seeded mt19937, so each round's labels and rules are the same on every run.
class Generateur
{
public:
    explicit Generateur(unsigned graine)
        : mAlea(graine)
    {
    }

    // Both bounds are inclusive, as std::uniform_int_distribution draws them.
    int Entier(int min, int max) { return std::uniform_int_distribution<int>(min, max)(mAlea); }

    // Joins 0 to nbMorceauxMax pieces, so empty text occurs; only the first alphabet entries of
    // kMorceaux are drawn, and 15 keeps to ASCII.
    QString Texte(int nbMorceauxMax, int alphabet)
    {
        QString texte;
        const int n = Entier(0, nbMorceauxMax);
        for (int i = 0; i < n; ++i)
            texte += kMorceaux.at(Entier(0, alphabet - 1));
        return texte;
    }

    // Ids are i+1, so a rule's index is its Id minus 1, and accounts such as " 60 " are padded to
    // test trimming. Keywords: one in ten blank, one in ten a copy of an earlier keyword when
    // there is one, three in ten a slice of up to six units of a label when labels exist, the rest
    // random text of up to four pieces; one rule in six is then padded with spaces.
    QList<RegleVentilation> Regles(int nombre, int alphabet, const QStringList &libelles)
    {
        QList<RegleVentilation> regles;
        for (int i = 0; i < nombre; ++i) {
            RegleVentilation regle;
            regle.Id = i + 1;
            regle.CompteAffectation = u" 6"_s + QString::number(i) + u" "_s;
            const int forme = Entier(0, 9);
            if (forme == 0)
                regle.Declencheur = QStringList {QString(), u" "_s, u"\t "_s}.at(Entier(0, 2));
            else if (forme == 1 && !regles.isEmpty())
                regle.Declencheur = regles.at(Entier(0, int(regles.size()) - 1)).Declencheur;
            else if (forme <= 4 && !libelles.isEmpty()) {
                const QString &libelle = libelles.at(Entier(0, int(libelles.size()) - 1));
                // A start equal to the label's size gives an empty slice.
                const int debut = Entier(0, int(libelle.size()));
                regle.Declencheur = libelle.mid(debut, Entier(1, 6));
                // Never cut a surrogate pair: real keywords are well-formed text.
                if (!regle.Declencheur.isEmpty() && regle.Declencheur.back().isHighSurrogate())
                    regle.Declencheur.chop(1);
                if (!regle.Declencheur.isEmpty() && regle.Declencheur.front().isLowSurrogate())
                    regle.Declencheur.remove(0, 1);
            } else
                regle.Declencheur = Texte(4, Entier(0, 2) == 0 ? int(kMorceaux.size()) : alphabet);
            if (Entier(0, 5) == 0)
                regle.Declencheur = u"  "_s + regle.Declencheur + u" "_s;
            regles.append(regle);
        }
        return regles;
    }

private:
    std::mt19937 mAlea;
};

} // namespace

// Every code point outside the surrogate range must fold within its own plane, so its folded form
// takes as many UTF-16 units, one or two, as the original.
TEST(RechercheMotsCles, CaseFoldingNeverChangesPlane)
{
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (QChar::isSurrogate(c))
            continue;
        ASSERT_EQ(QChar::requiresSurrogates(QChar::toCaseFolded(c)), QChar::requiresSurrogates(c)) << uint(c);
    }
}

TEST(RechercheMotsCles, FindsHighestIndexAndEveryKeyword)
{
    // Without its full table the automaton follows its failure links; with 'ushers' they matter.
    RechercheMotsCles recherche({u"he"_s, u"she"_s, QString(), u"his"_s, u"hers"_s, u"e"_s, u"she"_s}, 0);
    EXPECT_EQ(recherche.NbMotsCles(), 7);
    // "ushers" contains he, she, hers and e, with "she" at both 1 and 6, so 6 is the highest;
    // "HIS" finds "his" whatever the case; "hers" gives 5 over 4.
    EXPECT_EQ(recherche.DernierMotTrouve(u"ushers"), 6);
    EXPECT_EQ(recherche.DernierMotTrouve(u"HIS"), 3);
    EXPECT_EQ(recherche.DernierMotTrouve(u"hers"), 5);
    EXPECT_EQ(recherche.DernierMotTrouve(u"xyz"), -1);
    EXPECT_EQ(recherche.DernierMotTrouve(u""), -1);

    // Marks accumulate across Noter calls: after "ushers" only the empty keyword and "his" are
    // unmarked, and "this" then adds "his".
    RechercheMotsCles::Releve releve(recherche);
    releve.Noter(u"ushers");
    EXPECT_EQ(releve.MotsTrouves(), (std::vector<bool> {true, true, false, false, true, true, true}));
    releve.Noter(u"this");
    EXPECT_EQ(releve.MotsTrouves(), (std::vector<bool> {true, true, false, true, true, true, true}));

    RechercheMotsCles vide({});
    EXPECT_EQ(vide.DernierMotTrouve(u"abc"), -1);
    EXPECT_TRUE(RechercheMotsCles::Releve(vide).MotsTrouves().empty());
}

// The automaton with and without its full transition table, on the generated keywords and texts.
TEST(RechercheMotsCles, FullTableAndFailureLinksAgree)
{
    // Fixed seed 7; even rounds draw from the 15 ASCII pieces, odd ones from all; every tenth
    // round has 800 keywords, the trimmed rule keywords. The default-built automaton must report a
    // full table, and both variants must agree on each text and on the marks over all texts.
    Generateur gen(7u);
    for (int tour = 0; tour < 60; ++tour) {
        SCOPED_TRACE(tour);
        const int alphabet = tour % 2 == 0 ? 15 : int(kMorceaux.size());
        QStringList textes;
        for (int i = 0; i < 40; ++i)
            textes.append(gen.Texte(14, alphabet));
        QStringList motsCles;
        for (const RegleVentilation &regle :
            gen.Regles(tour % 10 == 0 ? 800 : gen.Entier(0, 40), alphabet, textes))
            motsCles.append(regle.Declencheur.trimmed());

        const RechercheMotsCles complete(motsCles);
        const RechercheMotsCles parLiens(motsCles, 0);
        ASSERT_TRUE(complete.TableComplete());
        ASSERT_FALSE(parLiens.TableComplete());
        RechercheMotsCles::Releve releveComplete(complete);
        RechercheMotsCles::Releve releveParLiens(parLiens);
        for (const QString &texte : textes) {
            ASSERT_EQ(complete.DernierMotTrouve(texte), parLiens.DernierMotTrouve(texte))
                << texte.toStdString();
            releveComplete.Noter(texte);
            releveParLiens.Noter(texte);
        }
        ASSERT_EQ(releveComplete.MotsTrouves(), releveParLiens.MotsTrouves());
    }
}

// The service against the plain engine on generated rules and labels: overlapping and duplicate keywords,
// blank keywords, accents with and without the flag, case-folding oddities. Alphabets of different sizes give
// both sparse and wide branching in the automaton.
TEST(RechercheMotsCles, ServiceMatchesOneSearchPerRule)
{
    Generateur gen(20240301u);
    int nbVentileesTotal = 0;
    int nbAttenteTotal = 0;
    for (int tour = 0; tour < 240; ++tour) {
        SCOPED_TRACE(tour);
        const int alphabet = tour % 3 == 0 ? 15 : int(kMorceaux.size()); // the first 15 pieces are ASCII
        const bool ignorerAccents = tour % 2 == 0;

        QList<OperationBancaire> operations;
        QStringList libelles;
        // Up to 60 operations, one in ten ignored; each starts on "avant", which an ignored one
        // must keep in both engines.
        const int nbOperations = gen.Entier(0, 60);
        for (int i = 0; i < nbOperations; ++i) {
            OperationBancaire operation;
            operation.Libelle = gen.Texte(14, alphabet);
            operation.Ignoree = gen.Entier(0, 9) == 0;
            operation.CompteAffecte = u"avant"_s;
            libelles.append(operation.Libelle);
            operations.append(operation);
        }
        // Every fortieth round has 1500 rules; the padded suspense account " 471 " must be trimmed
        // by both engines.
        const int nbRegles = tour % 40 == 0 ? 1500 : gen.Entier(0, 50);
        const QList<RegleVentilation> regles = gen.Regles(nbRegles, alphabet, libelles);

        const VentilationDirecte reference(regles, u" 471 "_s, ignorerAccents);
        VentilationService service(regles, u" 471 "_s, ignorerAccents);

        // The reference works on a copy, so both engines start from the same operations.
        QList<OperationBancaire> attendues = operations;
        qint64 nbVentilees = 0;
        qint64 nbAttente = 0;
        reference.Appliquer(attendues, nbVentilees, nbAttente);
        service.Appliquer(operations);
        for (qsizetype i = 0; i < operations.size(); ++i) {
            ASSERT_EQ(operations[i].CompteAffecte, attendues[i].CompteAffecte)
                << operations[i].Libelle.toStdString();
            ASSERT_EQ(operations[i].Ventilee, attendues[i].Ventilee);
        }
        ASSERT_EQ(service.NbVentilees(), nbVentilees);
        ASSERT_EQ(service.NbEnAttente(), nbAttente);
        nbVentileesTotal += int(nbVentilees);
        nbAttenteTotal += int(nbAttente);

        QList<qint64> inactives;
        for (const RegleVentilation &regle : service.ReglesInactives(operations))
            inactives.append(regle.Id);
        ASSERT_EQ(inactives, reference.Inactives(operations));
        // The rules noted while the operations were ventilated are the same.
        QList<qint64> inactivesNotees;
        for (const RegleVentilation &regle : service.ReglesInactivesDuDernierAppliquer())
            inactivesNotees.append(regle.Id);
        ASSERT_EQ(inactivesNotees, inactives);

        for (int i = 0; i < 20; ++i) {
            const QString libelle = gen.Texte(10, alphabet);
            // An empty result means no rule applies; Id minus 1 maps a found rule back to the
            // reference's index.
            const auto regle = service.RegleApplicable(libelle);
            const qsizetype attendue = reference.Applicable(libelle);
            ASSERT_EQ(regle ? regle->Id - 1 : -1, attendue) << libelle.toStdString();
        }
    }
    // The generated data exercises both outcomes in earnest.
    EXPECT_GT(nbVentileesTotal, 1000);
    EXPECT_GT(nbAttenteTotal, 500);
}
