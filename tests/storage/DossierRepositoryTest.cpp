/*
 * Tests DossierRepository, which saves, reads, lists, counts and deletes client files and reports
 * failures through DerniereErreur. The fixture owns a BaseTemporaire and offers helpers: client
 * files are inserted through the repository itself, while journals, rules and batches go in by
 * direct SQL, so each test sets up only the related rows it needs. BaseTemporaire's FaireEchouer
 * makes a chosen statement on a table fail with a given engine message, and Retablir removes that
 * failure, which lets tests check how engine errors are worded. Most checks pair a return value
 * with the exact DerniereErreur text, including empty text after success.
 */
#include "storage/DossierRepository.h"

#include "OutilsStockage.h"
#include "records/Erreurs.h"
#include "storage/Connexion.h"
#include "support/BaseTemporaire.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::Literals::StringLiterals;

namespace {

// The duplicate-name sentence shared by the refusal cases; it also replaces the engine's
// unique-constraint messages.
const QString kDoublon = u"Un dossier portant cette raison sociale existe déjà."_s;

class DossierRepositoryTest : public ::testing::Test
{
protected:
    // Goes through Enregistrer, so the row is made by the code under test; a failure is recorded,
    // but the helper still returns d.Id.
    qint64 NouveauDossier(const QString &nom, bool actif = true)
    {
        Dossier d;
        d.RaisonSociale = nom;
        d.CompteAttente = u"471000"_s;
        d.Actif = actif;
        DossierRepository repo(mBase.Base());
        EXPECT_TRUE(repo.Enregistrer(&d)) << repo.DerniereErreur().toStdString();
        return d.Id;
    }

    qint64 NouveauJournal(qint64 dossierId, const QString &code, bool actif = true)
    {
        // Direct SQL with the bool bound as the actif flag; DernierId gives the new row's id.
        return mBase.Base()
            ->Executer(
                "INSERT INTO journal_banque (dossier_id, nom_journal, code_journal, compte_banque, actif) "
                "VALUES (?, 'Banque', ?, '512000', ?)",
                dossierId, code, actif)
            .DernierId;
    }

    qint64 NouvelleRegle(qint64 dossierId)
    {
        return mBase.Base()
            ->Executer("INSERT INTO ventilation_auto (dossier_id, declencheur, compte_affectation) "
                       "VALUES (?, 'edf', '606100')",
                dossierId)
            .DernierId;
    }

    // A batch of the journal with `nombreLignes` entry lines.
    qint64 NouveauLot(qint64 dossierId, qint64 journalId, const QString &reference, int nombreLignes)
    {
        return TestStorage::InsererLot(*mBase.Base(), reference, dossierId, journalId, nombreLignes);
    }

    // Reduces a list to its names in order, so list tests compare ordering in one expectation.
    QStringList Noms(const QList<Dossier> &dossiers)
    {
        QStringList noms;
        for (const Dossier &d : dossiers)
            noms << d.RaisonSociale;
        return noms;
    }

