/*
 * Tests the repository that keeps keyword rules for each client file: each rule ties a trigger
 * keyword to an allocation account and has an order number. Each test gets a fresh temporary
 * database. Client files are inserted with plain SQL, and rules are stored through the repository.
 * Listings are read back as (keyword, order) pairs so they can be compared in one expression. The
 * tests cover saving with trimmed and normalised texts, refusals and their messages, ordering and
 * renumbering inside a transaction, copies under each duplicate policy, and the message each
 * method leaves in DerniereErreur. Failures are provoked with mBase.FaireEchouer, which makes a
 * matching operation on a table fail, and lifted with Retablir.
 */
#include "storage/VentilationRepository.h"

#include "records/Erreurs.h"
#include "records/NormalisationTexte.h"
#include "storage/Connexion.h"
#include "support/BaseTemporaire.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// Texts are compared as UTF-8 so that a failure prints them readably.
std::string U(const QString &texte)
{
    return texte.toStdString();
}

// A keyword with its order number, as a rule of a listing reads.
using Rang = std::pair<std::string, qint64>;

// Each helper builds its own repository, so the DerniereErreur it checks belongs only to its own
// calls and never to the test's repository.
class VentilationRepositoryTest : public ::testing::Test
{
protected:
    // Bypasses the repository and inserts the client file directly; the row id it returns is the
    // dossier id that rules point to.
    qint64 NouveauDossier(const QString &nom)
    {
        return mBase.Base()
            ->Executer("INSERT INTO dossier (raison_sociale, compte_attente) VALUES (?, '471000')", nom)
            .DernierId;
    }

    // Stores a rule through the repository and answers its id.
    qint64 NouvelleRegle(
        qint64 dossierId, const QString &declencheur, qint64 ordre, const QString &compte = u"606100"_s)
    {
        RegleVentilation r;
        r.DossierId = dossierId;
        r.Declencheur = declencheur;
        r.CompteAffectation = compte;
        r.Ordre = ordre;
        VentilationRepository repo(mBase.Base());
        // EXPECT rather than ASSERT because the helper returns a value. On failure the
        // repository's message is printed, and r.Id is returned whatever it holds.
        EXPECT_TRUE(repo.Enregistrer(&r)) << repo.DerniereErreur().toStdString();
        return r.Id;
    }

    // A client file "Alpha" whose rules A, B and C are numbered a, b and c.
    qint64 AlphaAvecABC(qint64 a, qint64 b, qint64 c)
    {
        // The rules are inserted in the order A, B, C, so their ids rise in that order; that order
        // breaks ties between equal order numbers in listings.
        const qint64 alpha = NouveauDossier(u"Alpha"_s);
        NouvelleRegle(alpha, u"A"_s, a);
        NouvelleRegle(alpha, u"B"_s, b);
        NouvelleRegle(alpha, u"C"_s, c);
        return alpha;
    }

    std::vector<Rang> Rangs(qint64 dossierId)
    {
        VentilationRepository repo(mBase.Base());
        std::vector<Rang> rangs;
        for (const RegleVentilation &r : repo.ListerParDossier(dossierId))
            rangs.emplace_back(U(r.Declencheur), r.Ordre);
        // Without this check, a failed listing would look like an empty client file.
        EXPECT_EQ(U(repo.DerniereErreur()), "");
        return rangs;
    }

    // Id 99, DossierId 42 and Ordre 7 are deliberately foreign values. The copy tests show that
    // Copier replaces them: copies land in the target with new ids and with orders after the
    // target's own rules.
    static RegleVentilation Source(const QString &declencheur, const QString &compte)
    {
        RegleVentilation r;
        r.Id = 99;
        r.DossierId = 42;
        r.Ordre = 7;
        r.Declencheur = declencheur;
        r.CompteAffectation = compte;
        return r;
    }

    TestSupport::BaseTemporaire mBase;
};

// A client file with no rules: the list is empty, the count is 0, the next order is 1 and a purge
// deletes 0 rows. None of these is reported as an error.
TEST_F(VentilationRepositoryTest, DossierSansRegle)
{
    const qint64 dossier = NouveauDossier(u"Vide"_s);
    VentilationRepository repo(mBase.Base());
    EXPECT_TRUE(repo.ListerParDossier(dossier).isEmpty());
    EXPECT_EQ(U(repo.DerniereErreur()), "");
    EXPECT_EQ(repo.Compter(dossier), 0);
    EXPECT_EQ(repo.ProchainOrdre(dossier), 1);
    EXPECT_EQ(repo.SupprimerParDossier(dossier), 0);
    EXPECT_EQ(U(repo.DerniereErreur()), "");
}

