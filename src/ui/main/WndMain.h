#pragma once

#include "records/Dossier.h"
#include "records/JournalBanque.h"
#include "records/LignesLot.h"
#include "records/Parametre.h"
#include "ui/common/attente/ReponseFenetre.h"

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

class Canevas;
class ConversionService;
class IReleveParser;
class PageChoix;
class PageDeroulement;
class PageGestion;
class PageOptions;
class QAction;
class QLabel;
class QPainter;
class QPushButton;
class QStackedWidget;
class QTimer;
class LectureSansAttente;
class TacheFond;
namespace FormatReleve {
enum class Formats : qint64;
}

// The application's main window: the four pages of one statement's processing (choice of client file, journal
// and file; options; the run with its log, preview, totals and outputs; the management tiles), the bottom row of
// buttons and the menu bar. It stores nothing itself: every record is read and written through the repositories,
// every window it opens through the window factory, every standard dialog through Dialogues.
//
// Threads: a processing run executes on one worker thread owned by the window; an 80 ms timer polls it on the GUI
// thread. The options page's read of the statement, the Excel export and the building of the batch preview run
// on workers of their own too (one of each at a time, on copied inputs, their results shown when they end). Closing
// the window stops a preview being built and waits for the other workers (the run, which uses the database, the
// read and the export the user asked for) before anything is torn down.
// Errors raised by the window's operations are not caught here: they reach the application's handler.
class WndMain : public QMainWindow
{
    Q_OBJECT

public:
    // Builds the window and its 51 controls; the opening sequence (theme, lists, menus, first-run wizard, lists,
    // page 0, update check) runs once the event loop has started.
    WndMain();
    ~WndMain() override;

    // Shows page `page` (0 choice, 1 options, 2 processing, 3 management) with its header and bottom row, then
    // runs the page's entry operation.
    void AllerA(qint64 page);

    // How each run's service is created (tests install a fake); nullptr puts back the real ConversionService on
    // Environnement::Base and Environnement::Journal.
    static void RemplacerFabriqueService(std::function<std::unique_ptr<ConversionService>()> fabrique);

    // How the options page's reader is created for a format (tests install a fake); nullptr puts back the
    // statement readers.
    static void RemplacerFabriqueLecteur(
        std::function<std::unique_ptr<IReleveParser>(FormatReleve::Formats)> fabrique);
    // How the Excel export writes its workbook (tests install one that waits); nullptr puts back
    // ExportXlsx::EcrireXlsx. It runs on the export's worker; its error is read there from DerniereErreurXlsx.
    static void RemplacerEcritureXlsx(
        std::function<bool(const QString &, const QStringList &, const LignesLot &)> ecriture);

    // True while a run's worker has not finished.
    bool TraitementEnCours() const;
    // True from the start of the options page's read, of an Excel export or of the building of the batch
    // preview, until its result is shown.
    bool LectureEnCours() const;
    bool ExportEnCours() const;
    bool ApercuEnCours() const;

protected:
    void closeEvent(QCloseEvent *evenement) override;
    bool eventFilter(QObject *objet, QEvent *evenement) override;
    void keyPressEvent(QKeyEvent *evenement) override;
    // Holds the focus where it is while a RetenueFocus lives (the toolkit's own move off a control that it hides or
    // disables included); otherwise the toolkit's Tab order.
    bool focusNextPrevChild(bool suivant) override;

private:
    // What one run's worker owns: the service and the inputs copied when the run started, and the hand-over
    // values that the worker writes last (the error text, then the finished flag).
    struct Traitement
    {
        std::unique_ptr<ConversionService> Service;
        QString Fichier;
        Dossier DossierTraite;
        JournalBanque JournalTraite;
        Parametre Parametrage;
        bool AvecVentilation = false;
        bool SansCentralisation = false;
        QString ErreurThread;          // written by the worker before Fini, read only after Fini
        QByteArray TextePressePapiers; // the clipboard text of a successful run in UTF-8, likewise
        qint64 TotalDebitCts = 0;      // the sums of the entry lines of a successful run, likewise
        qint64 TotalCreditCts = 0;
        std::atomic<bool> Fini = false;
    };

    struct Ancrage
    {
        QWidget *Controle = nullptr;
        QRect Conception; // in the window's content coordinates
        bool Gauche = true;
        bool Haut = true;
        bool Droite = false;
        bool Bas = false;
    };

    // Layout.
    void _Layout();
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    template <typename T>
    T *Creer(const QString &nom, QRect rect, bool gauche, bool haut, bool droite, bool bas);
    // A label of the header, anchored left, top and right.
    QLabel *CreerLibelle(const QString &nom, QRect rect, const QString &texte);
    QPushButton *CreerBouton(
        const QString &nom, QRect rect, bool gauche, bool droite, bool bas, const QString &texte);
    void AppliquerAncrages();