    TestSupport::BaseTemporaire mBase;
};

TEST_F(DossierRepositoryTest, CreationPuisModificationDuMemeEnregistrement)
{
    Dossier d;
    // Spaces and a tab around the values: the read-back below shows they are trimmed in the
    // database, while d keeps what the caller gave.
    d.RaisonSociale = u"  Boulangerie Martin "_s;
    d.CompteAttente = u" 471000\t"_s;
    DossierRepository repo(mBase.Base());
    ASSERT_TRUE(repo.Enregistrer(&d)) << repo.DerniereErreur().toStdString();
    EXPECT_GT(d.Id, 0);
    EXPECT_FALSE(d.EstNouveau());
    // CreeLe stays empty in d and is filled only on the read-back.
    EXPECT_EQ(d.CreeLe, QString());
    EXPECT_EQ(d.RaisonSociale, u"  Boulangerie Martin "_s);

    std::optional<Dossier> relu = repo.ChargerParId(d.Id);
    ASSERT_TRUE(relu.has_value());
    EXPECT_EQ(relu->Id, d.Id);
    EXPECT_EQ(relu->RaisonSociale, u"Boulangerie Martin"_s);
    EXPECT_EQ(relu->CompteAttente, u"471000"_s);
    EXPECT_TRUE(relu->Actif);
    EXPECT_FALSE(relu->CreeLe.isEmpty());
    EXPECT_EQ(relu->NbJournaux, 0);

    // Saved again under its own name: the row is updated, not doubled.
    d.CompteAttente = u"471100"_s;
    d.Actif = false;
    // Id is non-zero now, so this save updates the same row and the row count stays at 1.
    ASSERT_TRUE(repo.Enregistrer(&d)) << repo.DerniereErreur().toStdString();
    EXPECT_EQ(mBase.NombreLignes(u"dossier"_s), 1);
    relu = repo.ChargerParId(d.Id);
    ASSERT_TRUE(relu.has_value());
    EXPECT_EQ(relu->CompteAttente, u"471100"_s);
    EXPECT_FALSE(relu->Actif);
    EXPECT_EQ(relu->CreeLe, repo.ChargerParId(d.Id)->CreeLe);
}

TEST_F(DossierRepositoryTest, RefusAvantToutEcriture)
{
    NouveauDossier(u"ACME"_s);
    const qint64 autre = NouveauDossier(u"Durand"_s);

    struct Cas
    {
        const char *nom;
        qint64 id;
        QString raisonSociale;
        QString compteAttente;
        QString message;
    };
    // Each case must fail before writing, leave Id unchanged and give its exact sentence. The name
    // check ignores letter case and surrounding spaces, and a modified row clashes with another
    // row's name.
    const Cas cas[] = {
        {"raison sociale blanche", 0, u"  "_s, u"471000"_s, u"La raison sociale est obligatoire."_s},
        {"compte d'attente absent", 0, u"Nouveau"_s, QString(),
            u"Le compte d'attente est obligatoire : c'est lui qui recueille les opérations qu'aucune règle "
            u"de "
            u"ventilation ne reconnaît."_s},
        {"même nom à la casse près", 0, u"acme"_s, u"471000"_s, kDoublon},
        {"même nom entouré d'espaces", 0, u"  ACME "_s, u"471000"_s, kDoublon},
        {"modification vers le nom d'un autre", autre, u"Acme"_s, u"471000"_s, kDoublon},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        Dossier d;
        d.Id = c.id;
        d.RaisonSociale = c.raisonSociale;
        d.CompteAttente = c.compteAttente;
        DossierRepository repo(mBase.Base());
        EXPECT_FALSE(repo.Enregistrer(&d));
        EXPECT_EQ(repo.DerniereErreur(), c.message);
        EXPECT_EQ(d.Id, c.id);
    }
    DossierRepository repo(mBase.Base());
    // Only the two fixture rows remain, so no refused case wrote a row.
    EXPECT_EQ(Noms(repo.ListerTous()), (QStringList {u"ACME"_s, u"Durand"_s}));

    // A null pointer is refused with its own sentence.
    EXPECT_FALSE(repo.Enregistrer(nullptr));
    EXPECT_EQ(repo.DerniereErreur(), u"Aucun dossier à enregistrer."_s);
}

// NOCASE folds the letters A to Z only: an accented capital and its small letter stay different, for the
// counting query and for the unique index alike.
TEST_F(DossierRepositoryTest, LettresAccentueesNeSontPasRepliees)
{
    NouveauDossier(u"Éric Traiteur"_s);
    DossierRepository repo(mBase.Base());
    EXPECT_TRUE(repo.RaisonSocialeExiste(u"ÉRIC TRAITEUR"_s, 0));
    EXPECT_TRUE(repo.RaisonSocialeExiste(u" Éric traiteur "_s, 0));
    EXPECT_FALSE(repo.RaisonSocialeExiste(u"éric traiteur"_s, 0));
    // A negative answer is not an error, so DerniereErreur stays empty.
    EXPECT_EQ(repo.DerniereErreur(), QString());

    // The unique index lets the small-letter name in as a second row.
    NouveauDossier(u"éric traiteur"_s);
    EXPECT_EQ(mBase.NombreLignes(u"dossier"_s), 2);
    Dossier d;
    d.RaisonSociale = u"ÉRIC TRAITEUR"_s;
    d.CompteAttente = u"471000"_s;
    // The upper-case accented name clashes with the first row, whose unaccented letters fold to
    // match.
    EXPECT_FALSE(repo.Enregistrer(&d));
    EXPECT_EQ(repo.DerniereErreur(), kDoublon);
}

TEST_F(DossierRepositoryTest, RaisonSocialeExisteLaisseDeCoteLIdExclu)
{
    const qint64 id = NouveauDossier(u"ACME"_s);
    DossierRepository repo(mBase.Base());
    EXPECT_TRUE(repo.RaisonSocialeExiste(u"acme"_s, 0));
    // Excluding the row's own id lets a client file keep its name when it is saved again.
    EXPECT_FALSE(repo.RaisonSocialeExiste(u"acme"_s, id));
    // A longer name that contains the existing one is not a match.
    EXPECT_FALSE(repo.RaisonSocialeExiste(u"ACME SA"_s, 0));
}

// The counting query misses a name taken meanwhile; the unique index refuses it and the refusal gets the
// duplicate sentence.
TEST_F(DossierRepositoryTest, RefusDuMoteurEnEcritureEstFormule)
{
    struct Cas
    {
        QString messageMoteur;
        QString attendu;
    };
    const Cas cas[] = {
        {u"UNIQUE constraint failed: dossier.raison_sociale"_s, kDoublon},
        {u"index unique"_s, kDoublon},
        {u"échec provoqué"_s, u"Enregistrement du dossier impossible : échec provoqué"_s},
    };
    const qint64 id = NouveauDossier(u"Durand"_s);
    // The first two messages, which mention a unique constraint or index, become the duplicate
    // sentence; the third keeps the engine text after the save-failure prefix.
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.messageMoteur.toStdString());
        // Both INSERT and UPDATE fail, so the new file and the re-save of the existing one get the
        // same worded refusal.
        mBase.FaireEchouer(u"dossier"_s, u"INSERT"_s, QString(), c.messageMoteur);
        mBase.FaireEchouer(u"dossier"_s, u"UPDATE"_s, QString(), c.messageMoteur);
        DossierRepository repo(mBase.Base());
        Dossier nouveau;
        nouveau.RaisonSociale = u"Martin"_s;
        nouveau.CompteAttente = u"471000"_s;
        EXPECT_FALSE(repo.Enregistrer(&nouveau));
        EXPECT_EQ(repo.DerniereErreur(), c.attendu);
        // A refused insert leaves Id at 0.
        EXPECT_EQ(nouveau.Id, 0);
        Dossier existant = *repo.ChargerParId(id);
        EXPECT_FALSE(repo.Enregistrer(&existant));
        EXPECT_EQ(repo.DerniereErreur(), c.attendu);
        // Clears the forced failures before the next case and before the final count.
        mBase.Retablir();
    }
    // Still only Durand: no forced failure let a row through.
    EXPECT_EQ(mBase.NombreLignes(u"dossier"_s), 1);
}

