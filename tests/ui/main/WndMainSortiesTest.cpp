// The outputs of a run (clipboard, XLSX export, preview report, Coala help) and the menu bar of the main window.
#include "FenetrePrincipaleTest.h"
#include "outputs/ApercuEcritures.h"
#include "outputs/ExportEcritures.h"
#include "outputs/ExportFichiers.h"
#include "outputs/RapportPdf.h"
#include "platform/DossierExecutable.h"
#include "platform/OuvreurSysteme.h"
#include "platform/VersionApplication.h"
#include "storage/Environnement.h"
#include "storage/ParametreRepository.h"
#include "support/DossierTemporaire.h"
#include "ui/common/fenetres/MiseAJour.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <chrono>
#include <thread>

using namespace Qt::Literals::StringLiterals;

// Fixture for the run's outputs: SetUp reroutes every open request of the window into mOuvertures,
// and Reussir leaves the window on page 2 after a finished run, with mEcritures holding the lines
// that run produced.
class WndMainSortiesTest : public FenetrePrincipaleTest
{
protected:
    void SetUp() override
    {
        FenetrePrincipaleTest::SetUp();
        // Each URL handed to the opener is recorded as its local path, and the opener answers with
        // mOuvertureReussie, so a test can set it to false before acting to drive the failure
        // branch.
        OuvreurSysteme::Remplacer([this](const QUrl &adresse) {
            mOuvertures << adresse.toLocalFile();
            return mOuvertureReussie;
        });
    }

    // A successful run of the fake service with `n` pairs of lines, then its page 2.
    void Reussir(int n = 2)
    {
        auto pilote = InstallerServiceFactice();
        // The export and preview tests scale `n` up (2000, 500) so the worker has real work, and
        // Reussir(0) gives a batch without lines.
        pilote->Ecritures = LignesEquilibrees(n, 2500);
        LotTraitement lot;
        // This reference ends up in the export file name, the report title and the log lines that
        // the tests below compare literally.
        lot.Reference = u"20240131-0007"_s;
        pilote->Lot = lot;
        // Choisir(1, 1, …) picks by index, so the tests rely on this client file and journal
        // sitting at index 1 of their menus.
        const Dossier d = AjouterDossier(u"SARL Martin"_s);
        AjouterJournal(d.Id, u"Banque Populaire"_s, u"BP"_s);
        Ouvrir();
        Choisir(1, 1, Releve(u"qif_simple.qif"_s));
        AllerAuxOptions();
        // The run must be started before Avancer lets the fake service go on;
        // AttendreFinTraitement then blocks until page 2 shows its result.
        C<QPushButton>(u"BoutonSuivant"_s)->click();
        pilote->Avancer();
        ASSERT_TRUE(AttendreFinTraitement());
        // Copied only after the run ends, so the clipboard and Coala help tests compare against
        // exactly what the service produced.
        mEcritures = pilote->Ecritures;
    }
    QString DerniereLigneJournal()
    {
        // Column 1 of the log holds the text and column 0 the symbol; on an empty log value(-1)
        // yields an empty string rather than failing.
        return Lignes(u"JournalTraitement"_s, 1).value(Lignes(u"JournalTraitement"_s, 1).size() - 1);
    }
    QString DernierSymbole()
    {
        return Lignes(u"JournalTraitement"_s, 0).value(Lignes(u"JournalTraitement"_s, 0).size() - 1);
    }
    void DefinirRepertoireExport(const QString &dossier)
    {
        // Loads the stored parameters, changes only the export folder and saves them back; every
        // caller runs it before Reussir, so the setting is stored before the window opens.
        ParametreRepository depot(Environnement::Base);
        std::optional<Parametre> parametre = depot.Charger();
        ASSERT_TRUE(parametre.has_value());
        parametre->RepertoireExport = dossier;
        ASSERT_TRUE(depot.Enregistrer(&*parametre)) << depot.DerniereErreur().toStdString();
    }
    // Returns nullptr when no action has that object name, which would make the callers below
    // crash rather than fail cleanly.
    QAction *Action(const QString &nom) { return mFenetre->findChild<QAction *>(nom); }

