#pragma once

#include "records/Dossier.h"
#include "records/JournalBanque.h"
#include "ui/common/attente/ReponseFenetre.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class Canevas;
class DecompteReleve;
class ExecutionTraitement;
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
class ListesChoix;
class TacheFond;
namespace FormatReleve {
enum class Formats : qint64;
}

// The application's main window: the four pages of one statement's processing (choice of client file, journal
// and file; options; the run with its log, preview, totals and outputs; the management tiles), the bottom row of
// buttons and the menu bar. It stores nothing itself: every record is read and written through the repositories,
// every window it opens through the window factory, every standard dialog through Dialogues.
//
// Threads: the run and its outputs work on workers of their own (ExecutionTraitement); the options page's read of
// the statement runs on a worker too (one at a time, on copied inputs, its result shown when it ends). Closing the
// window stops a preview being built and waits for the other workers (the run, which uses the database, the read
// and the export the user asked for) before anything is torn down.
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
    // The lists read again after a management window has closed (ListesChoix::RechargerEnGardantChoix), then
    // `ensuite`, without turning the event loop while the window is not active yet.
    bool RechargerEnGardantChoix(Suite ensuite);
    // The choice page's guidance and "Étape suivante", while the choice page is shown.
    void MettreAJourEtat();
    // The statement file taken on the choice page (an empty text forgets it), its format in the subtitle when
    // recognised.
    void RetenirFichier(const QString &fichier);
    void ChoisirFichier();
    void CreerDossier();
    void CreerJournal();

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

    // Processing run (ExecutionTraitement): its signals shown on the frame.
    void RelierExecution();
    void NouveauTraitement();
    void OublierReleve();
    // Lays out and paints the run page once, offscreen, while the window waits for the user.
    void PreparerPageTraitement();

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
    // The options page's count of the statement's operations, on a worker.
    std::unique_ptr<DecompteReleve> mDecompte;
    // Page 0's lists, and the read of the chosen client file's rules' count.
    std::unique_ptr<ListesChoix> mListes;
    std::unique_ptr<LectureSansAttente> mLectureRegles;
    // The settings' read at the opening (the first-run wizard) and the one before the settings window.
    std::unique_ptr<LectureSansAttente> mLectureParametre;
    std::unique_ptr<LectureSansAttente> mLectureOptions;
    // The run of page 2 and its outputs.
    std::unique_ptr<ExecutionTraitement> mExecution;
    // "Lancer le traitement" was pressed while the rules' count was not read: the run starts with the answer.
    bool mLancementDemande = false;
    // Where PlacerFocus or PlacerFocusApres last put the focus.
    FocusPlace mFocusPlace;
    // The application's focus changes, followed for the default frame until the window goes.
    QMetaObject::Connection mSuiviFocus;
    // The last control of this window that had the focus while the window was active: the one that the window
    // gets back when it is activated again, unless the toolkit moved it meanwhile.
    QPointer<QWidget> mDernierFocus;
    bool mPageTraitementPreparee = false;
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
