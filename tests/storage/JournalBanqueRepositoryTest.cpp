/*
 * Tests JournalBanqueRepository against a temporary database. It covers validation on save and the
 * refusal of duplicate codes, the wording of engine errors, lists with batch counts, and the
 * per-journal batch count stored by triggers. It also covers activation, cascading deletion and
 * the messages once the base is closed. Each test starts with two client files, Alpha and Beta.
 * Journals are added through the repository itself and batches through a shared storage helper.
 * VerifierComptes cross-checks the stored counts against the batch table. DerniereErreur is read
 * right after the call it describes.
 */
#include "storage/JournalBanqueRepository.h"

#include "OutilsStockage.h"
#include "records/Erreurs.h"
#include "storage/Connexion.h"
#include "storage/LotRepository.h"
#include "support/BaseTemporaire.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

QString Doublon(const QString &code)
{
    // The code appears as the repository reports it, trimmed but not case-folded: " bq" gives "bq"
    // and "  BQ " gives "BQ".
    return u"Ce dossier possède déjà un journal portant le code "_s + code
        + u".\nDeux journaux de même code produiraient des écritures inimputables à l'import dans Coala."_s;
}

class JournalBanqueRepositoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Alpha is created first and Beta second. The batch-count test deletes dossier id 2 and
        // expects the third journal to have id 3, so this order matters.
        mAlpha = NouveauDossier(u"Alpha"_s);
        mBeta = NouveauDossier(u"Beta"_s);
    }

    qint64 NouveauDossier(const QString &nom)
    {
        // DernierId is the id of the row just inserted.
        return mBase.Base()
            ->Executer("INSERT INTO dossier (raison_sociale, compte_attente) VALUES (?, '471000')", nom)
            .DernierId;
    }

    static JournalBanque Journal(qint64 dossierId, const QString &nom, const QString &code, bool actif = true)
    {
        // Only builds the value; Id keeps its default of 0 until a save succeeds.
        JournalBanque j;
        j.DossierId = dossierId;
        j.NomJournal = nom;
        j.CodeJournal = code;
        j.CompteBanque = u"512000"_s;
        j.Actif = actif;
        return j;
    }

    qint64 NouveauJournal(qint64 dossierId, const QString &nom, const QString &code, bool actif = true)
    {
        JournalBanque j = Journal(dossierId, nom, code, actif);
        JournalBanqueRepository repo(mBase.Base());
        // EXPECT, so a failed save records a failure and answers the unchanged Id of 0.
        EXPECT_TRUE(repo.Enregistrer(&j)) << repo.DerniereErreur().toStdString();
        return j.Id;
    }

    // A batch of the journal with `nombreLignes` entry lines.
    qint64 NouveauLot(qint64 journalId, int nombreLignes)
    {
        // The batch is filed under the journal's own client file, read back from the base.
        const qint64 dossierId = JournalBanqueRepository(mBase.Base()).ChargerParId(journalId)->DossierId;
        // Each batch gets a distinct reference, R1, R2 and so on, from the counter mLots.
        return TestStorage::InsererLot(
            *mBase.Base(), u"R"_s + QString::number(++mLots), dossierId, journalId, nombreLignes);
    }

    QStringList Lignes(const char *sql) const
    {
        QStringList lignes;
        // Collects the first column of every row as text.
        auto q = mBase.Base()->Selectionner(sql);
        while (q.Suivante())
            lignes << q.Texte(0);
        return lignes;
    }

    // The stored count of every journal against a count of the batches themselves, and the list's counts
    // against the journal's own recount.
    void VerifierComptes() const
    {
        // Stored non-zero counts against a grouped count of batches; zero rows are left out
        // because GROUP BY yields no row for a journal without batches.
        EXPECT_EQ(
            Lignes("SELECT journal_banque_id || ':' || nombre FROM nombre_lots_journal WHERE nombre <> 0 "
                   "ORDER BY journal_banque_id"),
            Lignes(
                "SELECT journal_banque_id || ':' || COUNT(*) FROM lot_traitement GROUP BY journal_banque_id "
                "ORDER BY journal_banque_id"));
        // No stored count row may outlive its journal.
        EXPECT_EQ(Lignes("SELECT journal_banque_id FROM nombre_lots_journal "
                         "WHERE journal_banque_id NOT IN (SELECT id FROM journal_banque)"),
            QStringList());
        JournalBanqueRepository repo(mBase.Base());
        // 0 lists the journals of every client file.
        for (const JournalBanque &j : repo.ListerAvecComptages(0))
            EXPECT_EQ(j.NbLots, repo.CompterLots(j.Id)) << j.CodeJournal.toStdString();
    }

    static QStringList Codes(const QList<JournalBanque> &journaux)
    {
        QStringList codes;
        for (const JournalBanque &j : journaux)
            codes << j.CodeJournal;
        return codes;
    }

    TestSupport::BaseTemporaire mBase;
    qint64 mAlpha = 0;
    qint64 mBeta = 0;
    int mLots = 0;
};