    QStringList mOuvertures;
    // True by default so ordinary tests see every open succeed.
    bool mOuvertureReussie = true;
    LignesLot mEcritures;
};

TEST_F(WndMainSortiesTest, CopierPourCoalaRemetLesEcrituresDansLePressePapiers)
{
    Reussir();
    // Seeding other text proves that the button wrote the clipboard, not that it already held the
    // lines.
    QGuiApplication::clipboard()->setText(u"autre chose"_s);
    C<QPushButton>(u"BoutonCopier"_s)->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), ExportEcritures::TexteEcritures(mEcritures));
    EXPECT_EQ(DernierSymbole(), u"✔"_s);
    EXPECT_EQ(DerniereLigneJournal(), u"Écritures recopiées dans le presse-papiers."_s);
    // The application log line arrives later than the button's own log row, hence the wait instead
    // of a direct check.
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return mEnv.LignesJournal().join(u'\n').contains(u"Presse-papiers rempli à nouveau."_s); }));
}

TEST_F(WndMainSortiesTest, LExportExcelPuisLesTroisChoixDOuverture)
{
    TestSupport::DossierTemporaire dossier;
    // This subfolder does not exist yet, so the export has to create the whole path.
    const QString exportation = dossier.Fichier(u"exports/2024"_s); // created by the export
    DefinirRepertoireExport(exportation);
    Reussir();

    const QString attendu = QDir(exportation).filePath(u"quillmare SARL Martin 20240131-0007.xlsx"_s);
    struct Cas
    {
        Dialogues::Bouton Reponse;
        bool OuvertureReussie;
        QString Ouvert;
    };
    // Four answers: "Ne pas ouvrir" opens nothing, the action opens the file, the alternative
    // opens its folder, and the action with a failing opener leaves the ▲ line that says the file
    // is in place.
    const QList<Cas> cas {
        {Dialogues::Bouton::Annuler, true, QString()},
        {Dialogues::Bouton::Action, true, attendu},
        {Dialogues::Bouton::Alternative, true, exportation},
        {Dialogues::Bouton::Action, false, attendu},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(static_cast<int>(c.Reponse));
        mOuvertures.clear();
        mOuvertureReussie = c.OuvertureReussie;
        // Removing the file each round makes the existence check prove that this round's export
        // wrote it.
        QFile::remove(attendu);
        mEnv.Dialogues().RepondreDemande(c.Reponse);
        Exporter();
        ASSERT_TRUE(QFileInfo::exists(attendu));
        QFile fichier(attendu);
        ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
        // An XLSX workbook is a ZIP container, so its first two bytes are the ZIP signature.
        EXPECT_EQ(fichier.read(2), QByteArray("PK"));
        const auto &demande = mEnv.Dialogues().Dernier();
        EXPECT_EQ(demande.Texte, u"L'export Excel est terminé."_s);
        EXPECT_EQ(demande.Explication, QDir::toNativeSeparators(attendu));
        EXPECT_EQ(demande.Dialogue.TexteAction, u"Ouvrir le fichier"_s);
        EXPECT_EQ(demande.Dialogue.TexteAlternative, u"Ouvrir le dossier"_s);
        EXPECT_EQ(demande.Dialogue.TexteAnnuler, u"Ne pas ouvrir"_s);
        EXPECT_EQ(mOuvertures, c.Ouvert.isEmpty() ? QStringList() : QStringList {c.Ouvert});
        if (c.OuvertureReussie) {
            EXPECT_EQ(DernierSymbole(), u"✔"_s);
            EXPECT_EQ(DerniereLigneJournal(), u"Export Excel : "_s + QDir::toNativeSeparators(attendu));
        } else {
            EXPECT_EQ(DernierSymbole(), u"▲"_s);
            EXPECT_EQ(DerniereLigneJournal(),
                u"L'ouverture a échoué. Le fichier est en place : "_s + QDir::toNativeSeparators(attendu));
        }
    }
    EXPECT_TRUE(mEnv.LignesJournal().join(u'\n').contains(
        u"Export Excel produit : quillmare SARL Martin 20240131-0007.xlsx"_s));

    // A writer failure (a folder stands under the file's name): the message, no dialog.
    QFile::remove(attendu);
    // A folder standing at the file's path makes the writer fail; Effacer clears the recorded
    // dialogs so the empty Affichages proves none was shown.
    ASSERT_TRUE(QDir().mkpath(attendu));
    mEnv.Dialogues().Effacer();
    Exporter();
    EXPECT_EQ(DernierSymbole(), u"✖"_s);
    EXPECT_TRUE(DerniereLigneJournal().startsWith(u"L'export Excel a échoué : "_s))
        << DerniereLigneJournal().toStdString();
    EXPECT_TRUE(mEnv.Dialogues().Affichages().isEmpty());
}

