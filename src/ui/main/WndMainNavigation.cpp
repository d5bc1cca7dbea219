// Page navigation, menus, management windows and closing of the main window.
#include "platform/DossierExecutable.h"
#include "platform/OuvreurSysteme.h"
#include "platform/VersionApplication.h"
#include "processing/ConversionService.h"
#include "storage/Environnement.h"
#include "storage/ParametreRepository.h"
#include "ui/common/Dialogues.h"
#include "ui/common/FabriqueFenetres.h"
#include "ui/common/apparence/Pictogrammes.h"
#include "ui/common/apparence/SurfaceDessin.h"
#include "ui/common/apparence/Theme.h"
#include "ui/common/attente/LectureSansAttente.h"
#include "ui/common/attente/TacheFond.h"
#include "ui/common/fenetres/MiseAJour.h"
#include "ui/main/Canevas.h"
#include "ui/main/PageChoix.h"
#include "ui/main/PageDeroulement.h"
#include "ui/main/PageGestion.h"
#include "ui/main/PageOptions.h"
#include "ui/main/WndMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString NomManuel = u"Quillmare - Manuel utilisateur.pdf"_s;

// The accent colour is asked at each paint, so a repaint after a change of light or dark mode follows it.
void Pictogramme(QPainter &peintre, int numero, int taille)
{
    SurfacePeintre surface(peintre, taille, taille);
    Pictogrammes::DessinerPictogramme(&surface, numero, 0, 0, taille, Theme::CouleurAccent());
}

} // namespace

void WndMain::AllerA(qint64 page)
{
    // The focus moves once per page change, straight from where it was to where the user continues. Held while
    // the page is made ready (the pressed button may be hidden or disabled meanwhile), it is put in the new page
    // once that page is shown and before the old one is hidden: the page panel would otherwise hand it to a
    // control of the new page first, and a control still hidden would be announced to a screen reader.
    const RetenueFocus retenue(*this);
    const auto montrer = qScopeGuard([this, page] {
        if (page >= 0 && page < PanneauPages->count())
            PanneauPages->setCurrentIndex(static_cast<int>(page));
    });
    mPageCourante = page;
    mLancementDemande = false;
    BoutonSuivant->setVisible(true);
    BoutonSuivant->setEnabled(true);
    mQuitterAnnule = page == 1 || page == 3;
    mPageDeroulement->MontrerProgression(page == 2);

    switch (page) {
    case 0:
        TitrePage->setText(u"Quillmare "_s + Environnement::VersionCourte());
        SousTitre->setText(u"Choisissez le dossier, le journal et le fichier à traiter."_s);
        BoutonSuivant->setText(u"Étape suivante"_s);
        BoutonQuitter->setText(u"Quitter"_s);
        BoutonBases->setVisible(true);
        BoutonOptions->setVisible(true);
        break;
    case 1:
        TitrePage->setText(u"Options de traitement"_s);
        SousTitre->setText(u"Vérifiez le récapitulatif, puis lancez le traitement."_s);
        BoutonSuivant->setText(u"Lancer le traitement"_s);
        BoutonQuitter->setText(u"Étape précédente"_s);
        BoutonBases->setVisible(false);
        BoutonOptions->setVisible(false);
        PreparerOptions();
        break;
    case 2:
        TitrePage->setText(u"Traitement en cours"_s);
        SousTitre->setText(u"Les écritures produites sont copiées dans le presse-papiers."_s);
        BoutonSuivant->setText(u"Nouveau traitement"_s);
        BoutonQuitter->setText(u"Quitter"_s);
        BoutonBases->setVisible(false);
        BoutonOptions->setVisible(false);
        LancerTraitement();
        break;
    case 3:
        TitrePage->setText(u"Gestion des bases"_s);
        SousTitre->setText(u"Dossiers clients, journaux de banque et règles de ventilation."_s);
        BoutonSuivant->setVisible(false);
        BoutonQuitter->setText(u"Retour à l'accueil"_s);
        BoutonBases->setVisible(false);
        BoutonOptions->setVisible(false);
        break;
    default:
        break;
    }
    IconePage->update();
    MettreAJourEtat();
    // Shown over the old page, which the page panel hides right after; nothing is painted in between.
    if (page >= 0 && page < PanneauPages->count()) {
        mPages[page]->show();
        mPages[page]->raise();
    }
    PlacerFocus();
}