// Enregistrer writes trimmed texts to the database but gives back to the caller only the new Id
// and the normalised keyword. The caller's raw fields keep their spaces.
TEST_F(VentilationRepositoryTest, EnregistrerNouvelleRegleStockeLesTextesEpuresEtNormalises)
{
    const qint64 dossier = NouveauDossier(u"Alpha"_s);
    RegleVentilation r;
    r.DossierId = dossier;
    r.Declencheur = u" Prélèvement assurance "_s;
    r.CompteAffectation = u"  616000 "_s;
    r.Ordre = 3;
    VentilationRepository repo(mBase.Base());
    ASSERT_TRUE(repo.Enregistrer(&r)) << repo.DerniereErreur().toStdString();

    EXPECT_GT(r.Id, 0);
    EXPECT_EQ(U(r.Declencheur), " Prélèvement assurance ");
    EXPECT_EQ(U(r.CompteAffectation), "  616000 ");
    // Normalisation trims, lowercases and drops accents: " Prélèvement assurance " becomes
    // "prelevement assurance".
    EXPECT_EQ(U(r.DeclencheurNormalise), "prelevement assurance");

    const std::optional<RegleVentilation> lue = repo.ChargerParId(r.Id);
    ASSERT_TRUE(lue.has_value());
    EXPECT_EQ(lue->Id, r.Id);
    EXPECT_EQ(lue->DossierId, dossier);
    EXPECT_EQ(U(lue->Declencheur), "Prélèvement assurance");
    EXPECT_EQ(U(lue->DeclencheurNormalise), "prelevement assurance");
    EXPECT_EQ(U(lue->CompteAffectation), "616000");
    EXPECT_EQ(lue->Ordre, 3);
    // CreeLe is not set by the test, so it is filled on insert.
    EXPECT_FALSE(lue->CreeLe.isEmpty());

    // An unknown id yields an empty optional without a message: absence is not a failure.
    EXPECT_FALSE(repo.ChargerParId(r.Id + 1000).has_value());
    EXPECT_EQ(U(repo.DerniereErreur()), "");
}

// Each refusal happens before any write. A keyword of only spaces counts as missing because it is
// trimmed first.
TEST_F(VentilationRepositoryTest, EnregistrerRefuseSansRienEcrire)
{
    const qint64 dossier = NouveauDossier(u"Alpha"_s);
    VentilationRepository repo(mBase.Base());

    EXPECT_FALSE(repo.Enregistrer(nullptr));
    EXPECT_EQ(U(repo.DerniereErreur()), "Aucune règle à enregistrer.");

    RegleVentilation sansMotCle;
    sansMotCle.DossierId = dossier;
    sansMotCle.Declencheur = u"   "_s;
    EXPECT_FALSE(repo.Enregistrer(&sansMotCle));
    EXPECT_EQ(U(repo.DerniereErreur()), "Le mot-clé déclencheur est obligatoire.");

    RegleVentilation sansCompte;
    sansCompte.DossierId = dossier;
    sansCompte.Declencheur = u"Loyer"_s;
    EXPECT_FALSE(repo.Enregistrer(&sansCompte));
    EXPECT_EQ(U(repo.DerniereErreur()),
        "Le compte d'affectation est obligatoire : c'est lui qui reçoit les opérations reconnues par ce "
        "mot-clé.");
    // A refused rule keeps its unset Id, so it still counts as new, and the table stays empty.
    EXPECT_TRUE(sansCompte.EstNouveau());
    EXPECT_EQ(mBase.NombreLignes(u"ventilation_auto"_s), 0);

    // A client file that does not exist is refused by the foreign key and reported as a failed save.
    RegleVentilation orpheline = Source(u"Loyer"_s, u"613200"_s);
    // Source sets Id 99; resetting it to 0 makes this an insert rather than an update of a row
    // that does not exist.
    orpheline.Id = 0;
    orpheline.DossierId = dossier + 1000;
    EXPECT_FALSE(repo.Enregistrer(&orpheline));
    EXPECT_TRUE(repo.DerniereErreur().startsWith(u"Enregistrement de la règle impossible : "_s))
        << repo.DerniereErreur().toStdString();
    EXPECT_EQ(mBase.NombreLignes(u"ventilation_auto"_s), 0);
}

