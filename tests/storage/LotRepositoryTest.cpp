#include "storage/LotRepository.h"

#include "records/Erreurs.h"
#include "storage/Connexion.h"
#include "support/BaseTemporaire.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::Literals::StringLiterals;

namespace {

class LotRepositoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDossierId
            = mBase.Base()
                  ->Executer(
                      "INSERT INTO dossier (raison_sociale, compte_attente) VALUES ('Alpha', '471000')")
                  .DernierId;
        mJournalId = NouveauJournal(u"BQ"_s);
    }

    qint64 NouveauJournal(const QString &code)
    {
        return mBase.Base()
            ->Executer("INSERT INTO journal_banque (dossier_id, nom_journal, code_journal, compte_banque) "
                       "VALUES (?, 'Banque', ?, '512000')",
                mDossierId, code)
            .DernierId;
    }

    LotTraitement NouveauLot(const QString &reference) const
    {
        LotTraitement lot;
        lot.Reference = reference;
        lot.DossierId = mDossierId;
        lot.JournalBanqueId = mJournalId;
        lot.FichierSource = u"releve.qif"_s;
        lot.FormatSource = u"QIF"_s;
        lot.AvecVentilation = true;
        lot.NbOperations = 1;
        lot.NbVentilees = 1;
        lot.TotalDebitCts = 12345;
        lot.TotalCreditCts = 12345;
        return lot;
    }

    static LigneEcriture NouvelleLigne(qint64 numero, qint64 debitCts, qint64 creditCts)
    {
        LigneEcriture l;
        l.Ligne = numero;
        l.DateEcriture = u"2024-03-15"_s;
        l.CodeJournal = u"BQ"_s;
        l.Compte = numero % 2 ? u"512000"_s : u"606100"_s;
        l.Libelle = u"Prélèvement n°"_s + QString::number(numero);
        l.Piece = u"P"_s + QString::number(numero);
        l.DebitCts = debitCts;
        l.CreditCts = creditCts;
        l.Ventilee = numero == 2;
        return l;
    }

    // Stores a balanced batch of `nombreLignes` lines and answers its id.
    qint64 Stocker(const QString &reference, int nombreLignes = 2)
    {
        LotTraitement lot = NouveauLot(reference);
        LignesLot lignes;
        for (int i = 1; i <= nombreLignes; ++i)
            lignes.append(NouvelleLigne(i, i % 2 ? 100 : 0, i % 2 ? 0 : 100));
        LotRepository repo(mBase.Base());
        EXPECT_TRUE(repo.Enregistrer(&lot, lignes)) << repo.DerniereErreur().toStdString();
        return lot.Id;
    }

    // Sets the processing time of a batch to an SQL expression of the test.
    void DaterLot(qint64 lotId, const char *expression)
    {
        const QByteArray sql
            = QByteArray("UPDATE lot_traitement SET traite_le = ") + expression + " WHERE id = ?";
        mBase.Base()->Executer(sql, lotId);
    }

    // Four batches around a retention of twelve months: thirteen months old (`lignesAncien` lines), a minute
    // younger than twelve months (2 lines), a minute older (3 lines) and recent (4 lines).
    struct LotsDates
    {
        qint64 TreizeMois, JusteApres, JusteAvant, Recent;
    };
    LotsDates StockerAutourDeDouzeMois(int lignesAncien)
    {
        const LotsDates lots {
            Stocker(u"A"_s, lignesAncien), Stocker(u"B"_s, 2), Stocker(u"C"_s, 3), Stocker(u"D"_s, 4)};
        DaterLot(lots.TreizeMois, "datetime('now', '-13 months')");
        DaterLot(lots.JusteApres, "datetime('now', '-12 months', '+1 minute')");
        DaterLot(lots.JusteAvant, "datetime('now', '-12 months', '-1 minute')");
        return lots;
    }

    // After a purge at twelve months: the two old batches emptied, the others whole, every batch row kept.
    void VerifierPurgeADouzeMois(const LotsDates &lots)
    {
        EXPECT_EQ(LignesDuLot(lots.TreizeMois), 0);
        EXPECT_EQ(LignesDuLot(lots.JusteAvant), 0);
        EXPECT_EQ(LignesDuLot(lots.JusteApres), 2);
        EXPECT_EQ(LignesDuLot(lots.Recent), 4);
        EXPECT_EQ(mBase.NombreLignes(u"lot_traitement"_s), 4);
    }

    qint64 LignesDuLot(qint64 lotId)
    {
        auto q = mBase.Base()->Selectionner("SELECT COUNT(*) AS n FROM ecriture_lot WHERE lot_id = ?", lotId);
        return q.Suivante() ? q.Entier("n") : -1;
    }

    TestSupport::BaseTemporaire mBase;
    qint64 mDossierId = 0;
    qint64 mJournalId = 0;
};