    // Opening, resizing, theme, focus order.
    void Event_Opening();
    void Event_Resized();
    void AppliquerTheme();
    void AjusterLargeurs();
    static int LargeurNecessaire(QPushButton *bouton, const QStringList &legendes);
    void AppliquerBouton(QPushButton *bouton);
    void DefinirOrdreTabulation();

    // Navigation.
    void PageSuivante();
    void RetourOuQuitter();
    // Page 3 back to page 0: the lists read again, then the page shown.
    void RetourAccueil();
    // While one lives, the keyboard focus stays on its control whatever the window hides or disables, so that a
    // page change moves it once, where PlacerFocus puts it, and no control it passes is announced as focused
    // (screen readers follow every focus change). When the last one goes, a focus left on a control now hidden
    // or disabled moves on along the tab chain.
    class RetenueFocus
    {
    public:
        explicit RetenueFocus(WndMain &fenetre);
        ~RetenueFocus();
        RetenueFocus(const RetenueFocus &) = delete;
        RetenueFocus &operator=(const RetenueFocus &) = delete;

    private:
        WndMain &mFenetre;
    };
    void RelacherFocus();
    // While one lives, no control of the window takes the focus: the control the window last had is forgotten and
    // every control refuses the focus, so that the window, activated again meanwhile (as a dialog over it closes),
    // focuses nothing. Once it is gone the controls take the focus again, and the page is given it in one move
    // (PlacerFocus), where a screen reader would otherwise have heard the control the window had first.
    class SansFocus
    {
    public:
        explicit SansFocus(WndMain &fenetre);
        ~SansFocus();
        SansFocus(const SansFocus &) = delete;
        SansFocus &operator=(const SansFocus &) = delete;

    private:
        QList<std::pair<QPointer<QWidget>, Qt::FocusPolicy>> mPolitiques;
    };
    // For the life of the object, while a window opened from this one (the settings, the rules) is open: as soon as
    // that window has the focus, the focus of this one is placed where the user goes on once it closes. The window
    // system gives this window its activation back at a later turn of the event loop, and with it the focus to the
    // control that had it (the button that opened the other window), before it could be placed: a screen reader
    // would hear both. Placed while this window is not active, the focus is only recorded, and goes there with the
    // activation, in one move.
    class PlacementDerriere
    {
    public:
        PlacementDerriere(WndMain &fenetre, QWidget *depuis);
        ~PlacementDerriere();
        PlacementDerriere(const PlacementDerriere &) = delete;
        PlacementDerriere &operator=(const PlacementDerriere &) = delete;

    private:
        QMetaObject::Connection mConnexion;
    };
    // The keyboard focus after a page change and after a window opened from this one has closed: on page 0 the
    // first choice still missing (client file, journal, statement file) or else "Étape suivante", on page 1 its
    // first option, on page 2 the run's log, on page 3 the first tile. Never a button that goes back or quits.
    void PlacerFocus();
    // The keyboard focus once a window opened from `controle` (a button or tile of the page shown; nullptr for a
    // menu item) has closed: on the results and management pages that control while it is enabled and visible, so
    // that one Return does again what the user did (for a menu item, the control of the page that had the focus);
    // otherwise, and on pages 0 and 1, where PlacerFocus puts it.
    void PlacerFocusApres(QWidget *controle);
    // Once a read that the page waited for has answered: the focus goes where PlacerFocus now puts it, when it is
    // still where PlacerFocus or PlacerFocusApres last put it (the user has not moved it since).
    void ReplacerFocus();
    // Keeps the default frame on "Étape suivante" unless another push button has the focus (Return then
    // presses that one).
    void SuivreFocus(QWidget *focus);
    // Follows every focus change of the window. A focus that the toolkit hands on by itself to the button that
    // goes back or quits (the focused control was disabled or hidden, also while a window over this one was
    // active) is put where PlacerFocus puts it; the user's own Tab, click or shortcut to that button stays.
    void FocusChange(QWidget *ancien, QWidget *focus);
    bool EstBoutonRetour(const QWidget *controle) const;
    // Where a text the page only paints is said to a screen reader (Accessibilite::Annoncer).
    QWidget *PorteurAnnonce() const;
    void IconePage_Paint(QPainter &peintre);