TEST_F(WndMainSortiesTest, LApercuEtLAideRecoiventLeLotDuTraitement)
{
    Reussir();
    // The preview hook only captures what the window hands over: the report object, the window
    // title and the proposed PDF name.
    std::shared_ptr<RapportPdf> rapport;
    QString titre;
    QString nom;
    mEnv.Fabrique().QuandOuvrirApercuImpression
        = [&](QWidget *, std::shared_ptr<RapportPdf> r, const QString &t, const QString &n) {
              rapport = std::move(r);
              titre = t;
              nom = n;
          };
    Apercevoir();
    EXPECT_NE(rapport, nullptr);
    EXPECT_EQ(titre, u"État des écritures — lot 20240131-0007"_s);
    EXPECT_EQ(nom, u"quillmare SARL Martin 20240131-0007.pdf"_s);
    EXPECT_TRUE(mEnv.LignesJournal().join(u'\n').contains(u"État PDF produit pour le lot 20240131-0007."_s));

    LignesLot recues;
    mEnv.Fabrique().QuandOuvrirAideImportCoala = [&](QWidget *, const LignesLot &l) { recues = l; };
    C<QPushButton>(u"BoutonAideImport"_s)->click();
    // Only the count is compared: the help receives the batch of the run just shown.
    EXPECT_EQ(recues.size(), mEcritures.size());
}

TEST_F(WndMainSortiesTest, UnLotSansLigneNeDonneAucunEtat)
{
    // An empty batch: the preview is refused, no preview window is asked of the factory, and the
    // totals read zero.
    Reussir(0);
    Apercevoir();
    EXPECT_EQ(DernierSymbole(), u"✖"_s);
    EXPECT_EQ(DerniereLigneJournal(), u"L'état n'a pas pu être produit."_s);
    EXPECT_FALSE(mEnv.Fabrique().Appels.contains(u"OuvrirApercuImpression"_s));
    EXPECT_TRUE(C<QLabel>(u"ApercuVide"_s)->isVisible());
    EXPECT_EQ(C<QLabel>(u"Totaux"_s)->text(), u"0 ligne(s)     Débit 0,00     Crédit 0,00"_s);
}