TEST_F(LotRepositoryTest, EnregistreLeLotEtSesLignesPuisLesRelitDansLOrdreDesNumeros)
{
    LotTraitement lot = NouveauLot(u"  240315-101500-00 "_s);
    lot.SansCentralisation = true;
    QList<LigneEcriture> liste {
        NouvelleLigne(2, 0, 12345), NouvelleLigne(3, 5, 0), NouvelleLigne(1, 12340, 0)};
    liste[1].Piece.clear();
    LignesLot lignes(liste);

    LotRepository repo(mBase.Base());
    ASSERT_TRUE(repo.Enregistrer(&lot, lignes)) << repo.DerniereErreur().toStdString();
    EXPECT_EQ(repo.DerniereErreur(), QString());
    EXPECT_GT(lot.Id, 0);
    EXPECT_EQ(lot.TraiteLe, QString());
    EXPECT_EQ(lot.Reference, u"  240315-101500-00 "_s);
    for (const LigneEcriture &l : lignes) {
        EXPECT_EQ(l.LotId, lot.Id);
        EXPECT_EQ(l.Id, 0);
    }

    const QList<LigneEcriture> relues = repo.ChargerEcritures(lot.Id);
    EXPECT_EQ(repo.DerniereErreur(), QString());
    ASSERT_EQ(relues.size(), 3);
    const LigneEcriture *attendues[] = {&liste[2], &liste[0], &liste[1]};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const LigneEcriture &a = *attendues[i];
        const LigneEcriture &r = relues[i];
        EXPECT_GT(r.Id, 0);
        EXPECT_EQ(r.LotId, lot.Id);
        EXPECT_EQ(r.Ligne, i + 1);
        EXPECT_EQ(r.DateEcriture, a.DateEcriture);
        EXPECT_EQ(r.CodeJournal, a.CodeJournal);
        EXPECT_EQ(r.Compte, a.Compte);
        EXPECT_EQ(r.Libelle, a.Libelle);
        EXPECT_EQ(r.Piece, a.Piece);
        EXPECT_EQ(r.DebitCts, a.DebitCts);
        EXPECT_EQ(r.CreditCts, a.CreditCts);
        EXPECT_EQ(r.Ventilee, a.Ventilee);
    }

    const QList<LotTraitement> lots = repo.ListerParDossier(mDossierId, 10);
    ASSERT_EQ(lots.size(), 1);
    const LotTraitement &l = lots[0];
    EXPECT_EQ(l.Id, lot.Id);
    EXPECT_EQ(l.Reference, u"240315-101500-00"_s);
    EXPECT_EQ(l.DossierId, mDossierId);
    EXPECT_EQ(l.JournalBanqueId, mJournalId);
    EXPECT_EQ(l.FichierSource, u"releve.qif"_s);
    EXPECT_EQ(l.EmpreinteSource, QString());
    EXPECT_EQ(l.FormatSource, u"QIF"_s);
    EXPECT_TRUE(l.AvecVentilation);
    EXPECT_TRUE(l.SansCentralisation);
    EXPECT_EQ(l.NbOperations, 1);
    EXPECT_EQ(l.NbVentilees, 1);
    EXPECT_EQ(l.TotalDebitCts, 12345);
    EXPECT_EQ(l.TotalCreditCts, 12345);
    EXPECT_FALSE(l.TraiteLe.isEmpty());
}