TEST_F(DossierRepositoryTest, ListesParNomSansEgardALaCasseAvecLeursComptages)
{
    const qint64 beta = NouveauDossier(u"beta"_s);
    const qint64 gamma = NouveauDossier(u"Gamma"_s, false);
    NouveauDossier(u"Alpha"_s);
    NouveauDossier(u"alpha 2"_s);
    NouveauJournal(beta, u"BQ1"_s);
    NouveauJournal(beta, u"BQ2"_s, false);
    NouvelleRegle(beta);
    NouvelleRegle(beta);
    NouvelleRegle(beta);
    // beta gets one active and one inactive journal and three rules; the inactive gamma gets one
    // rule.
    NouvelleRegle(gamma);

    DossierRepository repo(mBase.Base());
    // Sorted without regard to case; a case-sensitive sort would put Gamma before alpha 2 and
    // beta.
    EXPECT_EQ(Noms(repo.ListerTous()), (QStringList {u"Alpha"_s, u"alpha 2"_s, u"beta"_s, u"Gamma"_s}));
    EXPECT_EQ(Noms(repo.ListerActifs()), (QStringList {u"Alpha"_s, u"alpha 2"_s, u"beta"_s}));
    EXPECT_EQ(repo.DerniereErreur(), QString());

    const QList<Dossier> tous = repo.ListerAvecComptages(true);
    EXPECT_EQ(Noms(tous), (QStringList {u"Alpha"_s, u"alpha 2"_s, u"beta"_s, u"Gamma"_s}));
    ASSERT_EQ(tous.size(), 4);
    EXPECT_EQ(tous[0].NbJournaux, 0);
    EXPECT_EQ(tous[0].NbRegles, 0);
    // Inactive journals are counted too: BQ1 plus the inactive BQ2 give 2.
    EXPECT_EQ(tous[2].NbJournaux, 2);
    EXPECT_EQ(tous[2].NbRegles, 3);
    EXPECT_EQ(tous[2].Id, beta);
    EXPECT_EQ(tous[2].CompteAttente, u"471000"_s);
    EXPECT_FALSE(tous[2].CreeLe.isEmpty());
    EXPECT_FALSE(tous[3].Actif);
    EXPECT_EQ(tous[3].NbRegles, 1);
    // false drops the inactive Gamma.
    EXPECT_EQ(Noms(repo.ListerAvecComptages(false)), (QStringList {u"Alpha"_s, u"alpha 2"_s, u"beta"_s}));

    // The plain lists leave the counts at 0.
    for (const Dossier &d : repo.ListerTous())
        EXPECT_EQ(d.NbJournaux + d.NbRegles, 0);
}