TEST_F(JournalBanqueRepositoryTest, CreationPuisModificationDuMemeEnregistrement)
{
    JournalBanque j = Journal(mAlpha, u" Banque Populaire "_s, u" BP "_s);
    // Name, code and account are entered with blanks or a tab around them.
    j.CompteBanque = u"\t512100 "_s;
    JournalBanqueRepository repo(mBase.Base());
    ASSERT_TRUE(repo.Enregistrer(&j)) << repo.DerniereErreur().toStdString();
    EXPECT_GT(j.Id, 0);
    // Saving does not copy back the creation date or the trimmed values; only Id is filled in.
    EXPECT_EQ(j.CreeLe, QString());
    EXPECT_EQ(j.CodeJournal, u" BP "_s);

    std::optional<JournalBanque> relu = repo.ChargerParId(j.Id);
    ASSERT_TRUE(relu.has_value());
    EXPECT_EQ(relu->Id, j.Id);
    EXPECT_EQ(relu->DossierId, mAlpha);
    // The stored name, code and account are trimmed.
    EXPECT_EQ(relu->NomJournal, u"Banque Populaire"_s);
    EXPECT_EQ(relu->CodeJournal, u"BP"_s);
    EXPECT_EQ(relu->CompteBanque, u"512100"_s);
    EXPECT_TRUE(relu->Actif);
    EXPECT_FALSE(relu->CreeLe.isEmpty());

    // Keeping its own code passes the check; the client file is never rewritten by an update.
    j.NomJournal = u"BP Centre"_s;
    // Changing only the case of its own code passes, because the duplicate check leaves out the
    // journal's own id.
    j.CodeJournal = u"bp"_s;
    j.DossierId = mBeta;
    j.Actif = false;
    ASSERT_TRUE(repo.Enregistrer(&j)) << repo.DerniereErreur().toStdString();
    EXPECT_EQ(mBase.NombreLignes(u"journal_banque"_s), 1);
    relu = repo.ChargerParId(j.Id);
    ASSERT_TRUE(relu.has_value());
    EXPECT_EQ(relu->NomJournal, u"BP Centre"_s);
    EXPECT_EQ(relu->CodeJournal, u"bp"_s);
    // The update keeps the original client file even though DossierId was changed.
    EXPECT_EQ(relu->DossierId, mAlpha);
    EXPECT_FALSE(relu->Actif);
}

TEST_F(JournalBanqueRepositoryTest, NouveauJournalGardeSonEtatActifOuInactif)
{
    for (const bool actif : {false, true}) {
        SCOPED_TRACE(actif);
        // The codes differ by state so the second round is not a duplicate.
        const qint64 id = NouveauJournal(mAlpha, u"Banque"_s, actif ? u"ACT"_s : u"INA"_s, actif);
        JournalBanqueRepository repo(mBase.Base());
        EXPECT_EQ(repo.ChargerParId(id)->Actif, actif);
        const QList<JournalBanque> liste = repo.ListerAvecComptages(mAlpha);
        const auto trouve
            = std::find_if(liste.begin(), liste.end(), [&](const auto &j) { return j.Id == id; });
        ASSERT_NE(trouve, liste.end());
        EXPECT_EQ(trouve->Actif, actif);
    }
}