TEST_F(LotRepositoryTest, LaProgressionSuitLesLignesEcrites)
{
    // Told every 4,096 lines, in order, the share of the lines already in the table of the transaction, then
    // 1 once all are there, before the commit.
    LotTraitement lot = NouveauLot(u"P"_s);
    LignesLot lignes;
    for (int i = 1; i <= 10000; ++i)
        lignes.append(NouvelleLigne(i, i % 2 ? 100 : 0, i % 2 ? 0 : 100));
    lot.TotalDebitCts = lot.TotalCreditCts = 5000 * 100;
    LotRepository repo(mBase.Base());
    QList<double> parts;
    QList<qint64> lignesEcrites;
    ASSERT_TRUE(repo.Enregistrer(&lot, lignes, [&](double part) {
        parts.append(part);
        lignesEcrites.append(mBase.NombreLignes(u"ecriture_lot"_s));
    })) << repo.DerniereErreur().toStdString();
    EXPECT_EQ(parts, (QList<double> {0.4096, 0.8192, 1.0}));
    EXPECT_EQ(lignesEcrites, (QList<qint64> {4096, 8192, 10000}));
    EXPECT_EQ(LignesDuLot(lot.Id), 10000);
}

TEST_F(LotRepositoryTest, LotSansLigneEstEnregistreSeul)
{
    LotTraitement lot = NouveauLot(u"R1"_s);
    LignesLot aucune;
    LotRepository repo(mBase.Base());
    ASSERT_TRUE(repo.Enregistrer(&lot, aucune)) << repo.DerniereErreur().toStdString();
    EXPECT_EQ(mBase.NombreLignes(u"lot_traitement"_s), 1);
    EXPECT_EQ(mBase.NombreLignes(u"ecriture_lot"_s), 0);
    EXPECT_TRUE(repo.ChargerEcritures(lot.Id).isEmpty());
}

// The totals of the batch decide the balance; its lines are not added up.
TEST_F(LotRepositoryTest, TotauxEgauxSuffisentMemeSiLesLignesNeSEquilibrentPas)
{
    LotTraitement lot = NouveauLot(u"R1"_s);
    LignesLot lignes {NouvelleLigne(1, 100, 0)};
    LotRepository repo(mBase.Base());
    EXPECT_TRUE(repo.Enregistrer(&lot, lignes)) << repo.DerniereErreur().toStdString();
}

TEST_F(LotRepositoryTest, ControlesRefusentAvantTouteEcriture)
{
    Stocker(u"R1"_s);
    const qint64 lotsAvant = mBase.NombreLignes(u"lot_traitement"_s);
    const qint64 lignesAvant = mBase.NombreLignes(u"ecriture_lot"_s);

    struct Cas
    {
        const char *nom;
        std::function<void(LotTraitement &, QList<LigneEcriture> &)> preparer;
        QString message;
    };
    const Cas cas[] = {
        {"lot invalide", [](LotTraitement &l, QList<LigneEcriture> &) { l.DossierId = 0; },
            u"Le lot doit être rattaché à un dossier."_s},
        {"troisième ligne sans compte",
            [](LotTraitement &, QList<LigneEcriture> &ls) { ls[2].Compte = u"   "_s; },
            u"Ligne 7 : Le compte comptable est obligatoire."_s},
        {"déséquilibre négatif",
            [](LotTraitement &l, QList<LigneEcriture> &) {
                l.TotalDebitCts = 10000;
                l.TotalCreditCts = 10001;
            },
            u"Le lot est déséquilibré : écart de -1 centimes entre le total débit et le total crédit. "
            u"Il serait rejeté à l'import dans Coala."_s},
        {"déséquilibre positif", [](LotTraitement &l, QList<LigneEcriture> &) { l.TotalDebitCts = 12445; },
            u"Le lot est déséquilibré : écart de 100 centimes entre le total débit et le total crédit. "
            u"Il serait rejeté à l'import dans Coala."_s},
        {"référence prise, espaces autour",
            [](LotTraitement &l, QList<LigneEcriture> &) { l.Reference = u" R1  "_s; },
            u"Un lot portant la référence R1 existe déjà."_s},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        LotTraitement lot = NouveauLot(u"R2"_s);
        lot.Id = -5;
        // Line numbers are the lines' own, not their places in the list.
        QList<LigneEcriture> lignes {
            NouvelleLigne(5, 12345, 0), NouvelleLigne(6, 0, 12000), NouvelleLigne(7, 0, 345)};
        c.preparer(lot, lignes);
        LignesLot stockees(lignes);
        LotRepository repo(mBase.Base());
        EXPECT_FALSE(repo.Enregistrer(&lot, stockees));
        EXPECT_EQ(repo.DerniereErreur(), c.message);
        EXPECT_EQ(lot.Id, -5);
        for (const LigneEcriture &l : stockees)
            EXPECT_EQ(l.LotId, 0);
        EXPECT_EQ(mBase.NombreLignes(u"lot_traitement"_s), lotsAvant);
        EXPECT_EQ(mBase.NombreLignes(u"ecriture_lot"_s), lignesAvant);
    }

    LignesLot lignes;
    LotRepository repo(mBase.Base());
    EXPECT_FALSE(repo.Enregistrer(nullptr, lignes));
    EXPECT_EQ(repo.DerniereErreur(), u"Aucun lot à enregistrer."_s);
}

