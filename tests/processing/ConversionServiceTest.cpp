/*
 * Drives ConversionService end to end against a temporary database. A statement file goes through
 * format recognition, reading, loading of ventilation rules, ventilation, production of journal
 * lines, the balance check, an optional caller preparation and the save of a batch with its lines.
 * The fixture stores a client folder and its bank journal before each test and reads back the log
 * file, so each test checks the returned flag, the message, the percentage reached, the batch and
 * the log together. Subclasses replace CreerLecteur to inject failing or watching readers, and
 * free tests cover the static helpers Deux, PointsSansNouvelles and PointsParLeTemps.
 */
#include "processing/ConversionService.h"

#include "import/FormatReleve.h"
#include "import/IReleveParser.h"
#include "platform/Horloge.h"
#include "records/Dossier.h"
#include "records/Erreurs.h"
#include "records/JournalBanque.h"
#include "records/Parametre.h"
#include "records/RegleVentilation.h"
#include "storage/Connexion.h"
#include "storage/DossierRepository.h"
#include "storage/JournalBanqueRepository.h"
#include "storage/Logger.h"
#include "storage/LotRepository.h"
#include "storage/VentilationRepository.h"
#include "support/BaseTemporaire.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <new>
#include <thread>

using namespace Qt::Literals::StringLiterals;
using TestSupport::BaseTemporaire;

namespace {

// Four operations, the third with the unreadable amount abc; the tests expect three operations
// read and two line warnings from the reader on this text.
const QByteArray kQif = "!Type:Bank\r\n"
                        "D15/01/2024\r\nT-45,20\r\nPCB CARREFOUR MARKET\r\n^\r\n"
                        "D16/01/2024\r\nT1 200,00\r\nPVIR SALAIRE JANVIER\r\n^\r\n"
                        "D17/01/2024\r\nTabc\r\nPMONTANT ILLISIBLE\r\n^\r\n"
                        "D03/02/2024\r\nT-60,00\r\nPPRLV EDF FEVRIER\r\nN0012345\r\n^\r\n";

// Minimal SGML OFX statement with two transactions: a CB CARREFOUR debit and a salary credit.
const QByteArray kOfx = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\n\r\n"
                        "<OFX>\r\n<BANKMSGSRSV1>\r\n<STMTTRNRS>\r\n<STMTRS>\r\n<BANKTRANLIST>\r\n"
                        "<STMTTRN>\r\n<TRNTYPE>DEBIT\r\n<DTPOSTED>20240115\r\n<TRNAMT>-45.20\r\n"
                        "<FITID>1\r\n<NAME>CB CARREFOUR\r\n</STMTTRN>\r\n"
                        "<STMTTRN>\r\n<TRNTYPE>CREDIT\r\n<DTPOSTED>20240116\r\n<TRNAMT>1200.00\r\n"
                        "<FITID>2\r\n<NAME>VIR SALAIRE\r\n</STMTTRN>\r\n"
                        "</BANKTRANLIST>\r\n</STMTRS>\r\n</STMTTRNRS>\r\n</BANKMSGSRSV1>\r\n</OFX>\r\n";

// Gives each test a fresh database holding one client folder with suspense account 471000 and one
// bank journal on account 512000, plus settings and a log in the temporary folder.
class ConversionServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDossier.RaisonSociale = u"SARL Martin"_s;
        mDossier.CompteAttente = u"471000"_s;
        DossierRepository dossiers(mBase.Base());
        // The folder must be saved first: its Id, set by Enregistrer, is what the journal below is
        // attached to.
        ASSERT_TRUE(dossiers.Enregistrer(&mDossier)) << dossiers.DerniereErreur().toStdString();

        mJournal.DossierId = mDossier.Id;
        mJournal.NomJournal = u"Banque"_s;
        mJournal.CodeJournal = u"BQ"_s;
        mJournal.CompteBanque = u"512000"_s;
        JournalBanqueRepository journaux(mBase.Base());
        ASSERT_TRUE(journaux.Enregistrer(&mJournal)) << journaux.DerniereErreur().toStdString();

        mParametres.RaisonSociale = u"Cabinet"_s;
        mLog = std::make_shared<Logger>(mBase.Dossier().Chemin(), u"trace"_s);
    }

    // Clears any fixed time set with Horloge::Remplacer so it cannot reach the next test.
    void TearDown() override { Horloge::Remplacer(std::nullopt); }

    // Stores a rule for the fixture's folder; Ordre counts up from 1 in the order rules are added.
    void AjouterRegle(const QString &motCle, const QString &compte)
    {
        RegleVentilation r;
        r.DossierId = mDossier.Id;
        r.Declencheur = motCle;
        r.CompteAffectation = compte;
        r.Ordre = ++mOrdre;
        VentilationRepository regles(mBase.Base());
        ASSERT_TRUE(regles.Enregistrer(&r)) << regles.DerniereErreur().toStdString();
    }

    QString Fichier(const QString &nom, const QByteArray &contenu)
    {
        return mBase.Dossier().Ecrire(nom, contenu);
    }

    // Returns the log's lines without empty ones, or an empty list when the current log file
    // cannot be opened.
    QStringList LignesDuJournal() const
    {
        QFile f(mLog->FichierCourant());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // Defaults: rules applied and sansCentra off.
    bool Executer(
        ConversionService &service, const QString &fichier, bool regles = true, bool sansCentra = false)
    {
        return service.Executer(fichier, &mDossier, &mJournal, &mParametres, regles, sansCentra);
    }

    BaseTemporaire mBase;
    Dossier mDossier;
    JournalBanque mJournal;
    Parametre mParametres;
    std::shared_ptr<Logger> mLog;
    qint64 mOrdre = 0;
};

} // namespace