TEST_F(WndMainSortiesTest, LaBarreDeMenusEtSesRaccourcis)
{
    Ouvrir();
    QStringList menus;
    // Each menu becomes "title = text|shortcut, …"; an empty part after "|" means the item has no
    // shortcut.
    for (QAction *menu : mFenetre->menuBar()->actions()) {
        QStringList elements;
        for (QAction *element : menu->menu()->actions())
            elements << element->text() + u"|"_s + element->shortcut().toString();
        menus << menu->text() + u" = "_s + elements.join(u", "_s);
    }
    EXPECT_EQ(menus,
        (QStringList {u"&Fichier = &Ouvrir un relevé…|Ctrl+O, &Quitter|Ctrl+Q"_s,
            u"&Bases = &Dossiers clients…|, &Journaux de banque…|, &Règles de ventilation…|"_s,
            u"&Aide = &Manuel utilisateur|F1, Aide à l'&import Coala|, Rechercher une &mise à jour…|, "
            u"À &propos de Quillmare|"_s}));

    // "Ouvrir un relevé" from another page: page 0 first, then the file dialog.
    mFenetre->AllerA(3);
    // The answer is queued first because the action switches to page 0 before it shows the file
    // dialog.
    mEnv.Dialogues().RepondreFichier(Releve(u"ofx2_simple.ofx"_s));
    Action(u"MenuOuvrir"_s)->trigger();
    EXPECT_EQ(C<QStackedWidget>(u"PanneauPages"_s)->currentIndex(), 0);
    // The subtitle names the format read from the chosen file, which proves the statement was
    // taken in after the page change.
    EXPECT_EQ(C<QLabel>(u"SousTitre"_s)->text(), u"Format reconnu : OFX 2."_s);

    Action(u"MenuAPropos"_s)->trigger();
    EXPECT_EQ(mEnv.Dialogues().Messages().value(0),
        u"Quillmare "_s + Environnement::VersionCourte() + u"\nRévision des sources : "_s
            + VersionApplication::Revision()
            + u"\n\nConversion de relevés bancaires en écritures comptables.\n\nÉditeur : Marbelot"_s);

    // The opening started one silent check; asking again while it is under way starts nothing more.
    EXPECT_EQ(mRequetesMiseAJour->size(), 1);
    Action(u"MenuMaj"_s)->trigger();
    EXPECT_EQ(mRequetesMiseAJour->size(), 1);

    Action(u"MenuQuitter"_s)->trigger();
    // Quitter hides the main window.
    EXPECT_FALSE(mFenetre->isVisible());
}

TEST_F(WndMainSortiesTest, SansSiteDeMiseAJourRienAuDemarrageEtLeMenuLeDit)
{
    // With no update site set, nothing is requested at start, yet the menu item stays enabled and
    // explains itself in a message.
    MiseAJour::RemplacerSiteConstruction(QString());
    Ouvrir();
    EXPECT_TRUE(mRequetesMiseAJour->isEmpty());
    EXPECT_TRUE(mEnv.LignesJournal().filter(u"Mise à jour"_s).isEmpty());

    ASSERT_TRUE(Action(u"MenuMaj"_s)->isEnabled());
    Action(u"MenuMaj"_s)->trigger();
    EXPECT_TRUE(mRequetesMiseAJour->isEmpty());
    ASSERT_EQ(mEnv.Dialogues().Messages().size(), 1);
    EXPECT_TRUE(mEnv.Dialogues().Messages().value(0).startsWith(
        u"Aucun site de mise à jour n'est défini pour cette installation.\n\n"_s));
    EXPECT_TRUE(mEnv.LignesJournal().filter(u"ERREUR"_s).isEmpty());
}

TEST_F(WndMainSortiesTest, LeManuelUtilisateur)
{
    TestSupport::DossierTemporaire executable;
    // The program's folder is a fresh empty directory, so the manual is missing at first.
    DossierExecutable::Remplacer(executable.Chemin());
    Ouvrir();
    const QString absent
        = u"Le manuel utilisateur n'a pas été trouvé.\n\nIl devrait se trouver à côté du programme, "
          u"sous le nom :\nQuillmare - Manuel utilisateur.pdf\n\nRéinstallez Quillmare pour le "
          u"rétablir."_s;
    Action(u"MenuManuel"_s)->trigger();
    EXPECT_EQ(mEnv.Dialogues().Messages(), QStringList {absent});
    EXPECT_TRUE(mOuvertures.isEmpty());

    // Once the PDF exists it goes to the opener and no further message appears.
    const QString manuel = executable.Ecrire(u"Quillmare - Manuel utilisateur.pdf"_s, "%PDF-1.4\n");
    Action(u"MenuManuel"_s)->trigger();
    EXPECT_EQ(mOuvertures, QStringList {manuel});
    EXPECT_EQ(mEnv.Dialogues().Messages().size(), 1);

    // With the opener failing, the second message names the manual's path in native separators.
    mOuvertureReussie = false;
    Action(u"MenuManuel"_s)->trigger();
    EXPECT_EQ(mEnv.Dialogues().Messages().value(1),
        u"Le manuel n'a pas pu être ouvert.\n\nAucun lecteur de PDF ne semble installé sur ce poste.\n"_s
            + QDir::toNativeSeparators(manuel));

    // An empty program folder path gives the same missing-manual message as an absent file.
    DossierExecutable::Remplacer(QString());
    Action(u"MenuManuel"_s)->trigger();
    EXPECT_EQ(mEnv.Dialogues().Messages().value(2), absent);
}