// Runs ended in the same second on two workstations chose the same reference: each batch is saved, the later ones
// under the next free rank of that second, and each batch says the reference it got.
TEST_F(LotRepositoryTest, ReferenceDeLaMemeSecondeSurDeuxPostesRangSuivant)
{
    const auto autrePoste = Connexion::Ouvrir(mBase.Chemin(), false);
    const struct
    {
        std::shared_ptr<Connexion> Base;
        QString Choisie;
        QString Obtenue;
    } runs[] = {
        {mBase.Base(), u"261213-02100000"_s, u"261213-02100000"_s},
        {autrePoste, u"261213-02100000"_s, u"261213-02100001"_s},
        {mBase.Base(), u"261213-02100000"_s, u"261213-02100002"_s},
        {autrePoste, u"261213-02100001"_s, u"261213-02100003"_s},
    };
    for (const auto &run : runs) {
        LotTraitement lot = NouveauLot(run.Choisie);
        LignesLot lignes {NouvelleLigne(1, 12345, 0), NouvelleLigne(2, 0, 12345)};
        LotRepository repo(run.Base);
        ASSERT_TRUE(repo.Enregistrer(&lot, lignes)) << repo.DerniereErreur().toStdString();
        EXPECT_EQ(lot.Reference, run.Obtenue);
        EXPECT_EQ(LignesDuLot(lot.Id), 2);
    }
    EXPECT_EQ(mBase.NombreLignes(u"lot_traitement"_s), 4);
}

// Batch, first line, then the second line's insert fails: the whole transaction is undone.
TEST_F(LotRepositoryTest, EchecDeLaTroisiemeInstructionNeLaisseRien)
{
    mBase.FaireEchouer(u"ecriture_lot"_s, u"INSERT"_s, u"NEW.ligne = 2"_s);
    LotTraitement lot = NouveauLot(u"R1"_s);
    LignesLot lignes {NouvelleLigne(1, 12345, 0), NouvelleLigne(2, 0, 12345)};

    LotRepository repo(mBase.Base());
    EXPECT_FALSE(repo.Enregistrer(&lot, lignes));
    EXPECT_EQ(repo.DerniereErreur(), u"Enregistrement du lot impossible : échec provoqué"_s);
    EXPECT_EQ(lot.Id, 0);
    // The lines keep no id of a batch that was undone.
    EXPECT_EQ(lignes[0].LotId, 0);
    EXPECT_EQ(lignes[1].LotId, 0);
    EXPECT_EQ(mBase.NombreLignes(u"lot_traitement"_s), 0);
    EXPECT_EQ(mBase.NombreLignes(u"ecriture_lot"_s), 0);

    // The connection stays usable and the next save goes through.
    mBase.Retablir();
    EXPECT_TRUE(repo.Enregistrer(&lot, lignes)) << repo.DerniereErreur().toStdString();
    EXPECT_EQ(repo.DerniereErreur(), QString());
    EXPECT_EQ(mBase.NombreLignes(u"ecriture_lot"_s), 2);
}