TEST_F(JournalBanqueRepositoryTest, RefusAvantToutEcriture)
{
    NouveauJournal(mAlpha, u"Banque"_s, u"BQ"_s);
    const qint64 autre = NouveauJournal(mAlpha, u"Caisse"_s, u"CA"_s);

    struct Cas
    {
        const char *nom;
        JournalBanque journal;
        QString message;
    };
    // Renames the other journal to the first one's code, differing only by case and blanks, to
    // test the check on an update.
    JournalBanque modifie = Journal(mAlpha, u"Caisse"_s, u" bq"_s);
    modifie.Id = autre;
    const Cas cas[] = {
        {"sans dossier", Journal(0, u"Banque"_s, u"B2"_s), u"Le journal doit être rattaché à un dossier."_s},
        {"nom blanc", Journal(mAlpha, u" "_s, u"B2"_s), u"Le nom du journal est obligatoire."_s},
        {"code blanc", Journal(mAlpha, u"Banque"_s, u""_s),
            u"Le code journal est obligatoire : il identifie le journal dans Coala."_s},
        {"même code à la casse près", Journal(mAlpha, u"Autre"_s, u"bq"_s), Doublon(u"bq"_s)},
        {"même code entouré d'espaces", Journal(mAlpha, u"Autre"_s, u"  BQ "_s), Doublon(u"BQ"_s)},
        {"modification vers le code d'un autre", modifie, Doublon(u"bq"_s)},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        JournalBanque j = c.journal;
        JournalBanqueRepository repo(mBase.Base());
        // Each case is refused before any write, and Id stays as given.
        EXPECT_FALSE(repo.Enregistrer(&j));
        EXPECT_EQ(repo.DerniereErreur(), c.message);
        EXPECT_EQ(j.Id, c.journal.Id);
    }
    JournalBanqueRepository repo(mBase.Base());
    // Only the two journals saved at the start exist.
    EXPECT_EQ(Codes(repo.ListerParDossier(mAlpha)), (QStringList {u"BQ"_s, u"CA"_s}));

    // A null pointer is refused with its own message.
    EXPECT_FALSE(repo.Enregistrer(nullptr));
    EXPECT_EQ(repo.DerniereErreur(), u"Aucun journal à enregistrer."_s);
}

// The same code is allowed in two client files; accented letters are not folded by NOCASE.
TEST_F(JournalBanqueRepositoryTest, CodeUniqueParDossierEtSansRepliDesAccents)
{
    NouveauJournal(mAlpha, u"Banque"_s, u"BQ"_s);
    NouveauJournal(mBeta, u"Banque"_s, u"BQ"_s);
    NouveauJournal(mAlpha, u"Épargne"_s, u"É1"_s);
    // Both are accepted because NOCASE folds ASCII letters only, so É1 and é1 differ.
    NouveauJournal(mAlpha, u"épargne"_s, u"é1"_s);
    EXPECT_EQ(mBase.NombreLignes(u"journal_banque"_s), 4);

    JournalBanqueRepository repo(mBase.Base());
    // The lookup trims the code and ignores ASCII case.
    EXPECT_TRUE(repo.CodeJournalExiste(mAlpha, u" bq "_s, 0));
    EXPECT_TRUE(repo.CodeJournalExiste(mAlpha, u"é1"_s, 0));
    EXPECT_FALSE(repo.CodeJournalExiste(mAlpha, u"BQ2"_s, 0));
    // A client file id that does not exist has no codes.
    EXPECT_FALSE(repo.CodeJournalExiste(mBeta + 1, u"BQ"_s, 0));
    const qint64 bqAlpha = repo.ListerParDossier(mAlpha).first().Id;
    // Passing the journal's own id leaves it out of the check.
    EXPECT_FALSE(repo.CodeJournalExiste(mAlpha, u"BQ"_s, bqAlpha));
    // Successful lookups leave no error.
    EXPECT_EQ(repo.DerniereErreur(), QString());
}

TEST_F(JournalBanqueRepositoryTest, RefusDuMoteurEnEcritureEstFormule)
{
    struct Cas
    {
        QString messageMoteur;
        QString attendu;
    };
    // An engine message containing "unique", in either case, maps to the duplicate message with
    // the trimmed code; any other message is put after a fixed prefix.
    const Cas cas[] = {
        {u"UNIQUE constraint failed: journal_banque.dossier_id, journal_banque.code_journal"_s,
            Doublon(u"BQ"_s)},
        {u"unique"_s, Doublon(u"BQ"_s)},
        {u"échec provoqué"_s, u"Enregistrement du journal impossible : échec provoqué"_s},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.messageMoteur.toStdString());
        // Makes INSERT on journal_banque fail with the given message; Retablir removes the failure
        // before the next case.
        mBase.FaireEchouer(u"journal_banque"_s, u"INSERT"_s, QString(), c.messageMoteur);
        JournalBanque j = Journal(mAlpha, u"Banque"_s, u" BQ"_s);
        JournalBanqueRepository repo(mBase.Base());
        EXPECT_FALSE(repo.Enregistrer(&j));
        EXPECT_EQ(repo.DerniereErreur(), c.attendu);
        EXPECT_EQ(j.Id, 0);
        mBase.Retablir();
    }
    // A client file that does not exist is refused by the foreign key.
    JournalBanque orphelin = Journal(mBeta + 100, u"Banque"_s, u"BQ"_s);
    JournalBanqueRepository repo(mBase.Base());
    EXPECT_FALSE(repo.Enregistrer(&orphelin));
    EXPECT_TRUE(repo.DerniereErreur().startsWith(u"Enregistrement du journal impossible : "_s))
        << repo.DerniereErreur().toStdString();
    EXPECT_EQ(mBase.NombreLignes(u"journal_banque"_s), 0);
}