void WndMain::PlacerFocus()
{
    // Where the user goes on from the page shown. The toolkit would leave the focus on the pressed button, or
    // hand it on along the tab chain when that button is hidden or disabled (the bottom row is disabled during
    // the options page's read and during a run): a Return there would then go back a page or quit. So the
    // focus is always put in the page: Return from there presses the forward button, or chooses what is still
    // missing.
    QWidget *cible = nullptr;
    switch (mPageCourante) {
    case 0:
        cible = mPageChoix->PremierControle(BoutonSuivant->isEnabled() && !BoutonSuivant->isHidden());
        if (!cible)
            cible = BoutonSuivant;
        break;
    case 1:
        cible = mPageOptions->PremierControle();
        break;
    case 2:
        cible = mPageDeroulement->PremierControle();
        break;
    case 3:
        cible = mPageGestion->PremierControle();
        break;
    default:
        break;
    }
    if (cible)
        mFocusPlace.Placer(cible);
    else
        mFocusPlace.Retenir(focusWidget());
}

void WndMain::ReplacerFocus()
{
    if (mFocusPlace.Inchange() && (mPageCourante == 0 || mPageCourante == 1))
        PlacerFocus();
}

WndMain::RetenueFocus::RetenueFocus(WndMain &fenetre)
    : mFenetre(fenetre)
{
    ++mFenetre.mRetenuesFocus;
}

WndMain::RetenueFocus::~RetenueFocus()
{
    if (--mFenetre.mRetenuesFocus == 0)
        mFenetre.RelacherFocus();
}

WndMain::PlacementDerriere::PlacementDerriere(WndMain &fenetre, QWidget *depuis)
{
    mConnexion = connect(qApp, &QApplication::focusChanged, &fenetre,
        [&fenetre, depuis = QPointer<QWidget>(depuis), this](QWidget *, QWidget *focus) {
            if (!focus || focus->window() == &fenetre || fenetre.isActiveWindow())
                return;
            disconnect(mConnexion);
            fenetre.PlacerFocusApres(depuis);
        });
}

WndMain::PlacementDerriere::~PlacementDerriere()
{
    disconnect(mConnexion);
}

void WndMain::RelacherFocus()
{
    // A focus held on a control that has been hidden or disabled meanwhile, and that nothing placed since, goes
    // on along the tab chain as the toolkit would have sent it.
    QWidget *focus = focusWidget();
    if (focus && (!focus->isEnabled() || !focus->isVisibleTo(this)))
        focusNextPrevChild(true);
}

WndMain::SansFocus::SansFocus(WndMain &fenetre)
{
    // Forgotten first: a control that refuses the focus would still get it back with the window's activation.
    if (QWidget *focus = fenetre.focusWidget())
        focus->clearFocus();
    const QList<QWidget *> controles = fenetre.findChildren<QWidget *>();
    for (QWidget *controle : controles) {
        if (controle->focusPolicy() != Qt::NoFocus) {
            mPolitiques.append({controle, controle->focusPolicy()});
            controle->setFocusPolicy(Qt::NoFocus);
        }
    }
}

WndMain::SansFocus::~SansFocus()
{
    for (const auto &[controle, politique] : std::as_const(mPolitiques)) {
        if (controle)
            controle->setFocusPolicy(politique);
    }
}

bool WndMain::focusNextPrevChild(bool suivant)
{
    // Also how the toolkit moves the focus off a control that it hides or disables: while the focus is held,
    // it stays there until it is placed.
    if (mRetenuesFocus > 0)
        return true;
    return QMainWindow::focusNextPrevChild(suivant);
}

void WndMain::PlacerFocusApres(QWidget *controle)
{
    // Nothing that the results page or the management page shows depends on what a window opened from it changes,
    // so the control the user pressed is still where they are: Return there opens the preview, the help or the
    // list again, which is harmless, where the run's log would have passed Return to "Nouveau traitement" and
    // dropped the results. The choice and options pages may have lost a choice meanwhile: they keep PlacerFocus.
    // A window opened from a menu there gives the focus back to the control of the page that had it, so that
    // Return does what it did before the menu was used.
    if (!controle)
        controle = focusWidget();
    const bool pageDuControle = controle && (mPageCourante == 2 || mPageCourante == 3)
        && mPages[mPageCourante]->isAncestorOf(controle) && !EstBoutonRetour(controle);
    if (pageDuControle && controle->isEnabled() && controle->isVisible()) {
        mFocusPlace.Placer(controle);
        return;
    }
    PlacerFocus();
}