// The constructor refuses a null base by throwing ErreurObjetNul; reaching FAIL means nothing was
// thrown.
TEST_F(ConversionServiceTest, NullConnectionIsRefused)
{
    try {
        ConversionService service(nullptr, mLog);
        FAIL() << "no error raised";
    } catch (const ErreurObjetNul &e) {
        EXPECT_EQ(e.Message(), u"ConversionService : la base ne peut pas être Nil."_s);
    }
}

// The arguments are checked in the order file, folder, journal, settings, and the first one
// missing is reported: an absent file wins even when the three pointers are null too. Each refusal
// stops at 0% on the step Interrompu with no batch.
TEST_F(ConversionServiceTest, ArgumentRefusalsComeFirstAtZeroPercent)
{
    const QString qif = Fichier(u"releve.qif"_s, kQif);
    struct Cas
    {
        QString fichier;
        const Dossier *dossier;
        const JournalBanque *journal;
        const Parametre *parametres;
        QString message;
    };
    const Cas cas[] = {
        {mBase.Dossier().Fichier(u"absent.qif"_s), nullptr, nullptr, nullptr,
            u"Le fichier bancaire est introuvable."_s},
        {QString(), &mDossier, &mJournal, &mParametres, u"Le fichier bancaire est introuvable."_s},
        {qif, nullptr, nullptr, nullptr, u"Aucun dossier client n'est sélectionné."_s},
        {qif, &mDossier, nullptr, nullptr, u"Aucun journal de banque n'est sélectionné."_s},
        {qif, &mDossier, &mJournal, nullptr, u"Le paramétrage de l'application n'a pas pu être lu."_s},
    };
    for (const Cas &c : cas) {
        ConversionService service(mBase.Base(), mLog);
        EXPECT_FALSE(service.Executer(c.fichier, c.dossier, c.journal, c.parametres, true, false));
        EXPECT_EQ(service.DerniereErreur(), c.message);
        EXPECT_EQ(service.Pourcentage(), 0);
        EXPECT_EQ(service.EtapeCourante(), u"Interrompu"_s);
        EXPECT_FALSE(service.Reussi());
        EXPECT_FALSE(service.Lot().has_value());
    }
    // Each refusal wrote its failure line and nothing else.
    const QStringList lignes = LignesDuJournal();
    ASSERT_EQ(lignes.size(), 5);
    EXPECT_TRUE(lignes[0].contains(u"[ERREUR]"_s));
    EXPECT_TRUE(lignes[0].endsWith(u"Traitement interrompu : Le fichier bancaire est introuvable."_s));
    // None of the refusals reached the save, so the batch table stays empty.
    EXPECT_EQ(mBase.NombreLignes(u"lot_traitement"_s), 0);
}

// Refusals after the arguments are accepted stop at the percentage of their step: 5 for an unknown
// format.
TEST_F(ConversionServiceTest, FormatAndReadingRefusals)
{
    ConversionService service(mBase.Base(), mLog);
    EXPECT_FALSE(Executer(service, Fichier(u"notes.csv"_s, "date;montant\n")));
    EXPECT_EQ(service.DerniereErreur(),
        u"Le format de ce fichier n'est pas reconnu.\nQuillmare lit les relevés aux formats OFX et QIF."_s);
    EXPECT_EQ(service.Pourcentage(), 5);

    // A statement without any usable operation is refused with the reader's own message; the reader's
    // warnings are not taken then.
    EXPECT_FALSE(Executer(service, Fichier(u"vide.qif"_s, "!Type:Bank\r\nD15/01/2024\r\nT0,00\r\n^\r\n")));
    // The file's only operation carries 0,00; this refusal comes from the read step, at 15%.
    EXPECT_EQ(service.Pourcentage(), 15);
    EXPECT_FALSE(service.DerniereErreur().isEmpty());
    EXPECT_TRUE(service.Avertissements().isEmpty());
    EXPECT_EQ(mBase.NombreLignes(u"lot_traitement"_s), 0);
}