// The workbook is written on a worker: meanwhile "Exporter en Excel" cannot be pressed again and the window
// shows a wait cursor; its outcome, the dialog and the log lines come when it ends.
TEST_F(WndMainSortiesTest, LExportExcelSeFaitSurUnFil)
{
    TestSupport::DossierTemporaire dossier;
    DefinirRepertoireExport(dossier.Chemin());
    Reussir();
    const QString attendu = QDir(dossier.Chemin()).filePath(u"quillmare SARL Martin 20240131-0007.xlsx"_s);
    // The latch holds the writer until Ouvrir, so the test can inspect the window while the export
    // is under way.
    const std::shared_ptr<Loquet> loquet = InstallerEcritureRetenue();
    mEnv.Dialogues().Effacer();
    // The window must be active for the focus checks before and after the export to mean anything.
    QApplication::setActiveWindow(mFenetre.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(mFenetre.get()));
    C<QPushButton>(u"BoutonExcel"_s)->setFocus();
    C<QPushButton>(u"BoutonExcel"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loquet->EstAtteint(); }));

    EXPECT_TRUE(loquet->SurUnFil);
    EXPECT_TRUE(mFenetre->ExportEnCours());
    // The focused button keeps the focus and stays enabled; a second press meanwhile starts nothing.
    EXPECT_TRUE(C<QPushButton>(u"BoutonExcel"_s)->hasFocus());
    // A second press while the latch holds must start no second export; only one dialog answer is
    // queued below.
    C<QPushButton>(u"BoutonExcel"_s)->click();
    EXPECT_TRUE(C<QPushButton>(u"BoutonCopier"_s)->isEnabled());
    EXPECT_EQ(mFenetre->cursor().shape(), Qt::WaitCursor);
    // The workbook does not exist yet and no dialog was shown, since both come only when the
    // worker ends.
    EXPECT_FALSE(QFileInfo::exists(attendu));
    EXPECT_TRUE(mEnv.Dialogues().Affichages().isEmpty());

    // The answer is queued before the latch opens because the dialog appears as soon as the worker
    // finishes.
    mEnv.Dialogues().RepondreDemande(Dialogues::Bouton::Annuler);
    loquet->Ouvrir();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !mFenetre->ExportEnCours(); }));
    EXPECT_TRUE(QFileInfo::exists(attendu));
    EXPECT_EQ(DerniereLigneJournal(), u"Export Excel : "_s + QDir::toNativeSeparators(attendu));
    EXPECT_EQ(mEnv.Dialogues().Dernier().Texte, u"L'export Excel est terminé."_s);
    EXPECT_TRUE(C<QPushButton>(u"BoutonExcel"_s)->isEnabled());
    EXPECT_EQ(mFenetre->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(C<QPushButton>(u"BoutonExcel"_s)->hasFocus());
}

