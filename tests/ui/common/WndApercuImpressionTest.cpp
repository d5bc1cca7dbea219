#include "ui/common/fenetres/WndApercuImpression.h"

#include "outputs/RapportPdf.h"
#include "platform/OuvreurSysteme.h"
#include "support/ClavierFenetres.h"
#include "support/DialoguesFactices.h"
#include "support/DialoguesModaux.h"
#include "support/DossierTemporaire.h"
#include "support/EnvironnementFenetres.h"
#include "support/PolicesPdf.h"
#include "support/TextePdf.h"
#include "ui/common/apparence/Theme.h"
#include "ui/common/attente/AttenteFenetre.h"
#include "ui/common/attente/TacheFond.h"
#include "ui/common/fenetres/DossierTemporairePrive.h"
#include "ui/common/fenetres/VuePagesPdf.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

std::shared_ptr<RapportPdf> Rapport()
{
    auto rapport = std::make_shared<RapportPdf>(u"État des écritures"_s, u"Lot 2024-001"_s);
    rapport->DefinirColonnes(
        {u"Date"_s, u"Compte"_s, u"Libellé"_s, u"Débit"_s, u"Crédit"_s}, {15, 15, 40, 15, 15});
    for (int i = 0; i < 30; ++i)
        rapport->AjouterLigne({u"05/01/2024"_s, u"512000"_s, u"VIR SEPA CLIENT "_s + QString::number(i),
            u"120,00"_s, u"0,00"_s});
    rapport->AjouterTotal(u"Total débit"_s, u"3600,00"_s);
    return rapport;
}

// The entries of batch `lot`, `lignes` rows of three columns.
std::shared_ptr<RapportPdf> RapportDeLignes(const QString &lot, int lignes)
{
    auto rapport = std::make_shared<RapportPdf>(u"État des écritures"_s, lot);
    rapport->DefinirColonnes({u"Date"_s, u"Compte"_s, u"Libellé"_s}, {20, 20, 60});
    for (int i = 0; i < lignes; ++i)
        rapport->AjouterLigne(
            {u"05/01/2024"_s, u"512000"_s, u"PRLV SEPA FOURNISSEUR "_s + QString::number(i)});
    return rapport;
}

// A report of many pages, long enough to write that the window is seen while its worker runs.
std::shared_ptr<RapportPdf> GrandRapport()
{
    return RapportDeLignes(u"Lot 2024-002"_s, 3000);
}

using TestSupport::TextePdf;

// Turns the event loop until the window's worker has ended and its outcome is shown.
void Attendre(WndApercuImpression &fenetre)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fenetre.TravailEnCours(); }, 60000));
}

// Turns the event loop until the pages in sight are painted from their images.
bool AttendrePages(const VuePagesPdf &vue)
{
    return QTest::qWaitFor([&] { return vue.PagesEnVueRendues(); }, 30000);
}

// Waits until what was handed to TacheFond::Liberer so far has gone (a work left by a closed window included):
// that thread drops what it is given in order, so once a marker given now has gone, all of it has.
void AttendreLesAbandons()
{
    auto marque = std::make_shared<std::atomic<bool>>(false);
    TacheFond::Liberer(std::shared_ptr<int>(new int(0), [marque](int *objet) {
        delete objet;
        marque->store(true);
    }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return marque->load(); }, 30000));
}

// How many pixels of the area are dark enough to be text or rules.
int PixelsEncres(const QImage &image, const QRect &zone)
{
    int encres = 0;
    const QRect dedans = zone.intersected(image.rect());
    for (int y = dedans.top(); y <= dedans.bottom(); ++y)
        for (int x = dedans.left(); x <= dedans.right(); ++x)
            encres += qGray(image.pixel(x, y)) < 128;
    return encres;
}

class WndApercuImpressionTest : public ::testing::Test
{
protected:
    WndApercuImpressionTest()
    {
        DossierTemporairePrive::Remplacer(mTemporaire.Chemin());
        OuvreurSysteme::Remplacer([this](const QUrl &adresse) {
            mOuverts.append(adresse);
            return mOuvertureReussie;
        });
    }
    ~WndApercuImpressionTest() override
    {
        OuvreurSysteme::Remplacer(nullptr);
        DossierTemporairePrive::Remplacer(std::nullopt);
    }

    std::unique_ptr<WndApercuImpression> Ouvrir(
        std::shared_ptr<RapportPdf> rapport, const QString &titre = QString(), const QString &nom = QString())
    {
        auto fenetre = std::make_unique<WndApercuImpression>();
        fenetre->Preparer(std::move(rapport), titre, nom);
        fenetre->show();
        Attendre(*fenetre);
        return fenetre;
    }

    QString CheminApercu() const { return mTemporaire.Fichier(u"quillmare_apercu.pdf"_s); }

    TestSupport::EnvironnementFenetres mEnv;
    TestSupport::DossierTemporaire mTemporaire;
    QList<QUrl> mOuverts;
    bool mOuvertureReussie = true;
};