// Updating an existing rule rewrites its keyword, normalised keyword, account and order, but not
// its client file. Setting DossierId to beta is ignored, and the rule stays in alpha.
TEST_F(VentilationRepositoryTest, EnregistrerRegleExistanteLaLaisseDansSonDossier)
{
    const qint64 alpha = NouveauDossier(u"Alpha"_s);
    const qint64 beta = NouveauDossier(u"Beta"_s);
    const qint64 id = NouvelleRegle(alpha, u"Loyer"_s, 1);

    VentilationRepository repo(mBase.Base());
    RegleVentilation r = *repo.ChargerParId(id);
    r.DossierId = beta;
    r.Declencheur = u" Électricité "_s;
    // A stale normalised keyword is not trusted; it is worked out again from Declencheur, giving
    // "electricite".
    r.DeclencheurNormalise = u"valeur périmée"_s;
    r.CompteAffectation = u"606100 "_s;
    r.Ordre = 8;
    ASSERT_TRUE(repo.Enregistrer(&r)) << repo.DerniereErreur().toStdString();
    EXPECT_EQ(r.Id, id);
    EXPECT_EQ(U(r.DeclencheurNormalise), "electricite");

    const RegleVentilation lue = *repo.ChargerParId(id);
    EXPECT_EQ(lue.DossierId, alpha);
    EXPECT_EQ(U(lue.Declencheur), "Électricité");
    EXPECT_EQ(U(lue.DeclencheurNormalise), "electricite");
    EXPECT_EQ(U(lue.CompteAffectation), "606100");
    EXPECT_EQ(lue.Ordre, 8);
    EXPECT_EQ(repo.Compter(beta), 0);

    // An id that names no row changes nothing and still succeeds.
    r.Id = id + 1000;
    EXPECT_TRUE(repo.Enregistrer(&r));
    // Still one row: the update on a missing id inserted nothing.
    EXPECT_EQ(mBase.NombreLignes(u"ventilation_auto"_s), 1);
}

// Listings sort by order, then by id. C and B both have order 5, and C was stored first, so C
// comes before B.
TEST_F(VentilationRepositoryTest, ListeParOrdrePuisIdentifiantEtProchainOrdre)
{
    const qint64 alpha = NouveauDossier(u"Alpha"_s);
    const qint64 beta = NouveauDossier(u"Beta"_s);
    NouvelleRegle(alpha, u"C"_s, 5);
    NouvelleRegle(alpha, u"A"_s, 2);
    NouvelleRegle(alpha, u"B"_s, 5);
    NouvelleRegle(beta, u"Z"_s, 40);

    EXPECT_EQ(Rangs(alpha), (std::vector<Rang> {{"A", 2}, {"C", 5}, {"B", 5}}));
    VentilationRepository repo(mBase.Base());
    EXPECT_EQ(repo.Compter(alpha), 3);
    // ProchainOrdre is the highest order in that client file plus one: alpha's 5 gives 6. Beta's
    // 40 gives 41, unaffected by alpha.
    EXPECT_EQ(repo.ProchainOrdre(alpha), 6);
    EXPECT_EQ(repo.ProchainOrdre(beta), 41);
}

// Duplicates are matched on the normalised keyword, within one client file only. "Loyers" is a
// different word, and beta's "Loyer" belongs to another file.
TEST_F(VentilationRepositoryTest, ChercherDoublonsCompareLesMotsClesNormalises)
{
    const qint64 alpha = NouveauDossier(u"Alpha"_s);
    const qint64 beta = NouveauDossier(u"Beta"_s);
    const qint64 majuscules = NouvelleRegle(alpha, u"LOYER"_s, 1);
    const qint64 minuscules = NouvelleRegle(alpha, u"loyer"_s, 2);
    NouvelleRegle(alpha, u"Loyers"_s, 3);
    NouvelleRegle(beta, u"Loyer"_s, 1);
    const qint64 accents = NouvelleRegle(alpha, u"ÉLECTRICITÉ"_s, 4);

    VentilationRepository repo(mBase.Base());
    // "  Loyer " normalises to "loyer", which matches LOYER and loyer. The third argument excludes
    // rule majuscules itself, which leaves only minuscules.
    QList<RegleVentilation> trouvees = repo.ChercherDoublons(alpha, u"  Loyer "_s, majuscules);
    ASSERT_EQ(trouvees.size(), 1);
    EXPECT_EQ(trouvees[0].Id, minuscules);

    // With 0 nothing is excluded, and both matches come back, majuscules first; it has both the
    // lower order and the lower id.
    trouvees = repo.ChercherDoublons(alpha, u"Loyer"_s, 0);
    ASSERT_EQ(trouvees.size(), 2);
    EXPECT_EQ(trouvees[0].Id, majuscules);
    EXPECT_EQ(trouvees[1].Id, minuscules);

    // "electricité" and "ÉLECTRICITÉ" both normalise to "electricite".
    trouvees = repo.ChercherDoublons(alpha, u"electricité"_s, 0);
    ASSERT_EQ(trouvees.size(), 1);
    EXPECT_EQ(trouvees[0].Id, accents);
    EXPECT_EQ(U(repo.DerniereErreur()), "");
}