bool WndMain::EstBoutonRetour(const QWidget *controle) const
{
    // The bottom row's "Quitter" / "Étape précédente" / "Retour à l'accueil", and the home tile captioned like it.
    return controle && (controle == BoutonQuitter || mPageGestion->EstTuileRetour(controle));
}

void WndMain::FocusChange(QWidget *ancien, QWidget *focus)
{
    if (!focus || focus->window() != this)
        return;
    if (EstBoutonRetour(focus) && focus != mDernierFocus) {
        // Within the window, the control left behind tells who moved the focus: the user leaves a control that
        // can still take it, whereas the toolkit hands it on from a control just disabled or hidden (a reload of
        // the choices disables "Étape suivante", a page change hides its controls). Coming back from another
        // window, the window gets the control it last had, unless the toolkit moved it while the other window
        // was active.
        const bool interne = ancien && ancien->window() == this;
        if (!interne || !ancien->isEnabled() || ancien->isHidden() || !ancien->isVisible()) {
            PlacerFocus();
            if (QApplication::focusWidget() != focus)
                return;
        }
    }
    mDernierFocus = focus;
    SuivreFocus(focus);
}

void WndMain::SuivreFocus(QWidget *focus)
{
    // Return presses the focused push button, else "Étape suivante" (keyPressEvent): the default frame says
    // which. Outside a dialog the toolkit draws the focused button as the default one but, once the focus has
    // left it, never gives the frame back to the window's default button; this does.
    if (!focus || focus->window() != this)
        return;
    auto *bouton = qobject_cast<QPushButton *>(focus);
    BoutonSuivant->setDefault(!bouton || bouton == BoutonSuivant);
}

void WndMain::PageSuivante()
{
    if (mPageCourante == 1) {
        if (TraitementEnCours()) {
            // One run at a time: the menus stay live during a run, so the options page can be reached again.
            Dialogues::Courant().Message(this,
                u"Un traitement est déjà en cours.\n\nAttendez qu'il soit terminé pour en lancer un autre."_s);
            return;
        }
        if (mLectureRegles->EnCours()) {
            // "Ventiler les écritures" shows the page's default until the rules are counted: the run starts
            // with the count, on what the page then shows.
            mLancementDemande = true;
            MontrerLectureRegles();
            return;
        }
        AllerA(2);
        return;
    }
    if (mPageCourante == 2) {
        // Forgetting the run changes the page's controls before the page changes: the focus is held over both.
        const RetenueFocus retenue(*this);
        NouveauTraitement();
        return;
    }
    const std::optional<Dossier> dossier = mPageChoix->DossierChoisi();
    const std::optional<JournalBanque> journal = mPageChoix->JournalChoisi();
    if (!dossier || !journal || !mPageChoix->Fichier())
        return;
    mDernierDossierId = dossier->Id;
    mDernierJournalId = journal->Id;
    AllerA(1);
}

void WndMain::RetourOuQuitter()
{
    if (mPageCourante == 1) {
        AllerA(0);
    } else if (mPageCourante == 3) {
        RetourAccueil();
    } else {
        close();
    }
}

void WndMain::RetourAccueil()
{
    const RetenueFocus retenue(*this);
    ChargerReferentiels(true, [this](bool tardive) {
        if (tardive)
            ReplacerFocus();
    });
    AllerA(0);
}

void WndMain::IconePage_Paint(QPainter &peintre)
{
    int pictogramme = 5;
    switch (mPageCourante) {
    case 1:
        pictogramme = 4;
        break;
    case 2:
        pictogramme = 2;
        break;
    case 3:
        pictogramme = 1;
        break;
    default:
        break;
    }
    Pictogramme(peintre, pictogramme, 32);
}