TEST_F(WndApercuImpressionTest, ShowsTheReportFromATemporaryCopy)
{
    auto fenetre = Ouvrir(Rapport(), u"État des écritures — lot 2024-001"_s, u"lot.pdf"_s);
    EXPECT_EQ(fenetre->windowTitle(), u"État des écritures — lot 2024-001"_s);
    EXPECT_EQ(fenetre->Temporaire(), CheminApercu());
    EXPECT_TRUE(fenetre->VuePdf()->isVisible());
    EXPECT_FALSE(fenetre->MessageVue()->isVisible());
    EXPECT_EQ(fenetre->VuePdf()->EtatDocument(), VuePagesPdf::Etat::Affiche);
    EXPECT_GE(fenetre->VuePdf()->NombrePages(), 1);
    EXPECT_EQ(fenetre->palette().color(QPalette::Window), Theme::CouleurFond());
    for (const char *nom : {"VuePdf", "BoutonEnregistrer", "BoutonOuvrir", "BoutonFermer"})
        EXPECT_NE(fenetre->findChild<QWidget *>(QString::fromLatin1(nom)), nullptr) << nom;
}

TEST_F(WndApercuImpressionTest, EveryWayOfClosingDeletesTheTemporaryCopy)
{
    const std::pair<const char *, std::function<void(WndApercuImpression &)>> facons[] = {
        {"Fermer", [](WndApercuImpression &f) { f.BoutonFermer()->click(); }},
        {"Échap", [](WndApercuImpression &f) { QTest::keyClick(&f, Qt::Key_Escape); }},
        {"Entrée", [](WndApercuImpression &f) { QTest::keyClick(&f, Qt::Key_Return); }},
        {"case de fermeture", [](WndApercuImpression &f) { f.close(); }},
    };
    for (const auto &[nom, fermer] : facons) {
        auto fenetre = Ouvrir(Rapport());
        ASSERT_TRUE(QFileInfo::exists(CheminApercu())) << nom;
        fermer(*fenetre);
        EXPECT_FALSE(fenetre->isVisible()) << nom;
        EXPECT_FALSE(QFileInfo::exists(CheminApercu())) << nom;
    }
    // Each copy's name is freed at the close and the file removed on the freeing thread: none is left behind.
    AttendreLesAbandons();
    EXPECT_EQ(QDir(mTemporaire.Chemin()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(WndApercuImpressionTest, AClosedWindowLeavesTheNextPreviewsCopyAlone)
{
    auto premiere = Ouvrir(Rapport());
    premiere->close();
    auto seconde = Ouvrir(Rapport());
    premiere.reset();
    EXPECT_TRUE(QFileInfo::exists(CheminApercu()));
    // A window destroyed without being closed deletes its copy all the same.
    seconde.reset();
    EXPECT_FALSE(QFileInfo::exists(CheminApercu()));
}

TEST_F(WndApercuImpressionTest, NullReportShowsAMessageAndButtonsStayHarmless)
{
    QFile autre(CheminApercu());
    ASSERT_TRUE(autre.open(QIODevice::WriteOnly));
    autre.close();
    auto fenetre = Ouvrir(nullptr);
    EXPECT_EQ(fenetre->windowTitle(), u"Aperçu avant impression"_s);
    EXPECT_TRUE(fenetre->MessageVue()->isVisible());
    EXPECT_FALSE(fenetre->VuePdf()->isVisible());
    EXPECT_EQ(fenetre->MessageVue()->text(), u"Aucun document à afficher."_s);
    EXPECT_EQ(fenetre->MessageVue()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(fenetre->BoutonEnregistrer()->isEnabled());

    fenetre->BoutonEnregistrer()->click();
    EXPECT_TRUE(mEnv.Dialogues().Affichages().isEmpty());
    fenetre->BoutonOuvrir()->click();
    EXPECT_EQ(mEnv.Dialogues().Messages(),
        QStringList {u"Le document n'est pas disponible. Utilisez « Enregistrer en PDF »."_s});
    fenetre->close();
    // Not this window's file: closing deletes nothing.
    EXPECT_TRUE(QFileInfo::exists(CheminApercu()));
}

TEST_F(WndApercuImpressionTest, AStaleCopyIsReplaced)
{
    mTemporaire.Ecrire(u"quillmare_apercu.pdf"_s, "reste d'un aperçu précédent");
    auto fenetre = Ouvrir(Rapport());
    QFile fichier(CheminApercu());
    ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
    EXPECT_TRUE(fichier.read(5) == "%PDF-");
    EXPECT_TRUE(fenetre->VuePdf()->isVisible());
}

TEST_F(WndApercuImpressionTest, ACopyThatCannotBeReplacedGivesTheReportsReason)
{
    // A folder in the file's place can be neither deleted (it is not empty) nor written over.
    ASSERT_TRUE(QDir(mTemporaire.Chemin()).mkpath(u"quillmare_apercu.pdf/occupé"_s));
    auto rapport = Rapport();
    auto fenetre = Ouvrir(rapport);
    EXPECT_TRUE(fenetre->Temporaire().isEmpty());
    EXPECT_FALSE(fenetre->VuePdf()->isVisible());
    EXPECT_FALSE(rapport->DerniereErreur().isEmpty());
    EXPECT_EQ(fenetre->MessageVue()->text(),
        u"Le document n'a pas pu être préparé.\n"_s + rapport->DerniereErreur());
    fenetre->BoutonOuvrir()->click();
    EXPECT_EQ(mEnv.Dialogues().Messages().value(0),
        u"Le document n'est pas disponible. Utilisez « Enregistrer en PDF »."_s);
    fenetre->close();
    EXPECT_TRUE(QFileInfo(CheminApercu()).isDir());
}

TEST_F(WndApercuImpressionTest, NoTemporaryFolder)
{
    DossierTemporairePrive::Remplacer(QString());
    auto fenetre = Ouvrir(Rapport());
    EXPECT_EQ(fenetre->MessageVue()->text(),
        u"Impossible de préparer l'aperçu : le répertoire temporaire n'est pas accessible (aucun répertoire "
        u"temporaire n'est disponible)."_s);
    EXPECT_TRUE(fenetre->Temporaire().isEmpty());

    // A file where the folder should be: the message names it and says why.
    const QString occupe = mTemporaire.Ecrire(u"occupé"_s, "x");
    DossierTemporairePrive::Remplacer(occupe);
    auto autre = Ouvrir(Rapport());
    EXPECT_EQ(autre->MessageVue()->text(),
        u"Impossible de préparer l'aperçu : le répertoire temporaire n'est pas accessible ("_s + occupe
            + u" : un fichier ou un lien occupe sa place)."_s);
}

TEST_F(WndApercuImpressionTest, SavingTwiceWritesTwiceAndCancelDoesNothing)
{
    TestSupport::DossierTemporaire destination;
    const QString premier = destination.Fichier(u"lot.pdf"_s);
    const QString second = destination.Fichier(u"copie.pdf"_s);
    auto fenetre = Ouvrir(Rapport(), QString(), u"lot.pdf"_s);
    mEnv.Dialogues().RepondreFichier(premier);
    mEnv.Dialogues().RepondreFichier(second);
    mEnv.Dialogues().RepondreFichier(QString());
    for (int i = 0; i < 3; ++i) {
        fenetre->BoutonEnregistrer()->click();
        Attendre(*fenetre);
    }

    EXPECT_TRUE(QFileInfo(premier).size() > 0);
    EXPECT_TRUE(QFileInfo(second).size() > 0);
    EXPECT_TRUE(TestSupport::ToutEnLiberationSans(second))
        << TestSupport::PolicesPdf(second).join(u' ').toStdString();
    EXPECT_EQ(mEnv.Dialogues().Messages(),
        (QStringList {u"Le document a été enregistré.\n\n"_s + premier,
            u"Le document a été enregistré.\n\n"_s + second}));
    const auto affichages = mEnv.Dialogues().Affichages();
    EXPECT_EQ(affichages.first().Titre, u"Enregistrer le document"_s);
    EXPECT_EQ(affichages.first().NomPropose, u"lot.pdf"_s);
    EXPECT_EQ(mEnv.LignesJournal().filter(u"État enregistré : "_s).size(), 2);
    EXPECT_TRUE(mEnv.LignesJournal().filter(u"État enregistré : copie.pdf"_s).size() == 1);
}

TEST_F(WndApercuImpressionTest, FailedSaveShowsTheReasonAndLogsNothing)
{
    auto rapport = Rapport();
    auto fenetre = Ouvrir(rapport);
    mEnv.Dialogues().RepondreFichier(mTemporaire.Fichier(u"absent/lot.pdf"_s));
    fenetre->BoutonEnregistrer()->click();
    Attendre(*fenetre);
    EXPECT_EQ(mEnv.Dialogues().Affichages().first().NomPropose, u"quillmare.pdf"_s);
    EXPECT_EQ(mEnv.Dialogues().Messages(),
        QStringList {u"L'enregistrement a échoué.\n\n"_s + rapport->DerniereErreur()});
    EXPECT_TRUE(mEnv.LignesJournal().filter(u"État enregistré"_s).isEmpty());
}

TEST_F(WndApercuImpressionTest, OpensTheTemporaryCopyInTheDesktopViewer)
{
    auto fenetre = Ouvrir(Rapport());
    fenetre->BoutonOuvrir()->click();
    EXPECT_EQ(mOuverts, QList<QUrl> {QUrl::fromLocalFile(CheminApercu())});
    EXPECT_TRUE(mEnv.Dialogues().Messages().isEmpty());

    mOuvertureReussie = false;
    fenetre->BoutonOuvrir()->click();
    EXPECT_EQ(mEnv.Dialogues().Messages(),
        QStringList {u"Le document n'a pas pu être ouvert.\n\n"_s + CheminApercu()});

    QFile::remove(CheminApercu());
    fenetre->BoutonOuvrir()->click();
    EXPECT_EQ(mEnv.Dialogues().Messages().value(1),
        u"Le document n'est pas disponible. Utilisez « Enregistrer en PDF »."_s);
    // Saving still works: it writes the report, not the temporary copy.
    TestSupport::DossierTemporaire destination;
    mEnv.Dialogues().RepondreFichier(destination.Fichier(u"lot.pdf"_s));
    fenetre->BoutonEnregistrer()->click();
    Attendre(*fenetre);
    EXPECT_TRUE(QFileInfo::exists(destination.Fichier(u"lot.pdf"_s)));
}

// The temporary copy and a saved copy are written on the worker: meanwhile the window shows the wait cursor and
// the two buttons that need the written file are disabled; both files read as the report written directly.
TEST_F(WndApercuImpressionTest, WritesOnItsWorkerTheSameDocument)
{
    TestSupport::DossierTemporaire destination;
    const QString direct = destination.Fichier(u"direct.pdf"_s);
    const QString copie = destination.Fichier(u"copie.pdf"_s);
    auto rapport = GrandRapport();
    auto fenetre = std::make_unique<WndApercuImpression>();
    fenetre->Preparer(rapport, QString(), QString());
    fenetre->show();
    // The outcome is applied by the event loop, which has not turned yet.
    ASSERT_TRUE(fenetre->TravailEnCours());
    EXPECT_FALSE(fenetre->BoutonEnregistrer()->isEnabled());
    EXPECT_FALSE(fenetre->BoutonOuvrir()->isEnabled());
    EXPECT_TRUE(fenetre->BoutonFermer()->isEnabled());
    EXPECT_EQ(fenetre->cursor().shape(), Qt::WaitCursor);
    Attendre(*fenetre);
    EXPECT_TRUE(fenetre->BoutonEnregistrer()->isEnabled());
    EXPECT_TRUE(fenetre->BoutonOuvrir()->isEnabled());
    EXPECT_NE(fenetre->cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(fenetre->VuePdf()->EtatDocument(), VuePagesPdf::Etat::Affiche);

    mEnv.Dialogues().RepondreFichier(copie);
    fenetre->BoutonEnregistrer()->click();
    EXPECT_TRUE(fenetre->TravailEnCours());
    EXPECT_FALSE(fenetre->BoutonEnregistrer()->isEnabled());
    Attendre(*fenetre);
    EXPECT_EQ(mEnv.Dialogues().Messages(), QStringList {u"Le document a été enregistré.\n\n"_s + copie});

    ASSERT_TRUE(rapport->Enregistrer(direct));
    const QString attendu = TextePdf(direct);
    ASSERT_TRUE(attendu.contains(u"PRLV SEPA FOURNISSEUR 2999"_s));
    EXPECT_EQ(TextePdf(copie), attendu);
    EXPECT_EQ(TextePdf(fenetre->Temporaire()), attendu);
}

// Closing while the preview's own copy is written leaves its work, stopped, to end on its own (the window goes at
// once), and nothing of that copy stays.
TEST_F(WndApercuImpressionTest, ClosingDuringTheWorkKeepsOnlyFinishedFiles)
{
    auto fenetre = std::make_unique<WndApercuImpression>();
    fenetre->Preparer(GrandRapport(), QString(), QString());
    fenetre->show();
    ASSERT_TRUE(fenetre->TravailEnCours());
    fenetre->close();
    EXPECT_FALSE(fenetre->TravailEnCours());
    fenetre.reset();
    AttendreLesAbandons();
    EXPECT_FALSE(QFileInfo::exists(CheminApercu()));
    EXPECT_TRUE(QDir(mTemporaire.Chemin()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A report long enough to save that a close right after the press meets the save under way: 10,000 rows, about
// 250 pages.
std::shared_ptr<RapportPdf> RapportLongAEnregistrer()
{
    return RapportDeLignes(u"Lot 2024-003"_s, 10000);
}

// Closing during a save the user started never waits for it: the save goes on on its own thread and ends
// complete, its log line written, and its outcome is said once, over the window beneath, whether the close came
// while the file was written or once it was written but before the window heard of it. A save that fails says
// its reason there the same way.
TEST_F(WndApercuImpressionTest, ClosingDuringASaveLeavesItToEndAndSaysItOnceBeneath)
{
    const std::shared_ptr<RapportPdf> rapport = RapportLongAEnregistrer();
    TestSupport::DossierTemporaire destination;
    const QString reference = destination.Fichier(u"reference.pdf"_s);
    ASSERT_TRUE(rapport->Enregistrer(reference));
    const QString attendu = TextePdf(reference);
    ASSERT_TRUE(attendu.contains(u"PRLV SEPA FOURNISSEUR 9999"_s));
    QFile::remove(reference);

    QWidget dessous;
    dessous.show();
    enum class Moment { PendantLEcriture, EcritureFinieSansQueLaFenetreLeSache, EchecPendantLEcriture };
    for (const Moment moment : {Moment::PendantLEcriture, Moment::EcritureFinieSansQueLaFenetreLeSache,
             Moment::EchecPendantLEcriture}) {
        SCOPED_TRACE(static_cast<int>(moment));
        const bool echec = moment == Moment::EchecPendantLEcriture;
        const QString copie
            = echec ? destination.Fichier(u"absent/copie.pdf"_s) : destination.Fichier(u"copie.pdf"_s);
        QFile::remove(destination.Fichier(u"copie.pdf"_s));
        mEnv.Dialogues().Effacer();
        const qsizetype lignesAvant = mEnv.LignesJournal().filter(u"État enregistré : copie.pdf"_s).size();

        auto fenetre = std::make_unique<WndApercuImpression>(&dessous);
        fenetre->Preparer(rapport, QString(), QString());
        fenetre->show();
        Attendre(*fenetre);
        mEnv.Dialogues().RepondreFichier(copie);
        fenetre->BoutonEnregistrer()->click();
        ASSERT_TRUE(fenetre->TravailEnCours());
        if (moment == Moment::EcritureFinieSansQueLaFenetreLeSache) {
            // The save's worker ends while the window's thread does not turn its loop.
            QElapsedTimer attente;
            attente.start();
            while (mEnv.LignesJournal().filter(u"État enregistré : copie.pdf"_s).size() == lignesAvant
                && attente.elapsed() < 60000)
                QThread::msleep(10);
            QThread::msleep(50);
        }
        fenetre->BoutonFermer()->click();
        EXPECT_FALSE(fenetre->isVisible());
        EXPECT_FALSE(fenetre->TravailEnCours());
        // The close did not wait: the save was still writing (its file is put in place at its very end).
        if (moment == Moment::PendantLEcriture) {
            EXPECT_FALSE(QFileInfo::exists(copie));
        }
        EXPECT_TRUE(mEnv.Dialogues().Messages().isEmpty());
        fenetre.reset();

        ASSERT_TRUE(QTest::qWaitFor([&] { return !mEnv.Dialogues().Messages().isEmpty(); }, 120000));
        AttendreLesAbandons();
        QTest::qWait(50);
        if (echec) {
            ASSERT_EQ(mEnv.Dialogues().Messages().size(), 1);
            EXPECT_TRUE(
                mEnv.Dialogues().Messages().constFirst().startsWith(u"L'enregistrement a échoué.\n\n"_s))
                << mEnv.Dialogues().Messages().constFirst().toStdString();
            EXPECT_EQ(mEnv.LignesJournal().filter(u"État enregistré : copie.pdf"_s).size(), lignesAvant);
        } else {
            EXPECT_EQ(
                mEnv.Dialogues().Messages(), QStringList {u"Le document a été enregistré.\n\n"_s + copie});
            EXPECT_EQ(TextePdf(copie), attendu);
            EXPECT_EQ(mEnv.LignesJournal().filter(u"État enregistré : copie.pdf"_s).size(), lignesAvant + 1);
        }
        ASSERT_EQ(mEnv.Dialogues().ParentsMessages().size(), 1);
        EXPECT_EQ(mEnv.Dialogues().ParentsMessages().constFirst(), &dessous);
        // Only the saved copy is left in the folder, and no temporary copy of the preview.
        EXPECT_EQ(QDir(destination.Chemin()).entryList(QDir::Files | QDir::Hidden),
            echec ? QStringList() : QStringList {u"copie.pdf"_s});
        EXPECT_FALSE(QFileInfo::exists(CheminApercu()));
    }
}

// After a save, however it ended, the focus is back on "Enregistrer en PDF": Return saves again and never closes
// the preview, even though the button was disabled while the file was written and the save-file dialog and the
// message box each took the keyboard away from the window.
TEST_F(WndApercuImpressionTest, AfterASaveTheFocusIsBackOnTheButtonThatStartedIt)
{
    auto dialogues = std::make_shared<TestSupport::DialoguesModaux>();
    Dialogues::Installer(dialogues);
    TestSupport::DossierTemporaire destination;
    struct Cas
    {
        const char *nom;
        QString fichier;
        QString message;
    };
    const Cas cas[] = {
        {"enregistré", destination.Fichier(u"lot.pdf"_s),
            u"Le document a été enregistré.\n\n"_s + destination.Fichier(u"lot.pdf"_s)},
        {"échec", destination.Fichier(u"absent/lot.pdf"_s), u"L'enregistrement a échoué."_s},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        dialogues->Effacer();
        auto fenetre = Ouvrir(GrandRapport());
        dialogues->RepondreFichier(c.fichier);
        ASSERT_TRUE(TestSupport::DonnerFocus(fenetre->BoutonEnregistrer()));
        TestSupport::Taper(TestSupport::Retour);
        ASSERT_TRUE(fenetre->TravailEnCours());
        Attendre(*fenetre);
        ASSERT_EQ(dialogues->Messages().size(), 1);
        EXPECT_TRUE(dialogues->Messages().first().startsWith(c.message))
            << dialogues->Messages().first().toStdString();
        // The desktop activates the preview again once the message box has gone.
        QApplication::setActiveWindow(fenetre.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(fenetre.get()));
        EXPECT_EQ(QApplication::focusWidget(), fenetre->BoutonEnregistrer());

        dialogues->RepondreFichier(QString());
        TestSupport::Taper(TestSupport::Retour);
        EXPECT_TRUE(fenetre->isVisible());
        EXPECT_EQ(dialogues->Affichages().size(), 3); // save-file, message, save-file again
        EXPECT_TRUE(dialogues->ReponsesEpuisees());
        fenetre->close();
    }
}

// The pages are rendered off the window's thread and painted as they come, each as wide as the view; the view
// keeps only the images of the pages in sight and of their neighbours, wherever it is scrolled to, and renders
// them again at a new width with the same page at the top.
TEST_F(WndApercuImpressionTest, PaintsThePagesInSightAndKeepsOnlyTheirImages)
{
    auto fenetre = Ouvrir(GrandRapport());
    VuePagesPdf *vue = fenetre->VuePdf();
    QScrollBar *barre = vue->verticalScrollBar();
    ASSERT_GT(vue->NombrePages(), 50);
    // pdftotext ends every page with a form feed.
    EXPECT_EQ(vue->NombrePages(), TextePdf(fenetre->Temporaire()).count(u'\f'));
    ASSERT_TRUE(AttendrePages(*vue));
    EXPECT_EQ(vue->PagesEnVue().first, 0);
    EXPECT_EQ(vue->PlacePage(0).width(), vue->viewport()->width() - 12);
    EXPECT_GT(PixelsEncres(vue->viewport()->grab().toImage(), vue->PlacePage(0)), 500);
    const auto gardeesAuPlus = [&] { return vue->PagesEnVue().second - vue->PagesEnVue().first + 3; };
    EXPECT_LE(vue->ImagesGardees(), gardeesAuPlus());

    vue->setFocus();
    QTest::keyClick(vue, Qt::Key_PageDown);
    EXPECT_EQ(barre->value(), barre->pageStep());
    barre->setValue(barre->maximum());
    ASSERT_TRUE(AttendrePages(*vue));
    const int derniere = vue->NombrePages() - 1;
    EXPECT_EQ(vue->PagesEnVue().second, derniere);
    EXPECT_LE(vue->ImagesGardees(), gardeesAuPlus());
    EXPECT_GT(PixelsEncres(
                  vue->viewport()->grab().toImage(), vue->PlacePage(derniere).translated(0, -barre->value())),
        100);

    barre->setValue(vue->PlacePage(30).top());
    const int largeur = vue->viewport()->width();
    fenetre->resize(fenetre->width() + 300, fenetre->height());
    ASSERT_TRUE(QTest::qWaitFor([&] { return vue->viewport()->width() == largeur + 300; }, 5000));
    ASSERT_TRUE(AttendrePages(*vue));
    EXPECT_EQ(vue->PagesEnVue().first, 30);
    EXPECT_EQ(barre->value(), vue->PlacePage(30).top());
    EXPECT_EQ(vue->PlacePage(30).width(), largeur + 300 - 12);
}

// Closed at any moment, while its copy is written or put in place, while the document is loaded or while its
// pages are rendered, the window is closed at once, shows nothing more, and nothing of its copy stays.
TEST_F(WndApercuImpressionTest, ClosingAtAnyMomentLeavesNothingBehind)
{
    const auto rapport = GrandRapport();
    const auto fermerApres = [&](const std::function<void(WndApercuImpression &)> &attendre) {
        auto fenetre = std::make_unique<WndApercuImpression>();
        fenetre->Preparer(rapport, QString(), QString());
        fenetre->show();
        attendre(*fenetre);
        fenetre->close();
        EXPECT_FALSE(fenetre->isVisible());
        EXPECT_FALSE(fenetre->TravailEnCours());
        EXPECT_EQ(fenetre->VuePdf()->EtatDocument(), VuePagesPdf::Etat::Vide);
        EXPECT_EQ(fenetre->VuePdf()->ImagesGardees(), 0);
        QTest::qWait(20);
        EXPECT_EQ(fenetre->VuePdf()->ImagesGardees(), 0);
        fenetre.reset();
        AttendreLesAbandons();
        EXPECT_TRUE(QDir(mTemporaire.Chemin()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    };
    for (int delai : {0, 2, 5, 10, 20, 40, 60, 80, 120, 160, 240, 320}) {
        SCOPED_TRACE(delai);
        fermerApres([delai](WndApercuImpression &) { QTest::qWait(delai); });
    }
    SCOPED_TRACE("rendu");
    fermerApres([](WndApercuImpression &f) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !f.TravailEnCours(); }, 30000));
        ASSERT_EQ(f.VuePdf()->EtatDocument(), VuePagesPdf::Etat::Affiche);
    });
}

// Each document lives wholly on its view's thread. While that thread renders the pages of one preview after another
// (the document of a closed preview freed as the next one's loads), the window's thread asks their sizes and
// places, saves the report and closes the window, at different moments: every save is whole, each preview shows
// its own pages, and nothing stays behind.
TEST_F(WndApercuImpressionTest, DocumentsRenderWhileTheWindowAsksSavesAndCloses)
{
    TestSupport::DossierTemporaire destination;
    const auto rapport = GrandRapport();
    const QString direct = destination.Fichier(u"direct.pdf"_s);
    ASSERT_TRUE(rapport->Enregistrer(direct));
    const QString attendu = TextePdf(direct);
    QStringList copies;
    for (int delai : {0, 3, 15, 60}) {
        SCOPED_TRACE(delai);
        auto fenetre = Ouvrir(rapport);
        VuePagesPdf *vue = fenetre->VuePdf();
        ASSERT_EQ(vue->EtatDocument(), VuePagesPdf::Etat::Affiche);
        QScrollBar *barre = vue->verticalScrollBar();
        copies.append(destination.Fichier(u"copie-"_s % QString::number(delai) % u".pdf"_s));
        mEnv.Dialogues().RepondreFichier(copies.last());
        fenetre->BoutonEnregistrer()->click();
        ASSERT_TRUE(fenetre->TravailEnCours());
        for (int pas = 0; pas <= 6; ++pas) {
            barre->setValue(barre->maximum() / 6 * pas);
            const auto [premiere, derniere] = vue->PagesEnVue();
            EXPECT_LE(premiere, derniere);
            EXPECT_EQ(vue->PlacePage(premiere).width(), vue->PlacePage(derniere).width());
            QTest::qWait(delai / 3);
        }
        Attendre(*fenetre);
        EXPECT_EQ(mEnv.Dialogues().Messages().last(), u"Le document a été enregistré.\n\n"_s + copies.last());
        barre->setValue(barre->maximum() / 3);
        QTest::qWait(delai);
        fenetre->close();
        EXPECT_EQ(vue->EtatDocument(), VuePagesPdf::Etat::Vide);
        EXPECT_EQ(vue->ImagesGardees(), 0);
    }
    AttendreLesAbandons();
    EXPECT_TRUE(QDir(mTemporaire.Chemin()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    for (const QString &copie : std::as_const(copies))
        EXPECT_EQ(TextePdf(copie), attendu) << copie.toStdString();
}

// A file that is not a PDF is said unreadable and shows no page; without a file the view stays empty.
TEST_F(WndApercuImpressionTest, AViewGivenNoPdfShowsNothing)
{
    const QString texte = mTemporaire.Fichier(u"texte.pdf"_s);
    QFile fichier(texte);
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    fichier.write("Ceci n'est pas un document PDF.\n");
    fichier.close();
    VuePagesPdf vue;
    vue.resize(400, 300);
    vue.show();
    QList<bool> charges;
    QObject::connect(&vue, &VuePagesPdf::Charge, [&](bool reussi) { charges.append(reussi); });
    vue.Afficher(::open(QFile::encodeName(texte).constData(), O_RDONLY | O_CLOEXEC));
    EXPECT_EQ(vue.EtatDocument(), VuePagesPdf::Etat::Chargement);
    ASSERT_TRUE(QTest::qWaitFor([&] { return vue.EtatDocument() != VuePagesPdf::Etat::Chargement; }, 10000));
    EXPECT_EQ(vue.EtatDocument(), VuePagesPdf::Etat::Illisible);
    EXPECT_EQ(charges, QList<bool> {false});
    EXPECT_EQ(vue.NombrePages(), 0);
    vue.Afficher(-1);
    EXPECT_EQ(vue.EtatDocument(), VuePagesPdf::Etat::Vide);
    QTest::qWait(20);
    EXPECT_EQ(charges.size(), 1);
}

TEST_F(WndApercuImpressionTest, Captures)
{
    for (bool sombre : {false, true}) {
        TestSupport::EnvironnementFenetres::ModeSombre(sombre);
        const QString mode = sombre ? u"sombre"_s : u"clair"_s;
        auto document = Ouvrir(Rapport(), u"État des écritures — lot 2024-001"_s);
        EXPECT_TRUE(AttendrePages(*document->VuePdf()));
        TestSupport::Capturer(document.get(), u"apercu-document-"_s + mode);
        auto message = Ouvrir(nullptr);
        // The window while it writes its copy.
        auto attente = std::make_unique<WndApercuImpression>();
        attente->Preparer(GrandRapport(), u"État des écritures — lot 2024-002"_s, QString());
        attente->show();
        TestSupport::Capturer(attente.get(), u"apercu-ecriture-"_s + mode);
        attente.reset();
        TestSupport::Capturer(message.get(), u"apercu-message-"_s + mode);
        message->resize(560, 420);
        TestSupport::Capturer(message.get(), u"apercu-message-minimum-"_s + mode);

        TestSupport::DossierTemporaire occupe;
        QDir(occupe.Chemin()).mkpath(u"quillmare_apercu.pdf/occupé"_s);
        DossierTemporairePrive::Remplacer(occupe.Chemin());
        auto echec = Ouvrir(Rapport());
        echec->resize(700, 420);
        TestSupport::Capturer(echec.get(), u"apercu-echec-"_s + mode);
        DossierTemporairePrive::Remplacer(mTemporaire.Chemin());
    }
}

} // namespace

// What a window hands to TacheFond::Liberer is dropped on another thread, in the order given, at the window's
// priority: lowered, it got no processor beside a loaded machine's busy work and held a big run's memory for seconds.
TEST(TacheFond, LibererLaisseLObjetSurUnAutreFil)
{
    struct Note
    {
        std::mutex Verrou;
        QList<int> Ordre;
        bool SurLeFilDeLaFenetre = false;
        int Priorite = 0;
    };
    struct Objet
    {
        Objet(std::shared_ptr<Note> notes, int numero)
            : Notes(std::move(notes))
            , Numero(numero)
            , Fenetre(std::this_thread::get_id())
        {
        }
        std::shared_ptr<Note> Notes;
        int Numero = 0;
        std::thread::id Fenetre;
        ~Objet()
        {
            std::lock_guard verrou(Notes->Verrou);
            Notes->Ordre.append(Numero);
            Notes->SurLeFilDeLaFenetre = Notes->SurLeFilDeLaFenetre || std::this_thread::get_id() == Fenetre;
            Notes->Priorite = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        }
    };
    auto notes = std::make_shared<Note>();
    for (int i = 1; i <= 3; ++i)
        TacheFond::Liberer(std::make_shared<Objet>(notes, i));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::lock_guard verrou(notes->Verrou);
            return notes->Ordre.size() == 3;
        },
        10000));
    std::lock_guard verrou(notes->Verrou);
    EXPECT_EQ(notes->Ordre, (QList<int> {1, 2, 3}));
    EXPECT_FALSE(notes->SurLeFilDeLaFenetre);
    EXPECT_EQ(notes->Priorite, getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())));
    TacheFond::Liberer(nullptr); // nothing to drop: nothing happens
}

// A left work goes on without its TacheFond, which neither waits for it nor hears of its end; the work sees its
// stop raised, and the TacheFond runs the next work as usual.
TEST(TacheFond, DelaisserNAttendPasLeTravail)
{
    QWidget fenetre;
    auto tache = std::make_unique<TacheFond>(&fenetre);
    auto lache = std::make_shared<std::atomic<bool>>(false);
    auto fini = std::make_shared<std::atomic<bool>>(false);
    auto arretVu = std::make_shared<std::atomic<bool>>(false);
    bool premiereFin = false;
    const std::atomic<bool> *arret = &tache->Arret();
    ASSERT_TRUE(tache->Lancer(
        [lache, fini, arretVu, arret] {
            const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!lache->load() && std::chrono::steady_clock::now() < limite)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            arretVu->store(arret->load());
            fini->store(true);
        },
        [&](std::exception_ptr) { premiereFin = true; }));
    tache->Delaisser();
    EXPECT_FALSE(tache->EnCours());
    EXPECT_FALSE(fini->load()); // back while the work was still held

    bool secondeFin = false;
    ASSERT_TRUE(tache->Lancer([] {}, [&](std::exception_ptr) { secondeFin = true; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return secondeFin; }, 10000));
    tache.reset();
    lache->store(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fini->load(); }, 20000));
    QTest::qWait(20);
    EXPECT_TRUE(arretVu->load());
    EXPECT_FALSE(premiereFin);
}