    // Choice page.
    // What follows a read of the window, told whether its answer came late (LectureSansAttente::Lire): what the
    // user did meanwhile is then already done, and the focus moves only where the answer changes what is asked.
    using Suite = std::function<void(bool tardive)>;
    // The first-run wizard when the settings say it has not been completed, then `ensuite`; true when that ran
    // before returning (the settings are read like the lists, see ChargerReferentiels).
    bool OuvrirAssistantSiNecessaire(Suite ensuite);
    // Both lists read again, the client file mDernierDossierId and the journal mDernierJournalId chosen in them when
    // still active, then `ensuite`. The client files are read on a thread while the event loop turns, unless
    // `surFil` is false. While the database is held (a commit of this program's worker or of another program) the
    // lists are read on a worker instead: the page shows what it showed until the answer, a client file or journal
    // that the user chose meanwhile stays chosen when still active, and `ensuite` runs with the answer. True when
    // the lists were shown, and `ensuite` run, before returning.
    bool ChargerReferentiels(bool surFil = true, Suite ensuite = {});
    bool ChargerListes(qint64 dossierVoulu, qint64 journalVoulu, bool surFil, Suite ensuite);
    // The place in `dossiers` of the client file to choose: the one the first-run wizard has just created, else
    // `dossierVoulu` when listed, else with none wanted the only one listed; -1 for none.
    qsizetype PlaceDossierAChoisir(const QList<Dossier> &dossiers, qint64 dossierVoulu);
    bool RechargerEnGardantChoix(Suite ensuite);
    // The chosen client file's active journals, `journalVoulu` chosen among them, then `ensuite`; read like the
    // lists. Until they come no journal counts as chosen.
    bool ChargerJournaux(qint64 journalVoulu, Suite ensuite = {});
    // The choice page's guidance and "Étape suivante", while the choice page is shown.
    void MettreAJourEtat();
    // The statement file taken on the choice page (an empty text forgets it), its format in the subtitle when
    // recognised.
    void RetenirFichier(const QString &fichier);
    void ChoisirFichier();
    void CreerDossier();
    void CreerJournal();
    void ChoixDossier_SelectionChanged();

    // Options page.
    void PreparerOptions();
    // The options page brought up to date with the database after a window opened from it has closed: the
    // recapitulation, "Ventiler les écritures" and the help line as PreparerOptions sets them, except that the
    // user's choice of ventilation stays while the client file still has rules. Nothing on another page.
    // Then `ensuite`, at once or with the rules' count (see AfficherRecapitulatif); true when it ran before returning.
    bool ActualiserOptions(Suite ensuite = {});
    // The recapitulation, the ventilation option and its help line for the chosen client file and journal, then
    // `ensuite`; answers the statement's format, detected again. With `garderChoix`, see ActualiserOptions. While
    // the database is held the rules are counted on a worker and the page shows what it showed until the count
    // comes; a count that comes once the page or its choices have changed is dropped.
    FormatReleve::Formats AfficherRecapitulatif(
        const Dossier &dossier, const JournalBanque &journal, bool garderChoix, Suite ensuite = {});
    void CompterOperations(FormatReleve::Formats format);
    // The count of a finished read on NbOperations, and "Lancer le traitement" enabled accordingly.
    void AfficherDecompte(const QString &erreur, qsizetype n, qsizetype k);
    // The help line of the ventilation option while the rules' count is not read: that it is read, or why it
    // could not be, and that the run waits for it when it was asked.
    void MontrerLectureRegles();
    // The wait cursor over the window while a read, an export or a preview runs on its worker.
    void MettreAJourCurseur();
    // A button whose work runs on a worker: disabled meanwhile, unless it has the keyboard focus, which stays on it
    // (its handler ignores a press while the work runs).
    void Occuper(QPushButton *bouton);

    // Processing run.
    // Readies page 2 and reads the settings; DemarrerTraitement then starts the run on them.
    void LancerTraitement();
    void DemarrerTraitement();
    // The settings' answer came once the run's page was left: no run, which the log says.
    void AbandonnerPreparation();
    static void TraitementRun(const std::shared_ptr<Traitement> &traitement);
    void CadenceAction();
    void AfficherResultat();
    // Page 2's subtitle once a run has put nothing new on the clipboard.
    void DireRienCopie();
    void TerminerEchec();
    void NouveauTraitement();
    void OublierReleve();
    // Waits for the run's worker (closing).
    void AttendreFil();
    // Hands a finished run's worker to a thread that joins it: the window joins no worker while it is open.
    void LaisserFil();
    // A line of the application's log, written off the window's thread.
    static void JournaliserHorsFil(const QString &message);
    ConversionService *Service() const;

    // Lays out and paints the run page once, offscreen, while the window waits for the user.
    void PreparerPageTraitement();
    void Journaliser(const QString &message, qint64 niveau);
    static bool PlacerDansPressePapiers(const QByteArray &texte);
    // The run page's outputs enabled or not; the export and the preview stay disabled while their work runs.
    void ActiverSorties(bool actif);

    // Outputs of a run.
    void CopierANouveau();
    void ExporterExcel();
    void ProposerOuverture(const QString &fichier);
    void OuvrirApercuPdf();
    void OuvrirAideImport();