TEST_F(LotRepositoryTest, RefusDuMoteurEnEcritureEstFormule)
{
    struct Cas
    {
        QString messageMoteur;
        QString attendu;
    };
    const Cas cas[] = {
        {u"UNIQUE constraint failed: lot_traitement.reference"_s,
            u"Un lot portant la référence R1 existe déjà."_s},
        {u"contrainte unique violée"_s, u"Un lot portant la référence R1 existe déjà."_s},
        {u"disque plein"_s, u"Enregistrement du lot impossible : disque plein"_s},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.messageMoteur.toStdString());
        mBase.FaireEchouer(u"lot_traitement"_s, u"INSERT"_s, QString(), c.messageMoteur);
        LotTraitement lot = NouveauLot(u" R1"_s);
        LignesLot lignes {NouvelleLigne(1, 12345, 0)};
        LotRepository repo(mBase.Base());
        EXPECT_FALSE(repo.Enregistrer(&lot, lignes));
        EXPECT_EQ(repo.DerniereErreur(), c.attendu);
        EXPECT_EQ(lot.Id, 0);
        mBase.Retablir();
    }
    EXPECT_EQ(mBase.NombreLignes(u"lot_traitement"_s), 0);
}

// The record accepts a format code in any case, the table only in capitals.
TEST_F(LotRepositoryTest, FormatEnMinusculesRefuseParLaTable)
{
    LotTraitement lot = NouveauLot(u"R1"_s);
    lot.FormatSource = u"qif"_s;
    ASSERT_EQ(lot.Valider(), QString());
    LignesLot lignes {NouvelleLigne(1, 12345, 0)};
    LotRepository repo(mBase.Base());
    EXPECT_FALSE(repo.Enregistrer(&lot, lignes));
    EXPECT_TRUE(repo.DerniereErreur().startsWith(u"Enregistrement du lot impossible : "_s))
        << repo.DerniereErreur().toStdString();
    EXPECT_TRUE(repo.DerniereErreur().contains(u"CHECK"_s)) << repo.DerniereErreur().toStdString();
    EXPECT_EQ(lot.Id, 0);
    EXPECT_EQ(mBase.NombreLignes(u"lot_traitement"_s), 0);
    EXPECT_EQ(mBase.NombreLignes(u"ecriture_lot"_s), 0);
}

TEST_F(LotRepositoryTest, ReferenceExisteComparaisonExacteApresRognage)
{
    Stocker(u"240315-101500-00"_s);
    LotRepository repo(mBase.Base());
    EXPECT_TRUE(repo.ReferenceExiste(u"240315-101500-00"_s));
    EXPECT_TRUE(repo.ReferenceExiste(u"  240315-101500-00\t"_s));
    EXPECT_FALSE(repo.ReferenceExiste(u"240315-101500-01"_s));
    EXPECT_FALSE(repo.ReferenceExiste(u"   "_s));
    EXPECT_EQ(repo.DerniereErreur(), QString());

    Stocker(u"ref-a"_s);
    EXPECT_FALSE(repo.ReferenceExiste(u"REF-A"_s));
    // Letter case counts for the table too: the capitalised reference is a different batch.
    Stocker(u"REF-A"_s);
    EXPECT_EQ(mBase.NombreLignes(u"lot_traitement"_s), 3);
}

TEST_F(LotRepositoryTest, PurgeVideLesLotsPlusAnciensQueLeDelaiEtGardeLeursEntetes)
{
    const LotsDates lots = StockerAutourDeDouzeMois(2);

    LotRepository repo(mBase.Base());
    for (const qint64 mois : {0, -3}) {
        EXPECT_EQ(repo.PurgerEcrituresAnciennes(mois), 0);
        EXPECT_EQ(repo.DerniereErreur(), QString());
    }
    EXPECT_EQ(mBase.NombreLignes(u"ecriture_lot"_s), 11);

    EXPECT_EQ(repo.PurgerEcrituresAnciennes(12), 5);
    EXPECT_EQ(repo.DerniereErreur(), QString());
    VerifierPurgeADouzeMois(lots);
    EXPECT_EQ(repo.PurgerEcrituresAnciennes(12), 0);

    // One month: the batch kept above at twelve months goes now.
    EXPECT_EQ(repo.PurgerEcrituresAnciennes(1), 2);
    EXPECT_EQ(LignesDuLot(lots.Recent), 4);
}