TEST_F(ConversionServiceTest, QifRunSavesBatchAndLines)
{
    AjouterRegle(u"carrefour"_s, u"606100"_s);
    AjouterRegle(u"salaire"_s, u"641000"_s);
    // With the clock fixed at 2026-03-15 14:22:07 the reference is 260315-14220700: two-digit
    // year, month and day, then hours, minutes, seconds and a two-digit counter starting at 00.
    Horloge::Remplacer(QDateTime(QDate(2026, 3, 15), QTime(14, 22, 7)));
    const QString fichier = Fichier(u"releve.qif"_s, kQif);

    ConversionService service(mBase.Base(), mLog);
    // Rules on and sansCentra set, which the batch records as AvecVentilation and
    // SansCentralisation.
    ASSERT_TRUE(Executer(service, fichier, true, true)) << service.DerniereErreur().toStdString();
    EXPECT_TRUE(service.Reussi());
    EXPECT_EQ(service.DerniereErreur(), QString());
    EXPECT_EQ(service.EtapeCourante(), u"Terminé"_s);
    EXPECT_EQ(service.Pourcentage(), 100);
    // The operations go once their lines exist; the batch keeps their number (below).
    EXPECT_TRUE(service.Operations().isEmpty());
    // Carrefour and salaire each match one operation; the EDF debit matches no rule and goes to
    // the suspense account.
    EXPECT_EQ(service.NbVentilees(), 2);
    EXPECT_EQ(service.NbEnAttente(), 1);
    ASSERT_EQ(service.Avertissements().size(), 2) << service.Avertissements().join(u"\n"_s).toStdString();
    EXPECT_TRUE(service.Avertissements()[0].startsWith(u"ligne "_s));
    EXPECT_EQ(service.Ecritures().size(), 6); // two lines per operation

    ASSERT_TRUE(service.Lot().has_value());
    const LotTraitement &lot = *service.Lot();
    EXPECT_GT(lot.Id, 0);
    EXPECT_EQ(lot.Reference, u"260315-14220700"_s);
    EXPECT_EQ(lot.FichierSource, u"releve.qif"_s);
    EXPECT_EQ(lot.FormatSource, u"QIF"_s);
    EXPECT_EQ(lot.DossierId, mDossier.Id);
    EXPECT_EQ(lot.JournalBanqueId, mJournal.Id);
    EXPECT_TRUE(lot.AvecVentilation);
    EXPECT_TRUE(lot.SansCentralisation);
    EXPECT_EQ(lot.NbOperations, 3);
    EXPECT_EQ(lot.NbVentilees, 2);
    // Totals in cents: 4 520 + 120 000 + 6 000 = 130 520, the same on each side.
    EXPECT_EQ(lot.TotalDebitCts, 130520);
    EXPECT_EQ(lot.TotalCreditCts, 130520);
    EXPECT_TRUE(lot.EmpreinteSource.isEmpty());

    LotRepository lots(mBase.Base());
    // Lines read back from the base for the new batch must match the service's lines in order,
    // account and amount.
    const QList<LigneEcriture> stockees = lots.ChargerEcritures(lot.Id);
    ASSERT_EQ(stockees.size(), 6);
    for (qsizetype i = 0; i < stockees.size(); ++i) {
        EXPECT_EQ(stockees[i].Ligne, service.Ecritures()[i].Ligne);
        EXPECT_EQ(stockees[i].Compte, service.Ecritures()[i].Compte);
        EXPECT_EQ(stockees[i].MontantCts(), service.Ecritures()[i].MontantCts());
    }

    const QStringList trace = LignesDuJournal();
    // Each step logs one INFO line in this order; the amount is written with a decimal comma.
    const QStringList attendu = {
        u"Traitement de releve.qif pour le dossier SARL Martin."_s,
        u"Format reconnu : QIF."_s,
        u"3 opérations lues."_s,
        u"2 règles de ventilation chargées."_s,
        u"2 opérations ventilées, 1 en compte d'attente."_s,
        u"6 lignes d'écriture produites."_s,
        u"Lot équilibré : 1305,20 au débit comme au crédit."_s,
        u"Lot 260315-14220700 enregistré."_s,
    };
    ASSERT_EQ(trace.size(), attendu.size()) << trace.join(u'\n').toStdString();
    for (qsizetype i = 0; i < attendu.size(); ++i) {
        EXPECT_TRUE(trace[i].contains(u"[INFO]"_s));
        EXPECT_TRUE(trace[i].endsWith(attendu[i])) << trace[i].toStdString();
    }
}

// The operations of one day share one date text, and their lines with them: a million lines of a few thousand days
// do not keep a million copies of their dates.
TEST_F(ConversionServiceTest, LinesOfOneDayShareTheirDate)
{
    const QString fichier = Fichier(u"jours.qif"_s,
        "!Type:Bank\r\n"
        "D15/01/2024\r\nT-1,00\r\nPA\r\n^\r\nD15/01/2024\r\nT-2,00\r\nPB\r\n^\r\n"
        "D16/01/2024\r\nT-3,00\r\nPC\r\n^\r\n");
    ConversionService service(mBase.Base(), mLog);
    ASSERT_TRUE(Executer(service, fichier, false, true)) << service.DerniereErreur().toStdString();
    const LignesLot &lignes = service.Ecritures();
    ASSERT_EQ(lignes.size(), 6);
    EXPECT_EQ(lignes[2].DateEcriture, u"2024-01-15"_s);
    // isSharedWith checks that both strings use the same Qt data, not just equal text.
    EXPECT_TRUE(lignes[2].DateEcriture.isSharedWith(lignes[0].DateEcriture));
    EXPECT_EQ(lignes[4].DateEcriture, u"2024-01-16"_s);
}

// With rules off no inactive-rule warning is raised even though the stored rule matches nothing,
// and every line uses either the suspense account 471000 or the bank account 512000.
TEST_F(ConversionServiceTest, RulesOffSendsEverythingToSuspense)
{
    AjouterRegle(u"introuvable"_s, u"606100"_s);
    ConversionService service(mBase.Base(), mLog);
    ASSERT_TRUE(Executer(service, Fichier(u"releve.ofx"_s, kOfx), false))
        << service.DerniereErreur().toStdString();
    EXPECT_EQ(service.NbVentilees(), 0);
    EXPECT_EQ(service.NbEnAttente(), 2);
    EXPECT_TRUE(service.Avertissements().isEmpty());
    EXPECT_EQ(service.Lot()->FormatSource, u"OFX"_s);
    EXPECT_FALSE(service.Lot()->AvecVentilation);
    for (const LigneEcriture &l : service.Ecritures())
        EXPECT_TRUE(l.Compte == u"471000"_s || l.Compte == u"512000"_s) << l.Compte.toStdString();
    EXPECT_TRUE(LignesDuJournal().join(u'\n').contains(
        u"Traitement SANS ventilation : tout ira en compte d'attente."_s));
}

