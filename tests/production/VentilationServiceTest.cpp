/*
 * Checks how VentilationService matches bank operation labels against keyword rules and assigns
 * accounts. Each test builds its rules with Regles, whose Id and account follow the position in
 * the list, so an expected rule can be named by its index. The service is queried directly with
 * RegleApplicable, then run over operations with Appliquer, after which NbVentilees, NbEnAttente
 * and the inactive-rule lists are read. Appliquer rewrites CompteAffecte and Ventilee on every
 * operation not marked Ignoree and sends unmatched ones to the trimmed suspense account. Its
 * counts describe only the latest call.
 */
#include "production/VentilationService.h"

#include <gtest/gtest.h>
#include <initializer_list>

using namespace Qt::Literals::StringLiterals;

namespace {

// Rules numbered by their position: Id = index + 1, account "6" + index.
QList<RegleVentilation> Regles(std::initializer_list<QString> declencheurs)
{
    QList<RegleVentilation> regles;
    for (const QString &declencheur : declencheurs) {
        RegleVentilation regle;
        // Id is read before append, so the first rule gets 1 and Ordre follows it; the tests rely
        // on Id = index + 1 to name the expected rule.
        regle.Id = regles.size() + 1;
        regle.Ordre = regle.Id;
        regle.DossierId = 1;
        regle.Declencheur = declencheur;
        // Also uses the size before append, so the account is 6 followed by the index: the third
        // rule (index 2) gets 62. The table rebuilds its expected account the same way.
        regle.CompteAffectation = u"6"_s + QString::number(regles.size());
        regles.append(regle);
    }
    return regles;
}

// Only the label and the Ignoree flag vary; the date and the 1000-cent amount are fixed, so a
// match can depend on nothing else.
OperationBancaire Operation(const QString &libelle, bool ignoree = false)
{
    OperationBancaire operation;
    operation.DateOperation = u"2024-03-01"_s;
    operation.Libelle = libelle;
    operation.MontantCts = 1000;
    operation.Ignoree = ignoree;
    return operation;
}

QList<qint64> Ids(const QList<RegleVentilation> &regles)
{
    QList<qint64> ids;
    for (const RegleVentilation &regle : regles)
        ids.append(regle.Id);
    return ids;
}

} // namespace