// Every window opened from here gives the focus back where the user goes on (PlacerFocusApres), whatever was done
// in it: the reload of the choices may have disabled the focused control, and the toolkit would then have handed
// the focus on to the button that quits.
void WndMain::OuvrirDossiers(QWidget *depuis)
{
    FabriqueFenetres::Courante().OuvrirDossiers(this);
    ApresGestion(depuis);
}

void WndMain::OuvrirJournaux(QWidget *depuis)
{
    FabriqueFenetres::Courante().OuvrirJournaux(this);
    ApresGestion(depuis);
}

void WndMain::ApresGestion(QWidget *depuis, bool relireListes)
{
    // The reloads may disable or hide the focused control: the focus is held until it is placed, so that it moves
    // once, straight to where the user goes on.
    const RetenueFocus retenue(*this);
    // While the database is held by a commit, the lists and the rules' count come later, read on a worker: the
    // focus is placed at once by what the page shows, then moved with the answer only where it changes what the
    // page asks for, and only while the user has not moved it.
    const auto placer = [this, depuis](bool tardive) {
        if (!tardive)
            PlacerFocusApres(depuis);
        else
            ReplacerFocus();
    };
    const auto options = [this, placer, depuis](bool tardive) {
        const RetenueFocus retenueOptions(*this);
        if (mPageCourante == 1) {
            // The options page shows the choices carried from the choice page, and "Lancer le traitement" would
            // run on them: a client file or journal deleted or deactivated meanwhile can only fail there, so the
            // user is taken back to choose again, the statement kept. Otherwise the page shows again what the run
            // will do with the rules, client file and journal as they are now stored.
            if (!mPageChoix->DossierChoisi() || !mPageChoix->JournalChoisi()) {
                AllerA(0);
                return;
            }
            if (!ActualiserOptions(placer) && !tardive)
                PlacerFocusApres(depuis);
            return;
        }
        placer(tardive);
    };
    if (!relireListes) {
        options(false);
    } else if (!RechargerEnGardantChoix(options)) {
        PlacerFocusApres(depuis);
    }
}

bool WndMain::RechargerEnGardantChoix(Suite ensuite)
{
    // A management window may have renamed, added, deactivated or deleted records, so the lists are read again;
    // the client file and journal shown before it opened stay chosen while they are still active, even when the
    // user had not yet gone on to the next step with them.
    const std::optional<Dossier> dossier = mPageChoix->DossierChoisi();
    const std::optional<JournalBanque> journal = mPageChoix->JournalChoisi();
    // Once a window over this one has closed, the window system gives the activation back at a later turn of the
    // event loop, and with it the focus to the control that had it before: a screen reader would announce that
    // control, then the one where the focus is placed next. Until then the lists are read without turning the
    // loop, so that the focus is placed first and announced once, where it lands.
    return ChargerListes(dossier ? dossier->Id : mDernierDossierId, journal ? journal->Id : mDernierJournalId,
        isActiveWindow(), std::move(ensuite));
}

void WndMain::OuvrirRegles(QWidget *depuis)
{
    // On the client file chosen here (on either page), so that a rule typed at once goes to the firm at work.
    const std::optional<Dossier> dossier = mPageChoix->DossierChoisi();
    {
        const PlacementDerriere placement(*this, depuis);
        FabriqueFenetres::Courante().OuvrirVentilations(this, dossier ? dossier->Id : 0);
    }
    // The lists hold no rule: only the options page, which counts the rules, is prepared again.
    ApresGestion(depuis, false);
}

void WndMain::OuvrirParametres()
{
    // Read on a worker while the database is held by a commit: the settings window opens with the answer. The
    // read has a reader of its own, so that it never drops the opening's.
    const auto refus = [this](const QString &erreur) {
        Dialogues::Courant().Message(this, u"Le paramétrage n'a pas pu être lu.\n\n"_s + erreur);
        PlacerFocus();
    };
    mLectureOptions->DefinirTexteAttente(u"Lecture du paramétrage…"_s);
    mLectureOptions->Lire<ParametreRepository::Lecture>(
        [base = Environnement::Base] { return ParametreRepository::Lire(base); },
        [this, refus](const ParametreRepository::Lecture &lecture) {
            if (!lecture.Parametrage) {
                refus(lecture.Erreur);
                return;
            }
            if (lecture.Parametrage->MotDePasseDefini()
                && !FabriqueFenetres::Courante().DemanderMotDePasse(this, *lecture.Parametrage)) {
                PlacerFocus();
                return;
            }
            {
                const PlacementDerriere placement(*this, nullptr);
                FabriqueFenetres::Courante().OuvrirParametres(this);
            }
            ApresGestion(nullptr);
        },
        LectureSansAttente::Place::Ici, refus);
}