TEST_F(JournalBanqueRepositoryTest, ListesParNomAvecLeNombreDeLots)
{
    const qint64 caisse = NouveauJournal(mAlpha, u"caisse"_s, u"CA"_s, false);
    const qint64 banque = NouveauJournal(mAlpha, u"Banque"_s, u"BQ"_s);
    NouveauJournal(mAlpha, u"BANQUE 2"_s, u"B2"_s);
    NouveauJournal(mBeta, u"Autre"_s, u"AU"_s);
    NouveauLot(banque, 2);
    NouveauLot(banque, 0);
    NouveauLot(caisse, 1);

    JournalBanqueRepository repo(mBase.Base());
    const QList<JournalBanque> alpha = repo.ListerAvecComptages(mAlpha);
    // Sorted by name without regard to case: Banque, BANQUE 2, caisse. The inactive journal is
    // listed too.
    EXPECT_EQ(Codes(alpha), (QStringList {u"BQ"_s, u"B2"_s, u"CA"_s}));
    ASSERT_EQ(alpha.size(), 3);
    // A batch with no entry lines still counts: Banque has 2 batches, BANQUE 2 none and caisse 1.
    EXPECT_EQ(alpha[0].NbLots, 2);
    EXPECT_EQ(alpha[1].NbLots, 0);
    EXPECT_EQ(alpha[2].NbLots, 1);
    EXPECT_FALSE(alpha[2].Actif);
    EXPECT_EQ(alpha[2].DossierId, mAlpha);
    EXPECT_EQ(alpha[2].CompteBanque, u"512000"_s);
    EXPECT_FALSE(alpha[2].CreeLe.isEmpty());

    // Both 0 and -1 list every client file, so Beta's AU comes in, sorted first by its name.
    for (const qint64 tous : {0, -1}) {
        SCOPED_TRACE(tous);
        EXPECT_EQ(Codes(repo.ListerAvecComptages(tous)), (QStringList {u"AU"_s, u"BQ"_s, u"B2"_s, u"CA"_s}));
    }
    const QList<JournalBanque> simples = repo.ListerParDossier(mAlpha);
    EXPECT_EQ(Codes(simples), (QStringList {u"BQ"_s, u"B2"_s, u"CA"_s}));
    for (const JournalBanque &j : simples)
        EXPECT_EQ(j.NbLots, 0);
    // Loading a single journal does not fill NbLots either.
    EXPECT_EQ(repo.ChargerParId(banque)->NbLots, 0);
    EXPECT_EQ(repo.DerniereErreur(), QString());
}