// Closing the window during the export waits for the worker: the workbook is whole, the application log has
// its line, and the dialog that offers to open it is not shown any more.
TEST_F(WndMainSortiesTest, FermerPendantLExportAttendLeFilEtNePerdRien)
{
    TestSupport::DossierTemporaire dossier;
    DefinirRepertoireExport(dossier.Chemin());
    // 2000 pairs give the worker enough lines that the workbook check below is meaningful.
    Reussir(2000);
    const QString attendu = QDir(dossier.Chemin()).filePath(u"quillmare SARL Martin 20240131-0007.xlsx"_s);
    const std::shared_ptr<Loquet> loquet = InstallerEcritureRetenue();
    mEnv.Dialogues().Effacer();
    C<QPushButton>(u"BoutonExcel"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loquet->EstAtteint(); }));

    // The latch is released from another thread after 200 ms while close() on this thread waits
    // for the worker; without it close would never return.
    std::thread ouverture([loquet] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        loquet->Ouvrir();
    });
    mFenetre->close();
    ouverture.join();
    EXPECT_FALSE(mFenetre->isVisible());
    EXPECT_FALSE(mFenetre->ExportEnCours());
    // The window was closed, so the end of the export shows no dialog but still writes its log
    // line.
    EXPECT_TRUE(mEnv.Dialogues().Affichages().isEmpty());
    EXPECT_TRUE(mEnv.LignesJournal().join(u'\n').contains(
        u"Export Excel produit : quillmare SARL Martin 20240131-0007.xlsx"_s));

    // The workbook holds every line, as an independent reader sees it.
    QProcess lecteur;
    // An outside reader counts the rows of the "Ecritures" sheet; 2000 pairs are 4000 lines, plus
    // one more row, so 4001.
    lecteur.start(u"/usr/bin/python3"_s,
        {u"-c"_s, u"import sys, openpyxl; print(openpyxl.load_workbook(sys.argv[1])['Ecritures'].max_row)"_s,
            attendu});
    ASSERT_TRUE(lecteur.waitForFinished(60000));
    EXPECT_EQ(lecteur.readAllStandardOutput().trimmed(), QByteArray::number(1 + 2 * 2000))
        << lecteur.readAllStandardError().toStdString();
}

// The batch preview is built on a worker: until it ends the button cannot be pressed again and the window
// shows a wait cursor; closing the window meanwhile stops it without waiting for its end: no preview window,
// no log line of a report produced, and the button back.
TEST_F(WndMainSortiesTest, LApercuSeConstruitSurUnFil)
{
    Reussir(500);
    int fenetres = 0;
    mEnv.Fabrique().QuandOuvrirApercuImpression
        = [&](QWidget *, std::shared_ptr<RapportPdf>, const QString &, const QString &) { ++fenetres; };
    // These checks run before the event loop turns, so the preview is still marked under way
    // whatever the worker's speed.
    C<QPushButton>(u"BoutonApercuPdf"_s)->click();
    // Its end is handed over by the event loop, which has not turned yet.
    EXPECT_TRUE(mFenetre->ApercuEnCours());
    EXPECT_FALSE(C<QPushButton>(u"BoutonApercuPdf"_s)->isEnabled());
    EXPECT_EQ(mFenetre->cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(fenetres, 0);
    // Only once the loop hands over the result does the preview window open and the button come
    // back.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !mFenetre->ApercuEnCours(); }));
    EXPECT_EQ(fenetres, 1);
    EXPECT_TRUE(C<QPushButton>(u"BoutonApercuPdf"_s)->isEnabled());
    EXPECT_EQ(mFenetre->cursor().shape(), Qt::ArrowCursor);

    // The log size is kept to prove that the interrupted preview adds no line.
    const qsizetype lignesJournal = mEnv.LignesJournal().size();
    C<QPushButton>(u"BoutonApercuPdf"_s)->click();
    // Closing right after the second press stops the preview at once; close does not wait for it.
    mFenetre->close();
    EXPECT_FALSE(mFenetre->ApercuEnCours());
    EXPECT_TRUE(C<QPushButton>(u"BoutonApercuPdf"_s)->isEnabled());
    // A short wait gives any late result from the stopped worker a chance to arrive, which must
    // still open no window.
    QTest::qWait(50);
    EXPECT_EQ(fenetres, 1);
    EXPECT_EQ(mEnv.LignesJournal().size(), lignesJournal);
}