void WndMain::ConstruireMenus()
{
    auto *barre = new QMenuBar(this);
    barre->setObjectName(u"BarreMenus"_s);
    const auto ajouter = [this](QMenu *menu, const QString &nom, const QString &legende,
                             const QKeySequence &raccourci, std::function<void()> action) {
        auto *element = new QAction(legende, this);
        element->setObjectName(nom);
        if (!raccourci.isEmpty())
            element->setShortcut(raccourci);
        connect(element, &QAction::triggered, this, std::move(action));
        menu->addAction(element);
        return element;
    };

    QMenu *fichier = barre->addMenu(u"&Fichier"_s);
    fichier->setObjectName(u"MenuFichier"_s);
    mMenuOuvrir = ajouter(fichier, u"MenuOuvrir"_s, u"&Ouvrir un relevé…"_s, QKeySequence(u"Ctrl+O"_s),
        [this] { MenuOuvrirChoisi(); });
    mMenuQuitter
        = ajouter(fichier, u"MenuQuitter"_s, u"&Quitter"_s, QKeySequence(u"Ctrl+Q"_s), [this] { close(); });

    QMenu *bases = barre->addMenu(u"&Bases"_s);
    bases->setObjectName(u"MenuBases"_s);
    mMenuDossiers = ajouter(
        bases, u"MenuDossiers"_s, u"&Dossiers clients…"_s, QKeySequence(), [this] { OuvrirDossiers(); });
    mMenuJournaux = ajouter(
        bases, u"MenuJournaux"_s, u"&Journaux de banque…"_s, QKeySequence(), [this] { OuvrirJournaux(); });
    mMenuRegles = ajouter(
        bases, u"MenuRegles"_s, u"&Règles de ventilation…"_s, QKeySequence(), [this] { OuvrirRegles(); });

    QMenu *aide = barre->addMenu(u"&Aide"_s);
    aide->setObjectName(u"MenuAide"_s);
    mMenuManuel = ajouter(aide, u"MenuManuel"_s, u"&Manuel utilisateur"_s, QKeySequence(Qt::Key_F1),
        [this] { OuvrirManuel(); });
    mMenuAide = ajouter(
        aide, u"MenuAideImport"_s, u"Aide à l'&import Coala"_s, QKeySequence(), [this] { MenuAideChoisi(); });
    mMenuMaj = ajouter(aide, u"MenuMaj"_s, u"Rechercher une &mise à jour…"_s, QKeySequence(),
        [this] { VerifierMiseAJour(false); });
    mMenuAPropos = ajouter(
        aide, u"MenuAPropos"_s, u"À &propos de Quillmare"_s, QKeySequence(), [this] { MenuAProposChoisi(); });

    // The menu bar takes its height from the window, not from the content area: the content keeps its size.
    const QSize contenu = centralWidget()->size();
    setMenuBar(barre);
    if (!isMaximized() && !isFullScreen())
        resize(contenu.width(), contenu.height() + barre->sizeHint().height());
}

void WndMain::MenuOuvrirChoisi()
{
    // Leaving the processing page forgets its statement, as "Nouveau traitement" does: a cancelled file dialog
    // must not leave the choice page ready to process the same statement again. A run still under way goes on
    // (its worker holds its own copy of the file) and keeps its results; the options page refuses a second run
    // until it has finished.
    {
        // Forgetting the statement changes the page's controls before the page changes: the focus is held over
        // both.
        const RetenueFocus retenue(*this);
        if (mPageCourante == 2)
            OublierReleve();
        if (mPageCourante != 0)
            AllerA(0);
    }
    ChoisirFichier();
    PlacerFocus();
}

void WndMain::MenuAideChoisi()
{
    // Lines of a run whose worker has not finished are never read: the help window then gets none.
    const ConversionService *service = Service();
    FabriqueFenetres::Courante().OuvrirAideImportCoala(this, service ? service->Ecritures() : LignesLot());
    // On the results page the item does what the page's own button does: Return there opens the help again.
    PlacerFocusApres(
        mPageCourante == 2 ? mPageDeroulement->BoutonSortie(PageDeroulement::Sortie::AideImport) : nullptr);
}