// EnregistrerOrdre numbers the rules 1 to n by their position in the list, and writes the numbers
// both to the database and to the records in the list.
TEST_F(VentilationRepositoryTest, EnregistrerOrdreRenumeroteDansLaBaseEtLesFiches)
{
    const qint64 alpha = AlphaAvecABC(9, 4, 9);

    VentilationRepository repo(mBase.Base());
    // Orders 9, 4, 9 list as B 4, A 9, C 9: A precedes C on id.
    QList<RegleVentilation> regles = repo.ListerParDossier(alpha); // B 4, A 9, C 9
    ASSERT_TRUE(repo.EnregistrerOrdre(regles)) << repo.DerniereErreur().toStdString();
    EXPECT_EQ(regles[0].Ordre, 1);
    EXPECT_EQ(regles[1].Ordre, 2);
    EXPECT_EQ(regles[2].Ordre, 3);
    EXPECT_EQ(Rangs(alpha), (std::vector<Rang> {{"B", 1}, {"A", 2}, {"C", 3}}));

    // The user moves C to the top.
    regles.move(2, 0);
    ASSERT_TRUE(repo.EnregistrerOrdre(regles));
    EXPECT_EQ(Rangs(alpha), (std::vector<Rang> {{"C", 1}, {"B", 2}, {"A", 3}}));

    QList<RegleVentilation> aucune;
    // An empty list succeeds and leaves no message.
    EXPECT_TRUE(repo.EnregistrerOrdre(aucune));
    EXPECT_EQ(U(repo.DerniereErreur()), "");
}

// Renumbering A 10, B 20, C 30 would set A to 1 and B to 2 before C's update to 3 is refused. The
// rollback undoes A and B too.
TEST_F(VentilationRepositoryTest, EnregistrerOrdreEnEchecAnnuleToutLeReordonnancement)
{
    const qint64 alpha = AlphaAvecABC(10, 20, 30);
    mBase.FaireEchouer(u"ventilation_auto"_s, u"UPDATE"_s, u"NEW.ordre = 3"_s);

    VentilationRepository repo(mBase.Base());
    QList<RegleVentilation> regles = repo.ListerParDossier(alpha);
    EXPECT_FALSE(repo.EnregistrerOrdre(regles));
    // The message is the fixed prefix followed by the engine's text for the provoked failure.
    EXPECT_EQ(U(repo.DerniereErreur()), "Le réordonnancement a échoué et a été annulé : échec provoqué");
    EXPECT_EQ(Rangs(alpha), (std::vector<Rang> {{"A", 10}, {"B", 20}, {"C", 30}}));
}