    // Management windows, opened from a menu item (nullptr) or from the button or tile `depuis`.
    void OuvrirDossiers(QWidget *depuis = nullptr);
    void OuvrirJournaux(QWidget *depuis = nullptr);
    void OuvrirRegles(QWidget *depuis = nullptr);
    void OuvrirParametres();
    // After a window that may have changed what the pages show has closed: the lists read again when
    // `relireListes` (the client files and journals may have changed), the options page prepared again, then the
    // focus (PlacerFocusApres), moved once. On the options page a chosen client file or journal that is no longer
    // active sends the window back to the choice page, where that choice is missing and has the focus; the
    // statement stays.
    void ApresGestion(QWidget *depuis, bool relireListes = true);

    // Menus.
    void ConstruireMenus();
    void MenuOuvrirChoisi();
    void MenuAideChoisi();
    void MenuAProposChoisi();
    void OuvrirManuel();
    QString FichierManuel() const;
    void VerifierMiseAJour(bool silencieux);

    // Controls, in their creation order.
    Canevas *IconePage = nullptr;
    QLabel *TitrePage = nullptr;
    QLabel *SousTitre = nullptr;
    QStackedWidget *PanneauPages = nullptr;
    QPushButton *BoutonBases = nullptr;
    QPushButton *BoutonOptions = nullptr;
    QPushButton *BoutonQuitter = nullptr;
    QPushButton *BoutonSuivant = nullptr;

    QWidget *mContenu = nullptr;
    QList<QWidget *> mPages;
    PageChoix *mPageChoix = nullptr;             // page 0
    PageOptions *mPageOptions = nullptr;         // page 1
    PageDeroulement *mPageDeroulement = nullptr; // page 2
    PageGestion *mPageGestion = nullptr;         // page 3
    QList<Ancrage> mAncrages;
    bool mQuitterAnnule = false; // BoutonQuitter has the cancel role (Escape presses it)
    int mRetenuesFocus = 0;      // RetenueFocus objects alive

    qint64 mPageCourante = 0;
    qint64 mDernierDossierId = 0;
    qint64 mDernierJournalId = 0;
    // Set once the first-run wizard has closed: the highest identifier of the client files listed before it.
    std::optional<qint64> mDossiersAvantAssistant;
    std::shared_ptr<Traitement> mTraitement; // the run of page 2; holds mService
    std::thread mFil;
    // The options page's read, the Excel export and the building of the batch preview, each on a worker of its
    // own.
    std::unique_ptr<TacheFond> mLecture;
    std::unique_ptr<TacheFond> mExport;
    std::unique_ptr<TacheFond> mApercu;
    // The reads of the client files, of the chosen client file's journals and of its rules' count.
    std::unique_ptr<LectureSansAttente> mLectureDossiers;
    std::unique_ptr<LectureSansAttente> mLectureJournaux;
    std::unique_ptr<LectureSansAttente> mLectureRegles;
    // The settings' read at the opening (the first-run wizard), the one before the settings window, and the one
    // before a run.
    std::unique_ptr<LectureSansAttente> mLectureParametre;
    std::unique_ptr<LectureSansAttente> mLectureOptions;
    std::unique_ptr<LectureSansAttente> mLectureTraitement;
    // "Lancer le traitement" was pressed while the rules' count was not read: the run starts with the answer.
    bool mLancementDemande = false;
    // Where PlacerFocus or PlacerFocusApres last put the focus.
    FocusPlace mFocusPlace;
    // The application's focus changes, followed for the default frame until the window goes.
    QMetaObject::Connection mSuiviFocus;
    // The last control of this window that had the focus while the window was active: the one that the window
    // gets back when it is activated again, unless the toolkit moved it meanwhile.
    QPointer<QWidget> mDernierFocus;
    bool mFermeture = false;                // the window is closing: an export that ends now opens nothing
    bool mFermetureApresTraitement = false; // a close asked during the run, done once its batch is stored
    QTimer *mCadence = nullptr;
    bool mPageTraitementPreparee = false;
    QString mDerniereEtape;
    std::optional<Parametre> mParametrage;
    std::optional<Dossier> mDossierTraite;
    std::optional<JournalBanque> mJournalTraite;
    bool mAvecVentilation = false;
    bool mSansCentralisation = false;
    QAction *mMenuOuvrir = nullptr;
    QAction *mMenuQuitter = nullptr;
    QAction *mMenuDossiers = nullptr;
    QAction *mMenuJournaux = nullptr;
    QAction *mMenuRegles = nullptr;
    QAction *mMenuAide = nullptr;
    QAction *mMenuManuel = nullptr;
    QAction *mMenuMaj = nullptr;
    QAction *mMenuAPropos = nullptr;
};