void WndMain::MenuAProposChoisi()
{
    Dialogues::Courant().Message(this,
        u"Quillmare "_s + Environnement::VersionCourte() + u"\nRévision des sources : "_s
            + VersionApplication::Revision()
            + u"\n\nConversion de relevés bancaires en écritures comptables.\n\nÉditeur : Marbelot"_s);
    PlacerFocusApres(nullptr);
}

QString WndMain::FichierManuel() const
{
    const QString dossier = DossierExecutable::Chemin();
    if (dossier.isEmpty() || !QFileInfo(dossier).isDir())
        return {};
    const QFileInfo fichier(QDir(dossier).filePath(NomManuel));
    if (fichier.isSymLink())
        return fichier.symLinkTarget();
    return fichier.absoluteFilePath();
}

void WndMain::OuvrirManuel()
{
    const QString fichier = FichierManuel();
    if (fichier.isEmpty() || !QFileInfo::exists(fichier)) {
        Dialogues::Courant().Message(this,
            u"Le manuel utilisateur n'a pas été trouvé.\n\nIl devrait se trouver à côté du programme, sous le nom :\n"_s
                + NomManuel + u"\n\nRéinstallez Quillmare pour le rétablir."_s);
        PlacerFocusApres(nullptr);
        return;
    }
    if (!OuvreurSysteme::OuvrirFichier(fichier)) {
        Dialogues::Courant().Message(this,
            u"Le manuel n'a pas pu être ouvert.\n\nAucun lecteur de PDF ne semble installé sur ce poste.\n"_s
                + QDir::toNativeSeparators(fichier));
        PlacerFocusApres(nullptr);
    }
}

void WndMain::VerifierMiseAJour(bool silencieux)
{
    // The outcome may come later, through a dialog over the window: the focus is placed once it has closed.
    const QPointer<WndMain> fenetre(this);
    MiseAJour::VerifierMiseAJour(silencieux, [fenetre] {
        if (fenetre)
            fenetre->PlacerFocusApres(nullptr);
    });
}

void WndMain::closeEvent(QCloseEvent *evenement)
{
    // A close asked during a run is done once the run has stored its batch, as every window's save does: after a
    // failure the window stays on the run's page, which says why. When the program ends (a signal, the session's
    // end), the run under way is waited for (hidden meanwhile), so that neither the window nor the database it
    // uses goes away under the worker.
    // The run's life starts with "Lancer le traitement": its reading of the settings ("Préparation…") counts.
    const bool preparation = mLectureTraitement->EnCours();
    if ((TraitementEnCours() || preparation) && !TacheFond::FinDemandee()) {
        mFermetureApresTraitement = true;
        evenement->ignore();
        return;
    }
    if (preparation) {
        // The program ends: the run asked for does not start, and the log says so.
        mLectureTraitement->Abandonner();
        JournaliserHorsFil(u"Traitement non lancé : Quillmare se ferme pendant sa préparation."_s);
    }
    evenement->accept();
    if (TraitementEnCours() || LectureEnCours() || ExportEnCours())
        hide();
    // A preview being built is no longer wanted: it stops within a few thousand lines and is not shown.
    if (ApercuEnCours()) {
        mApercu->Abandonner();
        mPageDeroulement->RetablirSortie(PageDeroulement::Sortie::ApercuPdf);
        MettreAJourCurseur();
    }
    AttendreFil();
    // A read or an export under way is finished and its result shown: the export's file, which the user asked
    // for, and the application log's lines are kept; only the dialog that offers to open the file is not shown
    // any more. An error that one of them raised reaches the application's handler once both are finished.
    mFermeture = true;
    std::exception_ptr erreur;
    for (TacheFond *tache : {mLecture.get(), mExport.get()}) {
        try {
            tache->Terminer();
        } catch (...) {
            if (!erreur)
                erreur = std::current_exception();
        }
    }
    mFermeture = false;
    QMainWindow::closeEvent(evenement);
    if (erreur)
        std::rethrow_exception(erreur);
}