// Rules loaded that matched no operation give one warning; for an OFX file a second sentence about
// truncated labels is joined to it with a newline inside that same warning.
TEST_F(ConversionServiceTest, InactiveRulesWarningNamesOfxTruncationOnlyForOfx)
{
    const QString premiereLigne = u"2 règle(s) de ce dossier n'ont reconnu aucune opération de ce relevé."_s;
    const QString phraseOfx
        = u"Les libellés OFX étant tronqués par la banque, un mot-clé situé au-delà de la troncature ne peut pas se déclencher. Le même relevé au format QIF porterait des libellés complets."_s;

    ConversionService service(mBase.Base(), mLog);
    ASSERT_TRUE(Executer(service, Fichier(u"r.ofx"_s, kOfx)));
    EXPECT_TRUE(service.Avertissements().isEmpty()); // no rule loaded: no warning

    AjouterRegle(u"loyer"_s, u"613200"_s);
    AjouterRegle(u"assurance"_s, u"616000"_s);
    AjouterRegle(u"carrefour"_s, u"606100"_s);
    // Loyer and assurance match nothing in kOfx while carrefour matches the CB CARREFOUR debit,
    // hence 2 règle(s).
    ASSERT_TRUE(Executer(service, Fichier(u"r.ofx"_s, kOfx)));
    EXPECT_EQ(service.Avertissements(), QStringList {premiereLigne + u'\n' + phraseOfx});

    // The same three rules on kQif: carrefour matches again, so the count is still 2, and no OFX
    // sentence follows.
    ASSERT_TRUE(Executer(service, Fichier(u"r.qif"_s, kQif)));
    // The reader's two line warnings come first, the inactive-rules warning last.
    ASSERT_EQ(service.Avertissements().size(), 3);
    EXPECT_TRUE(service.Avertissements()[0].startsWith(u"ligne "_s));
    EXPECT_EQ(service.Avertissements()[2], premiereLigne);
}

TEST_F(ConversionServiceTest, ImbalanceIsRefusedWithSevenLines)
{
    // Totals that do not fit in 64 bits are never taken for a balanced batch.
    const QByteArray qif = "!Type:Bank\r\nD15/01/2024\r\nT-92233720368547757,99\r\nPA\r\n^\r\n"
                           "D16/01/2024\r\nT-92233720368547757,99\r\nPB\r\n^\r\n";
    // In cents each amount is 9 223 372 036 854 775 799, just under the 64-bit limit of 9 223 372
    // 036 854 775 807, so one fits but the sum of the two does not.
    ConversionService service(mBase.Base(), mLog);
    EXPECT_FALSE(Executer(service, Fichier(u"gros.qif"_s, qif)));
    // The refusal comes at the balance check, 80%; the lines produced stay readable while no batch
    // is kept.
    EXPECT_EQ(service.Pourcentage(), 80);
    const QStringList lignes = service.DerniereErreur().split(u'\n');
    ASSERT_EQ(lignes.size(), 7) << service.DerniereErreur().toStdString();
    EXPECT_EQ(lignes[0], u"Le lot produit est DÉSÉQUILIBRÉ."_s);
    EXPECT_EQ(lignes[1], QString());
    EXPECT_TRUE(lignes[2].startsWith(u"Total débit : "_s));
    EXPECT_TRUE(lignes[3].startsWith(u"Total crédit : "_s));
    EXPECT_TRUE(lignes[4].startsWith(u"Écart : "_s));
    EXPECT_EQ(lignes[5], QString());
    EXPECT_EQ(lignes[6], u"Rien n'a été enregistré. Ce lot serait rejeté par Coala."_s);
    EXPECT_FALSE(service.Lot().has_value());
    EXPECT_FALSE(service.Ecritures().isEmpty());
    EXPECT_EQ(mBase.NombreLignes(u"lot_traitement"_s), 0);
}

// With the clock frozen, runs within one second take counters 00, 01 and so on; rows 02 to 99 are
// then inserted directly, the next run still proposes …99, already taken by an inserted row, and
// its save is refused at 90% with the batch keeping Id 0.
TEST_F(ConversionServiceTest, ReferencesOfOneSecondCountUpThenSaveRefusesTheHundredth)
{
    Horloge::Remplacer(QDateTime(QDate(2026, 3, 15), QTime(9, 5, 1)));
    const QString fichier = Fichier(u"releve.qif"_s, kQif);
    ConversionService service(mBase.Base(), mLog);
    ASSERT_TRUE(Executer(service, fichier));
    EXPECT_EQ(service.Lot()->Reference, u"260315-09050100"_s);
    ASSERT_TRUE(Executer(service, fichier));
    EXPECT_EQ(service.Lot()->Reference, u"260315-09050101"_s);

    for (int i = 2; i <= 99; ++i) {
        // Deux(i) pads 2 to 9 with a leading zero, so these references follow the service's own
        // format.
        mBase.Base()->Executer("INSERT INTO lot_traitement (reference, dossier_id, journal_banque_id, "
                               "fichier_source, format_source) VALUES (?, ?, ?, 'x.qif', 'QIF')",
            u"260315-090501"_s + ConversionService::Deux(i), mDossier.Id, mJournal.Id);
    }
    EXPECT_FALSE(Executer(service, fichier));
    EXPECT_TRUE(service.DerniereErreur().startsWith(u"Le lot n'a pas pu être enregistré : "_s))
        << service.DerniereErreur().toStdString();
    EXPECT_EQ(service.Pourcentage(), 90);
    ASSERT_TRUE(service.Lot().has_value());
    EXPECT_EQ(service.Lot()->Reference, u"260315-09050199"_s);
    EXPECT_EQ(service.Lot()->Id, 0);
}