// EnregistrerOrdreModifie writes only the rules whose position differs from their stored order.
// Swapping B and C leaves A at 1 and D at 4, so only B and C are updated.
TEST_F(VentilationRepositoryTest, EnregistrerOrdreModifieNEcritQueLesNumerosQuiChangent)
{
    const qint64 alpha = NouveauDossier(u"Alpha"_s);
    const qint64 a = NouvelleRegle(alpha, u"A"_s, 1);
    NouvelleRegle(alpha, u"B"_s, 2);
    NouvelleRegle(alpha, u"C"_s, 3);
    const qint64 d = NouvelleRegle(alpha, u"D"_s, 4);
    // Any write to A or D would be refused, so the success below shows they were left alone.
    mBase.FaireEchouer(u"ventilation_auto"_s, u"UPDATE"_s, u"OLD.id IN (%1, %2)"_s.arg(a).arg(d));

    VentilationRepository repo(mBase.Base());
    QList<RegleVentilation> regles = repo.ListerParDossier(alpha);
    regles.swapItemsAt(1, 2);
    ASSERT_TRUE(repo.EnregistrerOrdreModifie(regles)) << repo.DerniereErreur().toStdString();
    EXPECT_EQ(Rangs(alpha), (std::vector<Rang> {{"A", 1}, {"C", 2}, {"B", 3}, {"D", 4}}));
    // The records in the list are updated as well: C, now at index 1, holds 2, and B at index 2
    // holds 3.
    EXPECT_EQ(regles[1].Ordre, 2);
    EXPECT_EQ(regles[2].Ordre, 3);
    // Lifts the failure on A and D before the second case.
    mBase.Retablir();

    // Gaps and repeats left by deletions and copies are renumbered like EnregistrerOrdre does.
    const qint64 beta = NouveauDossier(u"Beta"_s);
    NouvelleRegle(beta, u"X"_s, 1);
    NouvelleRegle(beta, u"Y"_s, 1);
    NouvelleRegle(beta, u"Z"_s, 5);
    QList<RegleVentilation> autres = repo.ListerParDossier(beta);
    // Listed as X 1, Y 1 (tie broken by id), Z 5. Moving Z to index 1 gives X, Z, Y, numbered 1,
    // 2, 3: X is unchanged, Z goes from 5 to 2 and Y from 1 to 3.
    autres.move(2, 1);
    ASSERT_TRUE(repo.EnregistrerOrdreModifie(autres));
    EXPECT_EQ(Rangs(beta), (std::vector<Rang> {{"X", 1}, {"Z", 2}, {"Y", 3}}));
}

// After the move the list reads B, C, A, so the update that sets A to 3 is refused after B and C
// were set to 1 and 2. Both the database and the records keep their old numbers.
TEST_F(VentilationRepositoryTest, EnregistrerOrdreModifieEnEchecNeChangeNiLaBaseNiLesFiches)
{
    const qint64 alpha = AlphaAvecABC(1, 2, 3);
    mBase.FaireEchouer(u"ventilation_auto"_s, u"UPDATE"_s, u"NEW.ordre = 3"_s);

    VentilationRepository repo(mBase.Base());
    QList<RegleVentilation> regles = repo.ListerParDossier(alpha);
    regles.move(0, 2); // B C A
    EXPECT_FALSE(repo.EnregistrerOrdreModifie(regles));
    EXPECT_EQ(U(repo.DerniereErreur()), "Le réordonnancement a échoué et a été annulé : échec provoqué");
    EXPECT_EQ(Rangs(alpha), (std::vector<Rang> {{"A", 1}, {"B", 2}, {"C", 3}}));
    // B, at index 0, still holds its stored 2, and A, at index 2, holds 1: the records are not
    // renumbered when the save fails.
    EXPECT_EQ(regles[0].Ordre, 2);
    EXPECT_EQ(regles[2].Ordre, 1);
}

// Deleting an id that is already gone still succeeds. The purge returns the number of rows it
// removed, 2 here, and leaves beta alone.
TEST_F(VentilationRepositoryTest, SupprimerEtSupprimerParDossier)
{
    const qint64 alpha = NouveauDossier(u"Alpha"_s);
    const qint64 beta = NouveauDossier(u"Beta"_s);
    const qint64 id = NouvelleRegle(alpha, u"A"_s, 1);
    NouvelleRegle(alpha, u"B"_s, 2);
    NouvelleRegle(alpha, u"C"_s, 3);
    NouvelleRegle(beta, u"Z"_s, 1);

    VentilationRepository repo(mBase.Base());
    EXPECT_TRUE(repo.Supprimer(id));
    EXPECT_FALSE(repo.ChargerParId(id).has_value());
    EXPECT_TRUE(repo.Supprimer(id));
    EXPECT_EQ(repo.SupprimerParDossier(alpha), 2);
    EXPECT_EQ(repo.Compter(alpha), 0);
    EXPECT_EQ(repo.Compter(beta), 1);
}