TEST(VentilationService, RecognitionTable)
{
    struct Cas
    {
        const char *nom;
        std::initializer_list<QString> declencheurs;
        bool ignorerAccents;
        QString libelle;
        int regleAttendue; // index of the deciding rule, -1 for the suspense account
    };
    // Read together, the cases fix the matching rules. Among the rules whose keyword occurs
    // anywhere in the label, the one latest in the list decides, whatever its length or where it
    // occurs. Keywords are trimmed at both ends, but inner spaces must match exactly. Blank
    // keywords match nothing and never shadow an earlier match. Case is ignored with or without
    // the option, while accents, ligatures and ß are folded only with it.
    const Cas cas[] = {
        {"le dernier gagne", {u"loyer"_s, u"loyer garage"_s}, true, u"LOYER GARAGE MARS"_s, 1},
        {"le dernier gagne, pas le plus long", {u"loyer garage"_s, u"loyer"_s}, true, u"LOYER GARAGE MARS"_s,
            1},
        {"position sans importance", {u"mars"_s, u"loyer"_s}, true, u"LOYER GARAGE MARS"_s, 1},
        {"mot-cle en double", {u"edf"_s, u"gaz"_s, u"EDF"_s}, true, u"PRLV EDF"_s, 2},
        {"accents pliés", {u"Dépôt"_s}, true, u"DEPOT ESPECES"_s, 0},
        {"accents comptent sans l'option", {u"Dépôt"_s}, false, u"DEPOT ESPECES"_s, -1},
        {"accents identiques sans l'option", {u"Dépôt"_s}, false, u"DÉPÔT ESPÈCES"_s, 0},
        {"mot-cle sans accent, libelle accentué", {u"depot"_s}, false, u"DÉPÔT"_s, -1},
        {"ligature pliée", {u"oeuvre"_s}, true, u"ŒUVRE D'ART"_s, 0},
        {"ligature gardée sans l'option", {u"oeuvre"_s}, false, u"ŒUVRE D'ART"_s, -1},
        {"ligature des deux côtés sans l'option", {u"Œuvre"_s}, false, u"œuvre d'art"_s, 0},
        {"eszett plié", {u"strasse"_s}, true, u"STRAßE 12"_s, 0},
        {"casse ignorée", {u"EdF"_s}, true, u"prlv edf"_s, 0},
        {"sigma final et sigma, casse ignorée", {u"ΟΔΟΣ"_s}, true, u"ΟΔΟς 5"_s, 0},
        {"milieu d'un mot", {u"tel"_s}, true, u"HOTEL DU PORT"_s, 0},
        {"mot-cle plus long que le libelle", {u"prelevement"_s}, true, u"PRLV"_s, -1},
        {"libelle vide", {u"a"_s}, true, QString(), -1},
        {"libelle blanc", {u"a"_s}, true, u"   "_s, -1},
        {"mot-cle blanc", {u"   "_s, u"\t"_s}, true, u"TOUT LIBELLE"_s, -1},
        {"mot-cle blanc après un mot-cle reconnu", {u"cb"_s, u" "_s}, true, u"CB SUPER U"_s, 0},
        {"espaces autour du mot-cle", {u"  cb  "_s}, true, u"xcbx"_s, 0},
        {"espace intérieur compte", {u"cb  super"_s}, true, u"CB SUPER"_s, -1},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const QList<RegleVentilation> regles = Regles(c.declencheurs);
        // 471000 receives whatever no rule recognises; c.ignorerAccents chooses between folded and
        // unfolded comparison.
        VentilationService service(regles, u"471000"_s, c.ignorerAccents);

        const auto regle = service.RegleApplicable(c.libelle);
        // ASSERT stops the case on a wrong presence before regle is dereferenced below.
        ASSERT_EQ(regle.has_value(), c.regleAttendue >= 0);
        if (regle) {
            EXPECT_EQ(regle->Id, c.regleAttendue + 1);
        }

        // The same label then goes through Appliquer, which must agree with RegleApplicable: the
        // first case, index 1, expects account 61, Ventilee true and counts of 1 and 0.
        QList<OperationBancaire> operations {Operation(c.libelle)};
        service.Appliquer(operations);
        EXPECT_EQ(operations[0].Ventilee, c.regleAttendue >= 0);
        EXPECT_EQ(operations[0].CompteAffecte,
            c.regleAttendue >= 0 ? u"6"_s + QString::number(c.regleAttendue) : u"471000"_s);
        EXPECT_EQ(service.NbVentilees(), c.regleAttendue >= 0 ? 1 : 0);
        EXPECT_EQ(service.NbEnAttente(), c.regleAttendue >= 0 ? 0 : 1);
    }
}

TEST(VentilationService, NoRulesSendsEverythingToTrimmedSuspenseAccount)
{
    // The suspense account is given with spaces around it and comes back trimmed; all counts are
    // zero before any Appliquer.
    VentilationService service({}, u"  471000 "_s, true);
    EXPECT_EQ(service.CompteAttente(), u"471000"_s);
    EXPECT_EQ(service.NbRegles(), 0);
    EXPECT_EQ(service.NbVentilees(), 0);
    EXPECT_EQ(service.NbEnAttente(), 0);

    QList<OperationBancaire> operations {
        Operation(u"CB SUPER U"_s), Operation(u"VIR SALAIRE"_s), Operation(u"ignorée"_s, true)};
    // A stale matched state must be overwritten: Appliquer resets Ventilee to false and replaces
    // the old account with the suspense one.
    operations[1].Ventilee = true;
    operations[1].CompteAffecte = u"ancien"_s;
    service.Appliquer(operations);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(operations[i].CompteAffecte, u"471000"_s);
        EXPECT_FALSE(operations[i].Ventilee);
    }
    // The ignored third operation counts in neither total, so two operations wait.
    EXPECT_EQ(service.NbVentilees(), 0);
    EXPECT_EQ(service.NbEnAttente(), 2);
    EXPECT_TRUE(service.ReglesInactives(operations).isEmpty());
    EXPECT_FALSE(service.RegleApplicable(u"CB SUPER U"_s).has_value());
}