TEST_F(ConversionServiceTest, FailedSaveLeavesNothing)
{
    // Makes writing to ecriture_lot fail; neither the batch nor any of its lines may remain
    // afterwards.
    mBase.FaireEchouer(u"ecriture_lot"_s);
    ConversionService service(mBase.Base(), nullptr); // no log: same behaviour, no trace
    EXPECT_FALSE(Executer(service, Fichier(u"releve.qif"_s, kQif)));
    EXPECT_TRUE(service.DerniereErreur().startsWith(u"Le lot n'a pas pu être enregistré : "_s));
    EXPECT_EQ(mBase.NombreLignes(u"lot_traitement"_s), 0);
    EXPECT_EQ(mBase.NombreLignes(u"ecriture_lot"_s), 0);
    // mLog is never given to this service, so its log file stays empty.
    EXPECT_TRUE(LignesDuJournal().isEmpty());
}

// Ecritures and Avertissements hand out references to the service's own lists; the second run
// empties them as it starts, even though it fails at once on a missing file.
TEST_F(ConversionServiceTest, SecondRunStartsCleanAndEmptiesHandedOutLists)
{
    ConversionService service(mBase.Base(), mLog);
    ASSERT_TRUE(Executer(service, Fichier(u"releve.qif"_s, kQif)));
    const LignesLot &ecritures = service.Ecritures();
    const QStringList &avertissements = service.Avertissements();
    ASSERT_FALSE(ecritures.isEmpty());
    ASSERT_FALSE(avertissements.isEmpty());

    EXPECT_FALSE(Executer(service, mBase.Dossier().Fichier(u"disparu.qif"_s)));
    EXPECT_TRUE(ecritures.isEmpty());
    EXPECT_TRUE(avertissements.isEmpty());
    EXPECT_TRUE(service.Operations().isEmpty());
    EXPECT_FALSE(service.Lot().has_value());
    EXPECT_EQ(service.NbVentilees(), 0);
    EXPECT_FALSE(service.Reussi());
}

TEST_F(ConversionServiceTest, ProgressIsPolledFromAnotherThread)
{
    // A statement large enough for the run to take a while, polled the way the main window does.
    QByteArray gros = "!Type:Bank\r\n";
    // 20 000 operations with amounts from 1,50 to 900,50 and one label each.
    for (int i = 0; i < 20000; ++i)
        gros += "D15/01/2024\r\nT-" + QByteArray::number(i % 900 + 1) + ",50\r\nPCB MAGASIN "
            + QByteArray::number(i) + "\r\n^\r\n";
    const QString fichier = Fichier(u"gros.qif"_s, gros);
    AjouterRegle(u"magasin 1"_s, u"606100"_s);

    // The run goes on a worker thread while this thread reads Avancement, in thousandths, and
    // EtapeCourante: the value must never drop or pass 1000, and the step must be one of the known
    // names, the empty name before the first step included.
    ConversionService service(mBase.Base(), mLog);
    std::atomic<bool> fini = false;
    bool resultat = false;
    std::thread fil([&] {
        resultat = Executer(service, fichier);
        // Set after resultat is written, so the loop ends only once the run has returned.
        fini.store(true);
    });
    const QStringList etapesConnues = {QString(), u"Reconnaissance du format"_s, u"Lecture du relevé"_s,
        u"Chargement des règles de ventilation"_s, u"Ventilation"_s, u"Production des écritures"_s,
        u"Contrôle de l'équilibre"_s, u"Enregistrement"_s, u"Terminé"_s};
    qint64 dernier = 0;
    while (!fini.load()) {
        const qint64 a = service.Avancement();
        EXPECT_GE(a, dernier);
        EXPECT_LE(a, 1000);
        dernier = a;
        EXPECT_TRUE(etapesConnues.contains(service.EtapeCourante()));
        std::this_thread::yield();
    }
    fil.join();
    EXPECT_TRUE(resultat) << service.DerniereErreur().toStdString();
    EXPECT_EQ(service.Pourcentage(), 100);
    EXPECT_EQ(service.Lot()->NbOperations, 20000);
}