// The target holds "loyer" (order 1) and "telephone" (order 2); the source rules are Loyer, Assurance, Loyer.
struct CasCopie
{
    // A raw integer, cast to PolitiqueDoublon in the test, so that values outside the known
    // policies can be tried.
    qint64 Politique;
    // The value Copier must return: the number of rules copied.
    qint64 NombreAttendu;
    // The target's full listing after the copy, as (keyword, order) pairs.
    std::vector<Rang> CibleAttendue;
};

// Reuses the fixture's helpers and fresh database for each parameter.
class CopieSelonPolitique : public VentilationRepositoryTest, public ::testing::WithParamInterface<CasCopie>
{
};

TEST_P(CopieSelonPolitique, NumeroteLesCopiesApresLesReglesDeLaCible)
{
    const CasCopie &cas = GetParam();
    const qint64 cible = NouveauDossier(u"Cible"_s);
    NouvelleRegle(cible, u"loyer"_s, 1);
    NouvelleRegle(cible, u"telephone"_s, 2);

    // " Loyer " and "Loyer" duplicate each other and also the target's "loyer"; "Assurance"
    // duplicates nothing.
    QList<RegleVentilation> sources {Source(u" Loyer "_s, u" 613200 "_s), Source(u"Assurance"_s, u"616000"_s),
        Source(u"Loyer"_s, u"613201"_s)};
    sources[1].DeclencheurNormalise = u"périmé"_s; // the copy works the keyword out again

    VentilationRepository repo(mBase.Base());
    // The target's highest order is 2, so copies are numbered from 3 onward.
    EXPECT_EQ(repo.Copier(sources, cible, static_cast<PolitiqueDoublon>(cas.Politique)), cas.NombreAttendu);
    EXPECT_EQ(U(repo.DerniereErreur()), "");
    EXPECT_EQ(Rangs(cible), cas.CibleAttendue);

    // Every stored rule, copied or not, must belong to the target, carry a freshly normalised
    // keyword and have a trimmed account.
    for (const RegleVentilation &r : repo.ListerParDossier(cible)) {
        EXPECT_EQ(r.DossierId, cible);
        EXPECT_EQ(U(r.DeclencheurNormalise), U(NormalisationTexte::NormaliserTexte(r.Declencheur)));
        EXPECT_EQ(U(r.CompteAffectation), U(r.CompteAffectation.trimmed()));
    }
}

// Policy 0 copies only Assurance, numbered 3, so skipped rules take no number. Policy 1 copies all
// three, as 3, 4, 5. Policy 2 removes the target's "loyer", copies Loyer as 3 and then removes
// that copy when the second Loyer arrives as 5. That leaves telephone 2, Assurance 4 and Loyer 5,
// with gaps kept.
INSTANTIATE_TEST_SUITE_P(Politiques, CopieSelonPolitique,
    ::testing::Values(CasCopie {0, 1, {{"loyer", 1}, {"telephone", 2}, {"Assurance", 3}}},
        CasCopie {1, 3, {{"loyer", 1}, {"telephone", 2}, {"Loyer", 3}, {"Assurance", 4}, {"Loyer", 5}}},
        CasCopie {2, 3, {{"telephone", 2}, {"Assurance", 4}, {"Loyer", 5}}},
        // Any value that is not a known policy copies anyway.
        CasCopie {5, 3, {{"loyer", 1}, {"telephone", 2}, {"Loyer", 3}, {"Assurance", 4}, {"Loyer", 5}}},
        CasCopie {-1, 3, {{"loyer", 1}, {"telephone", 2}, {"Loyer", 3}, {"Assurance", 4}, {"Loyer", 5}}}));

// The source repeats one keyword in two spellings that normalise alike. NePasCopier keeps only the
// first, with its account 606100, and numbers it 1 because the target was empty.
TEST_F(VentilationRepositoryTest, CopieSansDoublerUnMotCleRepeteDansLaSource)
{
    const qint64 cible = NouveauDossier(u"Cible"_s);
    VentilationRepository repo(mBase.Base());
    const QList<RegleVentilation> sources {
        Source(u"Électricité"_s, u"606100"_s), Source(u"ELECTRICITE"_s, u"606200"_s)};
    EXPECT_EQ(repo.Copier(sources, cible, PolitiqueDoublon::NePasCopier), 1);
    const QList<RegleVentilation> copiees = repo.ListerParDossier(cible);
    ASSERT_EQ(copiees.size(), 1);
    EXPECT_EQ(U(copiees[0].CompteAffectation), "606100");
    EXPECT_EQ(copiees[0].Ordre, 1);
}