// The database keeps each journal's batch count through every write that adds, moves or removes a batch,
// the cascades of a journal's and a client file's deletion included; the purge of entry lines leaves it.
TEST_F(JournalBanqueRepositoryTest, NombreDeLotsStockeSuitChaqueEcriture)
{
    // In a fresh base these are journals 1, 2 and 3; the raw SQL steps below rely on those ids.
    const qint64 banque = NouveauJournal(mAlpha, u"Banque"_s, u"BQ"_s);
    const qint64 caisse = NouveauJournal(mAlpha, u"Caisse"_s, u"CA"_s);
    const qint64 autre = NouveauJournal(mBeta, u"Autre"_s, u"AU"_s);
    const auto executer = [this](const char *sql) { mBase.Base()->Executer(sql); };
    // Steps run in order, and each is followed by VerifierComptes.
    const std::pair<const char *, std::function<void()>> etapes[] = {
        {"lots dans deux journaux et un autre dossier",
            [&] {
                // Batches 1 to 3 go to banque, 4 to caisse, and 5 and 6 to autre: 6 + 1 + 1 + 0 =
                // 8 entry lines.
                for (int i = 0; i < 3; ++i)
                    NouveauLot(banque, 2);
                NouveauLot(caisse, 1);
                NouveauLot(autre, 1);
                NouveauLot(autre, 0);
            }},
        {"lot changé de journal",
            [&] { executer("UPDATE lot_traitement SET journal_banque_id = 2 WHERE id = 1"); }},
        {"lot changé de journal vers le même",
            [&] { executer("UPDATE lot_traitement SET journal_banque_id = 2 WHERE id = 1"); }},
        {"purge des lignes",
            [&] {
                executer("UPDATE lot_traitement SET traite_le = '2000-01-01 00:00:00'");
                // Ages every batch so the purge removes all 8 lines, yet the 6 batches and their
                // counts stay.
                EXPECT_EQ(LotRepository(mBase.Base()).PurgerEcrituresAnciennes(1), 8);
                EXPECT_EQ(mBase.NombreLignes(u"lot_traitement"_s), 6);
            }},
        {"lot supprimé", [&] { executer("DELETE FROM lot_traitement WHERE id = 2"); }},
        {"journal supprimé avec ses lots",
            [&] { ASSERT_TRUE(JournalBanqueRepository(mBase.Base()).Supprimer(banque)); }},
        {"dossier supprimé avec ses journaux et leurs lots",
            [&] { executer("DELETE FROM dossier WHERE id = 2"); }},
        {"nouveau lot après les suppressions", [&] { NouveauLot(caisse, 1); }},
    };
    // The steps name journal 2 and dossier 2 by raw id, which holds only if the ids came out as
    // expected.
    ASSERT_EQ(autre, 3);
    for (const auto &[nom, etape] : etapes) {
        SCOPED_TRACE(nom);
        etape();
        VerifierComptes();
    }
    EXPECT_EQ(
        Lignes("SELECT journal_banque_id || ':' || nombre FROM nombre_lots_journal"), QStringList {u"2:3"_s});

    // The cascade itself counts each batch down, whatever the journal's own trigger does.
    executer("DROP TRIGGER tr_journal_nombre_suppression");
    ASSERT_TRUE(JournalBanqueRepository(mBase.Base()).Supprimer(caisse));
    EXPECT_EQ(
        Lignes("SELECT journal_banque_id || ':' || nombre FROM nombre_lots_journal"), QStringList {u"2:0"_s});
}

// Without the stored counts (a file where they could not be added) the list counts the batches themselves.
TEST_F(JournalBanqueRepositoryTest, SansNombreStockeLaListeCompteLesLots)
{
    const qint64 banque = NouveauJournal(mAlpha, u"Banque"_s, u"BQ"_s);
    NouveauLot(banque, 0);
    NouveauLot(banque, 0);
    // The first round drops the insert trigger, so the stored count lags; the second drops the
    // table itself. The list must match a direct recount both times.
    for (const char *sql : {"DROP TRIGGER tr_lot_nombre_insertion", "DROP TABLE nombre_lots_journal"}) {
        SCOPED_TRACE(sql);
        mBase.Base()->Executer(sql);
        NouveauLot(banque, 0);
        JournalBanqueRepository repo(mBase.Base());
        const QList<JournalBanque> journaux = repo.ListerAvecComptages(mAlpha);
        ASSERT_EQ(journaux.size(), 1);
        EXPECT_EQ(journaux[0].NbLots, repo.CompterLots(banque));
        EXPECT_EQ(repo.DerniereErreur(), QString());
    }
    // Two batches before the loop and one per round: 2 + 1 + 1 = 4.
    EXPECT_EQ(JournalBanqueRepository(mBase.Base()).CompterLots(banque), 4);
}

TEST_F(JournalBanqueRepositoryTest, TableVideEtJournalInconnu)
{
    JournalBanqueRepository repo(mBase.Base());
    EXPECT_TRUE(repo.ListerAvecComptages(0).isEmpty());
    EXPECT_TRUE(repo.ListerParDossier(mAlpha).isEmpty());
    EXPECT_FALSE(repo.ChargerParId(7).has_value());
    EXPECT_EQ(repo.CompterLots(7), 0);
    // Unknown ids are not errors: nothing to count, change or delete, so the calls succeed.
    EXPECT_TRUE(repo.DefinirActif(7, false));
    EXPECT_TRUE(repo.Supprimer(7));
    EXPECT_EQ(repo.DerniereErreur(), QString());
}

TEST_F(JournalBanqueRepositoryTest, DesactivationPuisReactivation)
{
    const qint64 id = NouveauJournal(mAlpha, u"Banque"_s, u"BQ"_s);
    JournalBanqueRepository repo(mBase.Base());
    EXPECT_TRUE(repo.DefinirActif(id, false));
    EXPECT_FALSE(repo.ChargerParId(id)->Actif);
    EXPECT_TRUE(repo.DefinirActif(id, true));
    EXPECT_TRUE(repo.ChargerParId(id)->Actif);
}