TEST(VentilationService, ApplyLeavesIgnoredOperationsAloneAndIsRepeatable)
{
    QList<RegleVentilation> regles = Regles({u"edf"_s, u"loyer"_s});
    // Assignment accounts are trimmed as well: this one comes out as 613200.
    regles[1].CompteAffectation = u"  613200 "_s;
    VentilationService service(regles, u"471000"_s, true);

    QList<OperationBancaire> operations {Operation(u"PRLV EDF"_s), Operation(u"LOYER MARS"_s),
        Operation(u"LOYER AVRIL"_s, true), Operation(u"INCONNU"_s)};
    // The ignored operation carries values of its own and the last one a stale Ventilee true;
    // ignoreeAvant lets each pass check that the ignored one was left exactly as it was.
    operations[2].CompteAffecte = u"999"_s;
    operations[2].Ventilee = false;
    operations[3].Ventilee = true; // stale value from an earlier run
    const OperationBancaire ignoreeAvant = operations[2];

    // Both passes expect the same counts, 2 and 1, so each call replaces the counts rather than
    // adding to them, and rerunning over operations that are already assigned gives the same
    // result.
    for (int passage = 0; passage < 2; ++passage) {
        SCOPED_TRACE(passage);
        service.Appliquer(operations);
        EXPECT_EQ(operations[0].CompteAffecte, u"60"_s);
        EXPECT_EQ(operations[1].CompteAffecte, u"613200"_s);
        EXPECT_TRUE(operations[1].Ventilee);
        EXPECT_EQ(operations[2].CompteAffecte, ignoreeAvant.CompteAffecte);
        EXPECT_EQ(operations[2].Ventilee, ignoreeAvant.Ventilee);
        EXPECT_EQ(operations[3].CompteAffecte, u"471000"_s);
        EXPECT_FALSE(operations[3].Ventilee);
        EXPECT_EQ(service.NbVentilees(), 2);
        EXPECT_EQ(service.NbEnAttente(), 1);
    }

    // An empty list resets both counts to zero.
    QList<OperationBancaire> aucune;
    service.Appliquer(aucune);
    EXPECT_EQ(service.NbVentilees(), 0);
    EXPECT_EQ(service.NbEnAttente(), 0);
}

TEST(VentilationService, InactiveRules)
{
    // 'loyer' is always overridden by 'loyer garage' but still recognises a label, so it is active; the blank
    // keyword never recognises anything; 'zzz' occurs only in an ignored operation.
    const QList<RegleVentilation> regles
        = Regles({u"loyer"_s, u"loyer garage"_s, u"edf"_s, u"  "_s, u"zzz"_s, u"EDF"_s, u"gaz"_s});
    VentilationService service(regles, u"471000"_s, true);
    const QList<OperationBancaire> operations {
        Operation(u"LOYER GARAGE MARS"_s), Operation(u"PRLV EDF"_s), Operation(u"ZZZ"_s, true)};
    const QList<OperationBancaire> avant = operations;

    // A rule is inactive when it recognises no label among the operations that are not ignored.
    // Rule 4 is blank, rule 5 matches only an ignored operation, and rule 7 matches nothing. Rule
    // 3 'edf' stays active although 'EDF' (rule 6) decides PRLV EDF.
    EXPECT_EQ(Ids(service.ReglesInactives(operations)), (QList<qint64> {4, 5, 7}));
    for (qsizetype i = 0; i < operations.size(); ++i) {
        // ReglesInactives only reads: the operations and the counts stay as they were.
        EXPECT_EQ(operations[i].CompteAffecte, avant[i].CompteAffecte);
        EXPECT_EQ(operations[i].Ventilee, avant[i].Ventilee);
    }
    EXPECT_EQ(service.NbVentilees(), 0); // counts untouched

    // Noted by Appliquer as well; before any Appliquer no label was seen.
    EXPECT_EQ(service.ReglesInactivesDuDernierAppliquer().size(), regles.size());
    QList<OperationBancaire> ventilees = operations;
    service.Appliquer(ventilees);
    // After Appliquer over the same labels, the list it noted equals what ReglesInactives reports.
    EXPECT_EQ(Ids(service.ReglesInactivesDuDernierAppliquer()), (QList<qint64> {4, 5, 7}));

    // No operation, or only ignored ones: every rule is inactive.
    EXPECT_EQ(service.ReglesInactives({}).size(), regles.size());
    EXPECT_EQ(service.ReglesInactives({Operation(u"PRLV EDF"_s, true)}).size(), regles.size());
}

TEST(VentilationService, AccentFlagGovernsKeywordsNotTheStoredNormalisedForm)
{
    // The stored normalised keyword always has its accents folded; the engine ignores it.
    QList<RegleVentilation> regles = Regles({u"Dépôt"_s});
    // With the option off, the service refuses DEPOT ESPECES even though the stored form is depot,
    // and accepts the accented label.
    regles[0].AppliquerNormalisation();
    ASSERT_EQ(regles[0].DeclencheurNormalise, u"depot"_s);
    VentilationService service(regles, u"471000"_s, false);
    EXPECT_FALSE(service.RegleApplicable(u"DEPOT ESPECES"_s).has_value());
    EXPECT_TRUE(service.RegleApplicable(u"Dépôt espèces"_s).has_value());
    EXPECT_EQ(service.NbRegles(), 1);
}