TEST_F(DossierRepositoryTest, ListesVidesEtDossierInconnu)
{
    DossierRepository repo(mBase.Base());
    EXPECT_TRUE(repo.ListerTous().isEmpty());
    EXPECT_TRUE(repo.ListerAvecComptages(true).isEmpty());
    EXPECT_FALSE(repo.ChargerParId(42).has_value());
    EXPECT_EQ(repo.DerniereErreur(), QString());
    // An unknown id counts 0, not the -1 returned on failure, and deleting it succeeds with no
    // error.
    EXPECT_EQ(repo.CompterEcrituresHistoriques(42), 0);
    EXPECT_TRUE(repo.Supprimer(42));
    EXPECT_EQ(repo.DerniereErreur(), QString());
}

TEST_F(DossierRepositoryTest, CompteLesEcrituresDeTousSesLots)
{
    const qint64 alpha = NouveauDossier(u"Alpha"_s);
    const qint64 beta = NouveauDossier(u"Beta"_s);
    const qint64 bq1 = NouveauJournal(alpha, u"BQ1"_s);
    const qint64 bq2 = NouveauJournal(alpha, u"BQ2"_s);
    NouveauLot(alpha, bq1, u"R1"_s, 3);
    NouveauLot(alpha, bq2, u"R2"_s, 2);
    NouveauLot(alpha, bq2, u"R3"_s, 0);
    // alpha's batches hold 3 + 2 + 0 = 5 lines across two journals; beta's single batch of 7 must
    // not be counted for alpha.
    NouveauLot(beta, NouveauJournal(beta, u"BQ1"_s), u"R4"_s, 7);

    DossierRepository repo(mBase.Base());
    EXPECT_EQ(repo.CompterEcrituresHistoriques(alpha), 5);
    EXPECT_EQ(repo.CompterEcrituresHistoriques(beta), 7);
    EXPECT_EQ(repo.DerniereErreur(), QString());
}