TEST_F(JournalBanqueRepositoryTest, SuppressionEmporteSesLotsEtLeursEcritures)
{
    const qint64 banque = NouveauJournal(mAlpha, u"Banque"_s, u"BQ"_s);
    const qint64 caisse = NouveauJournal(mAlpha, u"Caisse"_s, u"CA"_s);
    NouveauLot(banque, 3);
    NouveauLot(banque, 2);
    // Banque's batches hold 5 lines in all and caisse's batch holds 4.
    const qint64 lotCaisse = NouveauLot(caisse, 4);

    JournalBanqueRepository repo(mBase.Base());
    EXPECT_EQ(repo.CompterLots(banque), 2);
    EXPECT_EQ(repo.CompterLots(caisse), 1);
    ASSERT_TRUE(repo.Supprimer(banque)) << repo.DerniereErreur().toStdString();
    EXPECT_FALSE(repo.ChargerParId(banque).has_value());
    EXPECT_EQ(repo.CompterLots(banque), 0);
    // Only caisse's batch is left, and its 4 lines are untouched.
    EXPECT_EQ(mBase.NombreLignes(u"lot_traitement"_s), 1);
    auto q = mBase.Base()->Selectionner("SELECT COUNT(*) AS n FROM ecriture_lot WHERE lot_id = ?", lotCaisse);
    ASSERT_TRUE(q.Suivante());
    EXPECT_EQ(q.Entier("n"), 4);
    EXPECT_EQ(mBase.NombreLignes(u"ecriture_lot"_s), 4);
}

TEST_F(JournalBanqueRepositoryTest, ErreursDeLaBaseSontFormulees)
{
    const qint64 id = NouveauJournal(mAlpha, u"Banque"_s, u"BQ"_s);
    mBase.FaireEchouer(u"journal_banque"_s, u"UPDATE"_s);
    JournalBanqueRepository repo(mBase.Base());
    EXPECT_FALSE(repo.DefinirActif(id, false));
    // The failed UPDATE gets an operation prefix, and the journal keeps its state.
    EXPECT_EQ(repo.DerniereErreur(), u"Changement d'état du journal impossible : échec provoqué"_s);
    EXPECT_TRUE(repo.ChargerParId(id)->Actif);
    // A later successful call clears the previous error.
    EXPECT_EQ(repo.DerniereErreur(), QString());

    // Once the base is closed, each call answers its failure value (false, nullopt, -1 or an empty
    // list) with its own prefix before the engine's closed message.
    mBase.Base()->Fermer();
    const QString fermee = u"la base de données est fermée"_s;
    EXPECT_FALSE(repo.ChargerParId(id).has_value());
    EXPECT_EQ(repo.DerniereErreur(), u"Lecture du journal impossible : "_s + fermee);
    EXPECT_FALSE(repo.CodeJournalExiste(mAlpha, u"BQ"_s, 0));
    EXPECT_EQ(repo.DerniereErreur(), u"Contrôle du code journal impossible : "_s + fermee);
    // -1 tells a failed count apart from a journal with no batches.
    EXPECT_EQ(repo.CompterLots(id), -1);
    EXPECT_EQ(repo.DerniereErreur(), u"Décompte des traitements impossible : "_s + fermee);
    EXPECT_FALSE(repo.DefinirActif(id, true));
    EXPECT_EQ(repo.DerniereErreur(), u"Changement d'état du journal impossible : "_s + fermee);
    JournalBanque j = Journal(mAlpha, u"Caisse"_s, u"CA"_s);
    EXPECT_FALSE(repo.Enregistrer(&j));
    EXPECT_EQ(repo.DerniereErreur(), u"Enregistrement du journal impossible : "_s + fermee);
    EXPECT_TRUE(repo.ListerAvecComptages(mAlpha).isEmpty());
    EXPECT_EQ(repo.DerniereErreur(), u"Lecture des journaux impossible : "_s + fermee);
    EXPECT_TRUE(repo.ListerParDossier(mAlpha).isEmpty());
    EXPECT_EQ(repo.DerniereErreur(), u"Lecture des journaux impossible : "_s + fermee);
    EXPECT_FALSE(repo.Supprimer(id));
    EXPECT_EQ(repo.DerniereErreur(), u"Suppression du journal impossible : "_s + fermee);
}

} // namespace