namespace {

// A reader that runs out of memory, as a huge or hostile statement can make any reader do.
class LecteurSansMemoire : public IReleveParser
{
public:
    // Throws as a reader would when an allocation fails, before any operation is returned.
    QList<OperationBancaire> Analyser(const QString &) override { throw std::bad_alloc(); }
    QString DerniereErreur() const override { return {}; }
    const QStringList &Erreurs() const override { return mErreurs; }
    QString NomFormat() const override { return u"QIF"_s; }

private:
    QStringList mErreurs;
};

class ConversionSansMemoire : public ConversionService
{
public:
    using ConversionService::ConversionService;
    bool mMemoireEpuisee = true;

protected:
    // Returns the failing reader while mMemoireEpuisee is set, the usual reader for the format
    // otherwise.
    std::unique_ptr<IReleveParser> CreerLecteur(FormatReleve::Formats format) const override
    {
        if (mMemoireEpuisee)
            return std::make_unique<LecteurSansMemoire>();
        return ConversionService::CreerLecteur(format);
    }
};

} // namespace

TEST_F(ConversionServiceTest, RunningOutOfMemoryIsARefusalThatSavesNothing)
{
    const QString message
        = u"La mémoire disponible ne suffit pas pour traiter ce relevé. Rien n'a été enregistré."_s;
    const QString fichier = Fichier(u"releve.qif"_s, kQif);
    // The out-of-memory refusal happens during the read, so the run stops at 15% with nothing
    // saved and a last ERREUR log line carrying the same message.
    ConversionSansMemoire service(mBase.Base(), mLog);
    EXPECT_FALSE(Executer(service, fichier));
    EXPECT_EQ(service.DerniereErreur(), message);
    EXPECT_EQ(service.EtapeCourante(), u"Interrompu"_s);
    EXPECT_EQ(service.Pourcentage(), 15);
    EXPECT_FALSE(service.Reussi());
    EXPECT_TRUE(service.Operations().isEmpty());
    EXPECT_FALSE(service.Lot().has_value());
    EXPECT_EQ(mBase.NombreLignes(u"lot_traitement"_s), 0);
    EXPECT_EQ(mBase.NombreLignes(u"ecriture_lot"_s), 0);
    const QStringList trace = LignesDuJournal();
    ASSERT_FALSE(trace.isEmpty());
    EXPECT_TRUE(trace.last().contains(u"[ERREUR]"_s));
    EXPECT_TRUE(trace.last().endsWith(u"Traitement interrompu : "_s + message)) << trace.last().toStdString();

    // The service stays usable: the next run, with memory enough, saves its batch.
    service.mMemoireEpuisee = false;
    // The same service object then saves one batch, so the failed run left nothing that blocks the
    // next.
    EXPECT_TRUE(Executer(service, fichier)) << service.DerniereErreur().toStdString();
    EXPECT_EQ(mBase.NombreLignes(u"lot_traitement"_s), 1);
}

// Deux keeps the last two digits and pads with a zero: 7 gives 07, 126 gives 26, 2024 gives 24;
// negatives give 00.
TEST(ConversionServiceDeux, TwoDigits)
{
    const std::pair<qint64, QString> cas[]
        = {{-3, u"00"_s}, {0, u"00"_s}, {7, u"07"_s}, {26, u"26"_s}, {126, u"26"_s}, {2024, u"24"_s}};
    for (const auto &[n, texte] : cas)
        EXPECT_EQ(ConversionService::Deux(n), texte) << n;
}

namespace {

// A QIF reader that keeps the progress (thousandths) of the service it reads for each time it tells its own.
class LecteurQuiGuette : public IReleveParser
{
public:
    // Wraps the usual reader and forwards every call to it; only the progress callback changes, so
    // that after each share told the service's Avancement is appended to vus.
    LecteurQuiGuette(
        const ConversionService &service, std::unique_ptr<IReleveParser> lecteur, QList<qint64> &vus)
        : mService(service)
        , mLecteur(std::move(lecteur))
        , mVus(vus)
    {
    }
    QList<OperationBancaire> Analyser(const QString &fichier) override { return mLecteur->Analyser(fichier); }
    QString DerniereErreur() const override { return mLecteur->DerniereErreur(); }
    const QStringList &Erreurs() const override { return mLecteur->Erreurs(); }
    QString NomFormat() const override { return mLecteur->NomFormat(); }
    void DefinirProgression(Progression progression) override
    {
        // The service's callback runs first, so the value recorded already includes the share just
        // told.
        mLecteur->DefinirProgression([this, progression = std::move(progression)](double part) {
            progression(part);
            mVus.append(mService.Avancement());
        });
    }

private:
    const ConversionService &mService;
    std::unique_ptr<IReleveParser> mLecteur;
    QList<qint64> &mVus;
};

class ConversionQuiGuette : public ConversionService
{
public:
    using ConversionService::ConversionService;
    // Mutable because CreerLecteur is const and hands a reference to this list to each reader it
    // creates.
    mutable QList<qint64> mVus;

protected:
    std::unique_ptr<IReleveParser> CreerLecteur(FormatReleve::Formats format) const override
    {
        return std::make_unique<LecteurQuiGuette>(*this, ConversionService::CreerLecteur(format), mVus);
    }
};

// The thousandths read against those expected: each as told, or up to the few the progress adds on its own while
// the work says nothing, should the machine leave the test's thread waiting between a share told and its reading.
testing::AssertionResult AvancementsTenus(const QList<qint64> &vus, const QList<qint64> &attendus)
{
    // Sizes must match, then each value read must lie between its expected value and that value
    // plus kPointsSansNouvelles.
    bool tenus = vus.size() == attendus.size();
    for (qsizetype i = 0; tenus && i < vus.size(); ++i)
        tenus = vus[i] >= attendus[i] && vus[i] <= attendus[i] + ConversionService::kPointsSansNouvelles;
    if (tenus)
        return testing::AssertionSuccess();
    QStringList texte;
    for (const qint64 vu : vus)
        texte << QString::number(vu);
    return testing::AssertionFailure() << "read " << texte.join(u", "_s).toStdString();
}

} // namespace