// The purge by slices deletes the same lines as the purge in one statement, a slice at most at a time, and calls
// back between two slices only.
TEST_F(LotRepositoryTest, PurgeParTranchesMemesLignes)
{
    const LotsDates lots = StockerAutourDeDouzeMois(5);

    LotRepository repo(mBase.Base());
    int pauses = 0;
    EXPECT_EQ(repo.PurgerEcrituresAnciennes(0, 3,
                  [&] {
                      ++pauses;
                      return true;
                  }),
        0);
    EXPECT_EQ(pauses, 0);
    // The old batches are the first and the third, the second between them recent: no slice reaches into the
    // recent batch's lines.
    qint64 avant = 14;
    EXPECT_EQ(repo.PurgerEcrituresAnciennes(12, 3,
                  [&] {
                      ++pauses;
                      // Between two slices the lines already gone are gone for every reader, a slice at most.
                      const qint64 restantes = mBase.NombreLignes(u"ecriture_lot"_s);
                      EXPECT_GE(avant - restantes, 1);
                      EXPECT_LE(avant - restantes, 3);
                      EXPECT_EQ(LignesDuLot(lots.JusteApres), 2);
                      avant = restantes;
                      return true;
                  }),
        8);
    EXPECT_GE(pauses, 2);
    EXPECT_EQ(repo.DerniereErreur(), QString());
    VerifierPurgeADouzeMois(lots);
    EXPECT_EQ(repo.PurgerEcrituresAnciennes(12, 3, nullptr), 0);

    mBase.FaireEchouer(u"ecriture_lot"_s, u"DELETE"_s);
    EXPECT_EQ(repo.PurgerEcrituresAnciennes(1, 3, nullptr), -1);
    EXPECT_EQ(repo.DerniereErreur(), u"Purge des écritures impossible : échec provoqué"_s);
}