// A target id of 0 is refused with -1 and nothing is written. An empty source copies 0 rules and
// is not an error.
TEST_F(VentilationRepositoryTest, CopieSansCibleOuSansRegle)
{
    const qint64 cible = NouveauDossier(u"Cible"_s);
    VentilationRepository repo(mBase.Base());
    EXPECT_EQ(repo.Copier({Source(u"Loyer"_s, u"613200"_s)}, 0, PolitiqueDoublon::CopierQuandMeme), -1);
    EXPECT_EQ(U(repo.DerniereErreur()), "Aucun dossier de destination indiqué.");
    EXPECT_EQ(mBase.NombreLignes(u"ventilation_auto"_s), 0);

    EXPECT_EQ(repo.Copier({}, cible, PolitiqueDoublon::CopierQuandMeme), 0);
    EXPECT_EQ(U(repo.DerniereErreur()), "");
}

TEST_F(VentilationRepositoryTest, CopieDontLaTroisiemeInsertionEchoueLaisseLaCibleIntacte)
{
    const qint64 cible = NouveauDossier(u"Cible"_s);
    NouvelleRegle(cible, u"loyer"_s, 1);
    NouvelleRegle(cible, u"telephone"_s, 2);
    VentilationRepository repo(mBase.Base());
    // A snapshot of the target, so the rollback can be checked field by field, ids included.
    const QList<RegleVentilation> avant = repo.ListerParDossier(cible);

    // Under the replacing policy the copy has already deleted the target's "loyer" and its own first copy
    // by the time its third insert (order 5) is refused.
    mBase.FaireEchouer(u"ventilation_auto"_s, u"INSERT"_s, u"NEW.ordre = 5"_s);
    const QList<RegleVentilation> sources {Source(u"Loyer"_s, u"613200"_s),
        Source(u"Assurance"_s, u"616000"_s), Source(u"Loyer"_s, u"613201"_s)};
    // The whole copy runs as one unit: the provoked failure returns -1 and undoes the deletions
    // made earlier in the same copy.
    EXPECT_EQ(repo.Copier(sources, cible, PolitiqueDoublon::RemplacerExistante), -1);
    EXPECT_EQ(U(repo.DerniereErreur()), "La copie a échoué et a été intégralement annulée : échec provoqué");

    const QList<RegleVentilation> apres = repo.ListerParDossier(cible);
    ASSERT_EQ(apres.size(), avant.size());
    for (qsizetype i = 0; i < avant.size(); ++i) {
        EXPECT_EQ(apres[i].Id, avant[i].Id);
        EXPECT_EQ(U(apres[i].Declencheur), U(avant[i].Declencheur));
        EXPECT_EQ(apres[i].Ordre, avant[i].Ordre);
    }
    // Two rows: the deleted "loyer" is back with its original id, and no copy remains.
    EXPECT_EQ(mBase.NombreLignes(u"ventilation_auto"_s), 2);

    // The connection stays usable and the next operation clears the message.
    mBase.Retablir();
    // The same copy now succeeds with 3 rules, and the earlier message is gone.
    EXPECT_EQ(repo.Copier(sources, cible, PolitiqueDoublon::RemplacerExistante), 3);
    EXPECT_EQ(U(repo.DerniereErreur()), "");
}

TEST_F(VentilationRepositoryTest, CopieRefuseeQuandLOrdreDeLaCibleEstIlisible)
{
    const qint64 cible = NouveauDossier(u"Cible"_s);
    NouvelleRegle(cible, u"loyer"_s, 1);
    NouvelleRegle(cible, u"telephone"_s, 2);

    // A temporary view in front of the table reads the keywords normally but fails on any computation of the
    // order numbers, so that only the reading of the highest order number goes wrong.
    mBase.Base()->Executer(
        "CREATE TEMP VIEW ventilation_auto AS SELECT id, dossier_id, declencheur, "
        "declencheur_normalise, compte_affectation, abs(-9223372036854775808) AS ordre, cree_le "
        "FROM main.ventilation_auto");
    VentilationRepository repo(mBase.Base());
    // On a failed read, ProchainOrdre still returns 1, so a caller has to check DerniereErreur to
    // tell this apart from an empty client file.
    EXPECT_EQ(repo.ProchainOrdre(cible), 1);
    const QString erreurOrdre = repo.DerniereErreur();
    ASSERT_TRUE(erreurOrdre.startsWith(u"Calcul de l'ordre impossible : "_s)) << erreurOrdre.toStdString();

    // Copier stops with -1 and the same message rather than numbering copies from 1.
    EXPECT_EQ(
        repo.Copier({Source(u"Assurance"_s, u"616000"_s)}, cible, PolitiqueDoublon::CopierQuandMeme), -1);
    EXPECT_EQ(U(repo.DerniereErreur()), U(erreurOrdre));

    // Dropping the temporary view exposes the real table again, whose rules were never touched.
    mBase.Base()->Executer("DROP VIEW temp.ventilation_auto");
    EXPECT_EQ(Rangs(cible), (std::vector<Rang> {{"loyer", 1}, {"telephone", 2}}));
}