// The reader tells the share of the file read: the progress moves with it a thousandth at a time from 150
// towards the next step's 300, never back and never up to 300 before the read has ended.
TEST_F(ConversionServiceTest, ThePercentageFollowsTheRead)
{
    // 5 000 operations of four lines each plus the header make 20 001 lines.
    QByteArray qif = "!Type:Bank\r\n";
    for (int i = 0; i < 5000; ++i)
        qif += "D15/01/2024\r\nT-" + QByteArray::number(1000 + i) + ",00\r\nPCB\r\n^\r\n";
    ConversionQuiGuette service(mBase.Base(), mLog);
    // The expected values are 150 plus the share times 149, rounded down: 4 096 of 20 001 lines is
    // 0.2048, times 149 is 30.5, giving 180; 16 384 lines give 0.8192 and 272.
    ASSERT_TRUE(Executer(service, Fichier(u"releve.qif"_s, qif))) << service.DerniereErreur().toStdString();
    // 20,001 lines: told after 4,096, 8,192, 12,288 and 16,384 of them (a fifth of the file each); 149
    // thousandths from 150, 300 excluded.
    EXPECT_TRUE(AvancementsTenus(service.mVus, {180, 211, 241, 272}));
    EXPECT_EQ(service.Pourcentage(), 100);
}

// The caller's preparation (the main window's clipboard text) runs after the balance check and before the save,
// on the balanced lines; the share it tells moves the progress from 800 towards 900, never back, never to 900.
TEST_F(ConversionServiceTest, PreparationRunsBeforeTheSaveAndMovesThePercentage)
{
    ConversionService service(mBase.Base(), mLog);
    qsizetype lignesVues = 0;
    qint64 lotsPendant = -1;
    QList<qint64> vus;
    // The preparation records the line count, the base's batch count and the progress before and
    // after each share; the share 0.2 told after 1.0 must not bring the progress back.
    service.DefinirPreparation([&](const LignesLot &lignes, const std::function<void(double)> &progression) {
        lignesVues = lignes.size();
        lotsPendant = mBase.NombreLignes(u"lot_traitement"_s);
        vus.append(service.Avancement());
        for (const double part : {0.5, 1.0, 0.2}) {
            progression(part);
            vus.append(service.Avancement());
        }
        EXPECT_EQ(service.EtapeCourante(), u"Contrôle de l'équilibre"_s);
    });
    ASSERT_TRUE(Executer(service, Fichier(u"releve.qif"_s, kQif))) << service.DerniereErreur().toStdString();
    EXPECT_EQ(lignesVues, service.Ecritures().size());
    EXPECT_EQ(lotsPendant, 0);
    // 800 plus the share times 99: 0.5 gives 849, 1.0 gives 899, and 0.2 leaves 899 in place.
    EXPECT_TRUE(AvancementsTenus(vus, {800, 849, 899, 899}));
    EXPECT_EQ(service.Pourcentage(), 100);
    EXPECT_EQ(mBase.NombreLignes(u"lot_traitement"_s), 1);

    // A preparation that runs out of memory refuses the run like any step: nothing is saved.
    service.DefinirPreparation(
        [](const LignesLot &, const std::function<void(double)> &) { throw std::bad_alloc(); });
    EXPECT_FALSE(Executer(service, Fichier(u"releve.qif"_s, kQif)));
    EXPECT_EQ(service.DerniereErreur(),
        u"La mémoire disponible ne suffit pas pour traiter ce relevé. Rien n'a été enregistré."_s);
    EXPECT_EQ(service.EtapeCourante(), u"Interrompu"_s);
    // The refusal comes during the preparation, still at 80%, and the batch saved by the first run
    // is still the only one.
    EXPECT_EQ(service.Pourcentage(), 80);
    EXPECT_EQ(mBase.NombreLignes(u"lot_traitement"_s), 1);
}