TEST_F(DossierRepositoryTest, SuppressionEmporteTouteLHistoireDuDossier)
{
    const qint64 alpha = NouveauDossier(u"Alpha"_s);
    const qint64 beta = NouveauDossier(u"Beta"_s);
    // Both files get the same kinds of rows, so the checks below can tell deleted rows from kept
    // ones.
    for (const qint64 dossier : {alpha, beta}) {
        const qint64 journal = NouveauJournal(dossier, u"BQ"_s);
        NouveauJournal(dossier, u"CA"_s, false);
        NouvelleRegle(dossier);
        NouveauLot(dossier, journal, u"R"_s + QString::number(dossier), 4);
    }

    DossierRepository repo(mBase.Base());
    ASSERT_TRUE(repo.Supprimer(alpha)) << repo.DerniereErreur().toStdString();
    EXPECT_EQ(repo.DerniereErreur(), QString());
    EXPECT_FALSE(repo.ChargerParId(alpha).has_value());
    // What remains belongs to the other client file only.
    const char *restes[] = {"SELECT COUNT(*) AS n, SUM(id = ?) AS m FROM dossier",
        "SELECT COUNT(*) AS n, SUM(dossier_id = ?) AS m FROM journal_banque",
        "SELECT COUNT(*) AS n, SUM(dossier_id = ?) AS m FROM ventilation_auto",
        "SELECT COUNT(*) AS n, SUM(dossier_id = ?) AS m FROM lot_traitement"};
    // SUM over the comparison adds 1 for each of beta's rows, so m equal to n, with n above zero,
    // means no row of alpha is left in that table.
    for (const char *sql : restes) {
        SCOPED_TRACE(sql);
        auto q = mBase.Base()->Selectionner(sql, beta);
        ASSERT_TRUE(q.Suivante());
        EXPECT_GT(q.Entier("n"), 0);
        EXPECT_EQ(q.Entier("n"), q.Entier("m"));
    }
    // Only beta's 4 lines remain; alpha's 4 went with its batch.
    EXPECT_EQ(mBase.NombreLignes(u"ecriture_lot"_s), 4);
    EXPECT_EQ(repo.CompterEcrituresHistoriques(beta), 4);
}

TEST_F(DossierRepositoryTest, ErreursDeLaBaseSontFormulees)
{
    const qint64 id = NouveauDossier(u"Alpha"_s);
    // Forces DELETE on dossier to fail with the default message.
    mBase.FaireEchouer(u"dossier"_s, u"DELETE"_s);
    DossierRepository repo(mBase.Base());
    EXPECT_FALSE(repo.Supprimer(id));
    EXPECT_EQ(repo.DerniereErreur(), u"Suppression du dossier impossible : échec provoqué"_s);
    EXPECT_TRUE(repo.ChargerParId(id).has_value());
    // A later successful call clears DerniereErreur, so the text always belongs to the last call.
    EXPECT_EQ(repo.DerniereErreur(), QString());

    // After the shared connection closes, every call fails: each puts its own prefix before the
    // closed message, and the count gives -1.
    mBase.Base()->Fermer();
    const QString fermee = u"la base de données est fermée"_s;
    EXPECT_FALSE(repo.ChargerParId(id).has_value());
    EXPECT_EQ(repo.DerniereErreur(), u"Lecture du dossier impossible : "_s + fermee);
    EXPECT_EQ(repo.CompterEcrituresHistoriques(id), -1);
    EXPECT_EQ(repo.DerniereErreur(), u"Décompte des écritures impossible : "_s + fermee);
    EXPECT_FALSE(repo.RaisonSocialeExiste(u"Alpha"_s, 0));
    EXPECT_EQ(repo.DerniereErreur(), u"Contrôle de la raison sociale impossible : "_s + fermee);
    Dossier d;
    d.RaisonSociale = u"Beta"_s;
    d.CompteAttente = u"471000"_s;
    EXPECT_FALSE(repo.Enregistrer(&d));
    EXPECT_EQ(repo.DerniereErreur(), u"Enregistrement du dossier impossible : "_s + fermee);
    EXPECT_FALSE(repo.Supprimer(id));
    EXPECT_EQ(repo.DerniereErreur(), u"Suppression du dossier impossible : "_s + fermee);
    // The three list calls share one prefix.
    EXPECT_TRUE(repo.ListerActifs().isEmpty());
    EXPECT_EQ(repo.DerniereErreur(), u"Lecture des dossiers impossible : "_s + fermee);
    EXPECT_TRUE(repo.ListerTous().isEmpty());
    EXPECT_EQ(repo.DerniereErreur(), u"Lecture des dossiers impossible : "_s + fermee);
    EXPECT_TRUE(repo.ListerAvecComptages(false).isEmpty());
    EXPECT_EQ(repo.DerniereErreur(), u"Lecture des dossiers impossible : "_s + fermee);
}

} // namespace