// A purge stopped after any of its slices and run again ends with the lines that one uninterrupted purge leaves,
// the two runs together counting every line once, whether its slices keep one size or change size from one slice
// to the next. The batches' ids do not follow their times, several share a time (the slices' groups end inside
// such a run), one has no line, and a mark left by a clock since set back is not trusted.
TEST_F(LotRepositoryTest, PurgeArreteeRepriseAuDemarrageSuivant)
{
    struct Lot
    {
        const char *Date;
        int Lignes;
    };
    const Lot histoire[] = {
        {"datetime('now', '-13 months')", 3},
        {"datetime('now')", 2},
        {"datetime('now', '-24 months')", 1},
        {"datetime('now', '-13 months')", 2},
        {"datetime('now', '-12 months', '-1 minute')", 4},
        {"datetime('now', '-12 months', '+1 minute')", 2},
        {"datetime('now', '-13 months')", 0},
        {"datetime('now', '-30 months')", 3},
        {"datetime('now', '-13 months')", 1},
    };
    constexpr qint64 kAnciennes = 14;
    const auto restantes = [this] {
        QList<qint64> ids;
        auto q = mBase.Base()->Selectionner("SELECT id FROM ecriture_lot ORDER BY id");
        while (q.Suivante())
            ids << q.Entier("id");
        return ids;
    };
    // Dozens of purges of a few lines, each slice a commit: not flushed to the disk, which would only slow them.
    mBase.Base()->Executer("PRAGMA synchronous = OFF");
    // The sizes the slices take in turn: two lines each; sizes that grow and shrink, groups of batches started
    // by a large slice and emptied by smaller ones.
    const QList<QList<qint64>> suitesDeTailles {{2}, {1, 4, 2, 7, 1, 3}};
    for (const QList<qint64> &suite : suitesDeTailles) {
        // The run stops after the 1st, the 2nd, … slice, until one runs to its end unstopped.
        for (int arret = 1;; ++arret) {
            SCOPED_TRACE(testing::Message() << "tailles " << suite.size() << ", arrêt " << arret);
            mBase.Base()->Executer("DELETE FROM lot_traitement");
            mBase.Base()->Executer("DROP TABLE IF EXISTS reprise_purge");
            int numero = 0;
            for (const Lot &lot : histoire) {
                const qint64 id = Stocker(u"L%1-%2"_s.arg(arret).arg(++numero), lot.Lignes);
                DaterLot(id, lot.Date);
            }
            QList<qint64> attendues;
            {
                auto q = mBase.Base()->Selectionner(
                    "SELECT e.id FROM ecriture_lot e JOIN lot_traitement l ON l.id = e.lot_id "
                    "WHERE l.traite_le >= datetime('now', '-12 months') ORDER BY e.id");
                while (q.Suivante())
                    attendues << q.Entier("id");
            }
            // Each slice is told the size it was given and a time; the sizes of the slices done add up.
            qsizetype rang = 0;
            QList<qint64> donnees;
            const LotRepository::TailleTranche taille = [&](qint64 derniere, std::chrono::nanoseconds duree) {
                EXPECT_EQ(derniere, donnees.isEmpty() ? 0 : donnees.last());
                EXPECT_EQ(duree.count() > 0, !donnees.isEmpty());
                donnees << suite[rang++ % suite.size()];
                return donnees.last();
            };

            LotRepository repo(mBase.Base());
            int tranches = 1;
            const qint64 premiere
                = repo.PurgerEcrituresAnciennes(12, taille, [&] { return tranches++ < arret; });
            ASSERT_GE(premiere, 0) << repo.DerniereErreur().toStdString();
            const bool arretee = tranches > arret;
            qint64 plafond = 0;
            for (qsizetype i = 0; i < std::min<qsizetype>(arret, donnees.size()); ++i)
                plafond += donnees[i];
            EXPECT_LE(premiere, plafond);
            // Written as a clock set back a year since would leave it: not trusted, the walk starts over.
            if (arretee && arret == 3)
                mBase.Base()->Executer("UPDATE reprise_purge SET traite_le = datetime('now', '+1 year')");
            rang = 0;
            donnees.clear();
            const qint64 seconde = repo.PurgerEcrituresAnciennes(12, taille, [] { return true; });
            EXPECT_EQ(premiere + seconde, kAnciennes);
            EXPECT_EQ(restantes(), attendues);
            EXPECT_EQ(mBase.NombreLignes(u"lot_traitement"_s), 9);
            EXPECT_EQ(repo.PurgerEcrituresAnciennes(12, 2, nullptr), 0);
            if (!arretee)
                break;
        }
    }
}

// A slice's size follows the time the last one took: as many lines as its pace puts in the budget, never more
// than twice the last one, within the bounds; the first has its fixed size.
TEST(TaillesDePurge, SuiventLeTempsDeLaDerniereTranche)
{
    using namespace std::chrono_literals;
    struct Cas
    {
        qint64 Derniere;
        std::chrono::nanoseconds Duree;
        qint64 Attendue;
    };
    const Cas cas[] = {
        {0, 0ns, LotRepository::kTranchePremiere},
        {1000, 10ms, 2000}, // twice as fast as the budget
        {1000, 5ms, 2000},  // four times: no more than doubled
        {1000, 20ms, 1000}, // on budget
        {4000, 80ms, 1000}, // a machine four times busier
        {1000, 10s, LotRepository::kTrancheMinimum},
        {6000, 1ms, LotRepository::kTrancheMaximum},
        {10, 0ns, LotRepository::kTrancheMinimum},
    };
    for (const Cas &c : cas) {
        EXPECT_EQ(LotRepository::TailleSelonLeTemps(c.Derniere, c.Duree, 20ms), c.Attendue)
            << c.Derniere << " lignes en " << c.Duree.count() << " ns";
        EXPECT_EQ(LotRepository::TranchesAuTemps(20ms)(c.Derniere, c.Duree), c.Attendue);
    }
}