// A step that tells its share keeps moving while it tells nothing (a list growing in memory, a worker the machine
// leaves waiting): a thousandth at each quarter second, a few at most ahead of the share told, never back when the
// share told next is behind what was shown, never up to the next step's value.
TEST_F(ConversionServiceTest, AStepThatSaysNothingStillMovesALittle)
{
    using namespace std::chrono_literals;
    ConversionService service(mBase.Base(), mLog);
    QList<qint64> vus;
    service.DefinirPreparation([&](const LignesLot &, const std::function<void(double)> &progression) {
        progression(0.5);
        vus.append(service.Avancement());
        // Sleeping just over one kPasDepassement should let the service add at least one point
        // with no share told.
        std::this_thread::sleep_for(ConversionService::kPasDepassement + 50ms);
        vus.append(service.Avancement());
        // Telling 0.5 again is behind what is shown, so the value must not move.
        progression(0.5);
        vus.append(service.Avancement());
        progression(1.0);
        // After 1.0 and two more steps of silence the value stops at 899, short of the save step's
        // 900.
        std::this_thread::sleep_for(2 * ConversionService::kPasDepassement + 50ms);
        vus.append(service.Avancement());
    });
    ASSERT_TRUE(Executer(service, Fichier(u"releve.qif"_s, kQif))) << service.DerniereErreur().toStdString();
    ASSERT_EQ(vus.size(), 4);
    EXPECT_TRUE(AvancementsTenus({vus[0]}, {849}));
    EXPECT_GT(vus[1], vus[0]);
    EXPECT_LE(vus[1], vus[0] + ConversionService::kPointsSansNouvelles);
    EXPECT_EQ(vus[2], vus[1]);
    EXPECT_EQ(vus[3], 899);

    // PointsSansNouvelles gives one point per full kPasDepassement elapsed, nothing for a negative
    // or shorter time, and never more than kPointsSansNouvelles.
    const std::pair<std::chrono::nanoseconds, qint64> cas[] = {{-1s, 0}, {0ms, 0},
        {ConversionService::kPasDepassement - 1ms, 0}, {ConversionService::kPasDepassement, 1},
        {4 * ConversionService::kPasDepassement, 4}, {1h, ConversionService::kPointsSansNouvelles}};
    for (const auto &[depuis, points] : cas)
        EXPECT_EQ(ConversionService::PointsSansNouvelles(depuis), points) << depuis.count();
}

// A step measured by its time (the ventilation, the production) moves over two thirds of its points during the
// expected time and keeps moving, a point at a time, when it runs longer: on a clock walked by 10 ms, the
// count never goes back, never passes the points, and never stands still a second before they are all made.
TEST(ConversionServiceTemps, PointsMoveThroughAndBeyondTheExpectedTime)
{
    using namespace std::chrono_literals;
    const auto pas = ConversionService::kPasDepassement;
    struct Cas
    {
        std::chrono::nanoseconds ecoule, prevu;
        qint64 points, attendus;
    };
    // With 14 points over 2 s the cases expect 14 − 14/3 = 10 points by the expected time and 5 at
    // its half, then one more for each kPasDepassement beyond, up to 14; with no expected time, 9
    // points give 6 at once plus 1 after one step.
    const Cas cas[] = {
        {0ms, 2s, 14, 0},
        {1s, 2s, 14, 5},
        {2s, 2s, 14, 10},
        {2s + pas - 1ms, 2s, 14, 10},
        {2s + pas, 2s, 14, 11},
        {2s + 4 * pas, 2s, 14, 14},
        {1h, 2s, 14, 14},
        {1h, 2s, 0, 0},
        {1s, 2s, 1, 0},
        {2s, 2s, 1, 1},
        {pas, 0ms, 9, 7},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(ConversionService::PointsParLeTemps(c.ecoule, c.prevu, c.points), c.attendus)
            << c.ecoule.count() << " ns of " << c.prevu.count() << " ns, " << c.points << " points";

    // Walks a clock in 10 ms steps up to 30 s for a short and a long expected time, checking the
    // count never falls, stays within 14, ends at 14 and never holds still a full second before
    // that.
    for (const auto prevu : {std::chrono::nanoseconds(300ms), std::chrono::nanoseconds(5s)}) {
        qint64 precedent = 0;
        std::chrono::nanoseconds depuis {0};
        std::chrono::nanoseconds immobileMax {0};
        for (std::chrono::nanoseconds t {0}; t <= 30s; t += 10ms) {
            const qint64 n = ConversionService::PointsParLeTemps(t, prevu, 14);
            ASSERT_GE(n, precedent);
            ASSERT_LE(n, 14);
            if (n != precedent)
                depuis = t;
            else if (n < 14)
                immobileMax = std::max(immobileMax, t - depuis);
            precedent = n;
        }
        EXPECT_EQ(precedent, 14);
        EXPECT_LT(immobileMax, 1s) << prevu.count();
    }
}

// A file of several accounts: refused until an account is chosen, then only that account's operations are read,
// and the log names it.
TEST_F(ConversionServiceTest, AFileOfSeveralAccountsReadsTheAccountChosen)
{
    // Fixture file holding two accounts, one of them a card; the first run is refused without a
    // choice and saves nothing.
    const QString fichier = TestSupport::CheminFixture(u"banques/ofx_compte_et_carte.ofx"_s);
    ConversionService service(mBase.Base(), mLog);
    EXPECT_FALSE(Executer(service, fichier));
    EXPECT_EQ(service.DerniereErreur(),
        u"Ce fichier contient les relevés de 2 comptes.\nChoisissez le compte à lire."_s);
    EXPECT_EQ(mBase.NombreLignes(u"lot_traitement"_s), 0);

    // The identifier given selects the card account; its three operations total 128,30 in debits,
    // and CompteLu shows only the last four digits of the account.
    service.DefinirCompte(u"CARTE:4970123498764321"_s);
    ASSERT_TRUE(Executer(service, fichier)) << service.DerniereErreur().toStdString();
    ASSERT_TRUE(service.Lot().has_value());
    EXPECT_EQ(service.Lot()->NbOperations, 3);
    EXPECT_EQ(service.Lot()->TotalDebitCts, 12830);
    EXPECT_EQ(service.CompteLu(), u"Carte …4321 : 3 opération(s) du 03/02/2024 au 25/02/2024"_s);
    EXPECT_TRUE(LignesDuJournal().filter(u"Compte lu : Carte …4321 : 3 opération(s)"_s).size() == 1);
}