// With the connection closed, each method returns its failure value: an empty optional, an empty
// list, false, -1, or 1 for ProchainOrdre. Each also sets its own message prefix followed by the
// engine's text.
TEST_F(VentilationRepositoryTest, MessagesDesEchecsDeLaBase)
{
    const qint64 alpha = NouveauDossier(u"Alpha"_s);
    RegleVentilation regle = Source(u"Loyer"_s, u"613200"_s);
    regle.Id = 0;
    regle.DossierId = alpha;
    QList<RegleVentilation> liste {regle};

    mBase.Base()->Fermer();
    const std::string moteur = "la base de données est fermée";
    VentilationRepository repo(mBase.Base());

    EXPECT_FALSE(repo.ChargerParId(1).has_value());
    EXPECT_EQ(U(repo.DerniereErreur()), "Lecture de la règle impossible : " + moteur);
    EXPECT_TRUE(repo.ChercherDoublons(alpha, u"Loyer"_s, 0).isEmpty());
    EXPECT_EQ(U(repo.DerniereErreur()), "Recherche des doublons impossible : " + moteur);
    EXPECT_EQ(repo.Compter(alpha), -1);
    EXPECT_EQ(U(repo.DerniereErreur()), "Décompte des règles impossible : " + moteur);
    // Copier's first step is reading the target's keywords, so that is the failure it reports.
    EXPECT_EQ(repo.Copier(liste, alpha, PolitiqueDoublon::CopierQuandMeme), -1);
    EXPECT_EQ(U(repo.DerniereErreur()), "Lecture des déclencheurs de la cible impossible : " + moteur);
    EXPECT_FALSE(repo.Enregistrer(&regle));
    EXPECT_EQ(U(repo.DerniereErreur()), "Enregistrement de la règle impossible : " + moteur);
    EXPECT_FALSE(repo.EnregistrerOrdre(liste));
    EXPECT_EQ(U(repo.DerniereErreur()), "Le réordonnancement a échoué et a été annulé : " + moteur);
    EXPECT_TRUE(repo.ListerParDossier(alpha).isEmpty());
    EXPECT_EQ(U(repo.DerniereErreur()), "Lecture des règles de ventilation impossible : " + moteur);
    EXPECT_EQ(repo.ProchainOrdre(alpha), 1);
    EXPECT_EQ(U(repo.DerniereErreur()), "Calcul de l'ordre impossible : " + moteur);
    EXPECT_FALSE(repo.Supprimer(1));
    EXPECT_EQ(U(repo.DerniereErreur()), "Suppression de la règle impossible : " + moteur);
    EXPECT_EQ(repo.SupprimerParDossier(alpha), -1);
    EXPECT_EQ(U(repo.DerniereErreur()), "Purge des règles impossible : " + moteur);
}

// The same repository instance clears DerniereErreur as soon as a later call succeeds.
TEST_F(VentilationRepositoryTest, UneOperationReussieEffaceLEchecPrecedent)
{
    const qint64 alpha = NouveauDossier(u"Alpha"_s);
    const qint64 id = NouvelleRegle(alpha, u"Loyer"_s, 1);
    mBase.FaireEchouer(u"ventilation_auto"_s, u"DELETE"_s);
    VentilationRepository repo(mBase.Base());
    EXPECT_FALSE(repo.Supprimer(id));
    EXPECT_EQ(U(repo.DerniereErreur()), "Suppression de la règle impossible : échec provoqué");
    mBase.Retablir();
    EXPECT_TRUE(repo.Supprimer(id));
    EXPECT_EQ(U(repo.DerniereErreur()), "");
}

} // namespace