TEST_F(LotRepositoryTest, ListeDUnDossierDuPlusRecentAuPlusAncien)
{
    const qint64 ancien = Stocker(u"ancien"_s);
    const qint64 premier = Stocker(u"premier"_s);
    const qint64 second = Stocker(u"second"_s);
    DaterLot(ancien, "'2024-01-31 23:59:59'");
    DaterLot(premier, "'2024-03-01 10:00:00'");
    DaterLot(second, "'2024-03-01 10:00:00'");
    const qint64 dossierAlpha = mDossierId;
    const qint64 autreDossier = mBase.Base()
                                    ->Executer("INSERT INTO dossier (raison_sociale, compte_attente) "
                                               "VALUES ('Beta', '471000')")
                                    .DernierId;
    mDossierId = autreDossier;
    mJournalId = NouveauJournal(u"BQ"_s);
    Stocker(u"ailleurs"_s);

    auto references = [&](qint64 dossierId, qint64 maximum) {
        LotRepository repo(mBase.Base());
        QStringList refs;
        for (const LotTraitement &l : repo.ListerParDossier(dossierId, maximum))
            refs << l.Reference;
        EXPECT_EQ(repo.DerniereErreur(), QString());
        return refs;
    };
    EXPECT_EQ(references(dossierAlpha, 10), (QStringList {u"second"_s, u"premier"_s, u"ancien"_s}));
    EXPECT_EQ(references(dossierAlpha, 2), (QStringList {u"second"_s, u"premier"_s}));
    EXPECT_EQ(references(dossierAlpha, 0), QStringList());
    EXPECT_EQ(references(dossierAlpha, -1), (QStringList {u"second"_s, u"premier"_s, u"ancien"_s}));
    EXPECT_EQ(references(autreDossier, 10), QStringList {u"ailleurs"_s});
    EXPECT_EQ(references(autreDossier + 1, 10), QStringList());
}

TEST_F(LotRepositoryTest, ErreursDeLaBaseSontFormuleesEtLaDerniereEffaceeParUnSucces)
{
    const qint64 lotId = Stocker(u"R1"_s);
    LotRepository repo(mBase.Base());
    mBase.FaireEchouer(u"ecriture_lot"_s, u"DELETE"_s);
    DaterLot(lotId, "'2000-01-01 00:00:00'");
    EXPECT_EQ(repo.PurgerEcrituresAnciennes(1), -1);
    EXPECT_EQ(repo.DerniereErreur(), u"Purge des écritures impossible : échec provoqué"_s);
    EXPECT_EQ(repo.ReferenceExiste(u"R1"_s), true);
    EXPECT_EQ(repo.DerniereErreur(), QString());

    mBase.Base()->Fermer();
    const QString fermee = u"la base de données est fermée"_s;
    LignesLot lignes {NouvelleLigne(1, 12345, 0)};
    LotTraitement lot = NouveauLot(u"R2"_s);
    EXPECT_FALSE(repo.Enregistrer(&lot, lignes));
    EXPECT_EQ(repo.DerniereErreur(), u"Enregistrement du lot impossible : "_s + fermee);
    EXPECT_EQ(lot.Id, 0);
    EXPECT_FALSE(repo.ReferenceExiste(u"R1"_s));
    EXPECT_EQ(repo.DerniereErreur(), u"Contrôle de la référence impossible : "_s + fermee);
    EXPECT_EQ(repo.PurgerEcrituresAnciennes(12), -1);
    EXPECT_EQ(repo.DerniereErreur(), u"Purge des écritures impossible : "_s + fermee);
    EXPECT_TRUE(repo.ListerParDossier(mDossierId, 10).isEmpty());
    EXPECT_EQ(repo.DerniereErreur(), u"Lecture des traitements impossible : "_s + fermee);
    EXPECT_TRUE(repo.ChargerEcritures(lotId).isEmpty());
    EXPECT_EQ(repo.DerniereErreur(), u"Lecture des écritures impossible : "_s + fermee);
}

} // namespace
