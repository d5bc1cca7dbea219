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
#include <memory>
#include <optional>
#include <utility>

class AideFenetre;
class Ancrages;
class Canevas;
class DecompteReleve;
class ExecutionTraitement;
class FenetresGestion;
class FocusFenetre;
class PageChoix;
class PageDeroulement;
class PageGestion;
class PageOptions;
class QLabel;
class QPainter;
class QPushButton;
class QStackedWidget;
class QTimer;
class ListesChoix;
class MenusPrincipaux;
class RecapitulatifOptions;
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
    // Holds the focus where it is while a FocusFenetre::Retenue lives (the toolkit's own move off a control that
    // it hides or disables included); otherwise the toolkit's Tab order.
    bool focusNextPrevChild(bool suivant) override;

private:
    // Layout.
    void _Layout();
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    void AppliquerAncrages();

    // Opening, resizing, theme, focus order.
    void Event_Opening();
    void Event_Resized();
    void AppliquerTheme();
    void AjusterLargeurs();
    void DefinirOrdreTabulation();

    // Navigation.
    void PageSuivante();
    void RetourOuQuitter();
    // Page 3 back to page 0: the lists read again, then the page shown.
    void RetourAccueil();
    // The focus's rules (FocusFenetre), with where each page wants it: on page 0 the first choice still missing
    // (client file, journal, statement file) or else "Étape suivante", on page 1 its first option, on page 2 the
    // run's log, on page 3 the first tile.
    void CreerFocus();
    QWidget *CibleFocus() const;
    // Where a text the page only paints is said to a screen reader (Accessibilite::Annoncer).
    QWidget *PorteurAnnonce() const;

    // Choice page.
    // The choice page's guidance and "Étape suivante", while the choice page is shown.
    void MettreAJourEtat();
    // The statement file taken on the choice page (an empty text forgets it), its format in the subtitle when
    // recognised.
    void RetenirFichier(const QString &fichier);
    void ChoisirFichier();

    // Options page: the recapitulation and the statement's count (RecapitulatifOptions), the bottom row and the
    // "Ouvrir" menu item disabled until the count comes.
    void PreparerOptions();
    // The wait cursor over the window while a read, an export or a preview runs on its worker.
    void MettreAJourCurseur();

    // Processing run (ExecutionTraitement): its signals shown on the frame.
    void RelierExecution();
    void NouveauTraitement();
    void OublierReleve();
    // Lays out and paints the run page once, offscreen, while the window waits for the user.
    void PreparerPageTraitement();

    // Menus: the bar (MenusPrincipaux) added to the window, and its items that depend on the page and the run.
    void ConstruireMenus();
    void MenuOuvrirChoisi();
    void MenuAideChoisi();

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
    std::unique_ptr<Ancrages> mAncrages;
    // Where the keyboard focus goes, held while a page changes.
    std::unique_ptr<FocusFenetre> mFocus;
    bool mQuitterAnnule = false; // BoutonQuitter has the cancel role (Escape presses it)

    qint64 mPageCourante = 0;
    // The options page's count of the statement's operations, on a worker.
    std::unique_ptr<DecompteReleve> mDecompte;
    // The management windows, the first-run wizard and the settings' reads before them.
    std::unique_ptr<FenetresGestion> mGestion;
    // Page 0's lists, and page 1's recapitulation with the chosen client file's rules' count.
    std::unique_ptr<ListesChoix> mListes;
    std::unique_ptr<RecapitulatifOptions> mRecapitulatif;
    // The run of page 2 and its outputs.
    std::unique_ptr<ExecutionTraitement> mExecution;
    // The Help menu's manual, "about" and update check.
    AideFenetre *mAide = nullptr;
    bool mPageTraitementPreparee = false;
    // The menu bar, made at the opening.
    MenusPrincipaux *mMenus = nullptr;
};