// Holds its thread's exit until it is let go (or 30 s have passed): a thread's exit that waits for a processor on a
// busy machine, made long on purpose.
struct SortieLente
{
    std::shared_ptr<std::atomic<bool>> Lache;
    ~SortieLente()
    {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Lache && !Lache->load() && std::chrono::steady_clock::now() < limite)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

// The end of a work runs once the work has returned, without waiting for its thread to exit; so does the return
// of AttendreSurFil. The thread is joined elsewhere, and a next work starts at once.
TEST(TacheFond, LaFinNAttendPasLaSortieDuFil)
{
    QWidget fenetre;
    fenetre.show();
    auto lache = std::make_shared<std::atomic<bool>>(false);
    const auto sortieLente = [lache] {
        thread_local SortieLente sortie;
        sortie.Lache = lache;
    };
    TacheFond tache(&fenetre);
    bool fin = false;
    QElapsedTimer attente;
    attente.start();
    ASSERT_TRUE(tache.Lancer(sortieLente, [&](std::exception_ptr) { fin = true; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return fin; }, 10000));
    bool seconde = false;
    ASSERT_TRUE(tache.Lancer([] {}, [&](std::exception_ptr) { seconde = true; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return seconde; }, 10000));
    AttenteFenetre::AttendreSurFil(&fenetre, sortieLente);
    // Each wait for an exit would have lasted the whole 30 s.
    EXPECT_LT(attente.elapsed(), 20000);
    lache->store(true);
    AttendreLesAbandons();
}
