#include "ui/main/WndMain.h"

#include "import/FormatReleve.h"
#include "storage/Environnement.h"
#include "ui/common/Dialogues.h"
#include "ui/common/FabriqueFenetres.h"
#include "ui/common/ToucheEntree.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/common/apparence/StylesControles.h"
#include "ui/common/apparence/Theme.h"
#include "ui/main/AideFenetre.h"
#include "ui/main/Ancrages.h"
#include "ui/main/Canevas.h"
#include "ui/main/DecompteReleve.h"
#include "ui/main/DossierReleves.h"
#include "ui/main/ExecutionTraitement.h"
#include "ui/main/FenetresGestion.h"
#include "ui/main/FocusFenetre.h"
#include "ui/main/IconePage.h"
#include "ui/main/LargeurLegende.h"
#include "ui/main/LibellePage.h"
#include "ui/main/ListesChoix.h"
#include "ui/main/MenusPrincipaux.h"
#include "ui/main/PageChoix.h"
#include "ui/main/PageDeroulement.h"
#include "ui/main/PageGestion.h"
#include "ui/main/PageOptions.h"
#include "ui/main/PeintureHorsEcran.h"
#include "ui/main/RecapitulatifOptions.h"

#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTimer>
#include <algorithm>
#include <array>
#include <functional>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// The window's content size at design: every anchored control keeps its distances to the edges it is anchored
// to, measured at this size.
constexpr QSize TailleConception(1010, 672);

// The smallest content size at which every control stays reachable and no text is cut or covered: the output
// buttons of the processing page end at 932 + 12 + 16 and its column of rows needs 580 in height.
constexpr QSize TailleMinimale(960, 580);

// The page panel's distance to the content area's left and right edges.
constexpr int PanneauGauche = 16;

// What the frame shows with each page: its title (page 0's is the program's name and version), its subtitle and the
// captions of the bottom row's two buttons ("Étape suivante" is hidden where it has none).
struct CadrePage
{
    QStringView Titre;
    QStringView SousTitre;
    QStringView Suivant;
    QStringView Quitter;
};
constexpr std::array<CadrePage, 4> CadresPages {{
    {u"", u"Choisissez le dossier, le journal et le fichier à traiter.", u"Étape suivante", u"Quitter"},
    {u"Options de traitement", u"Vérifiez le récapitulatif, puis lancez le traitement.",
        u"Lancer le traitement", u"Étape précédente"},
    {u"Traitement en cours", u"Les écritures produites sont copiées dans le presse-papiers.",
        u"Nouveau traitement", u"Quitter"},
    {u"Gestion des bases", u"Dossiers clients, journaux de banque et règles de ventilation.", u"",
        u"Retour à l'accueil"},
}};

} // namespace

WndMain::WndMain()
    : mDecompte(std::make_unique<DecompteReleve>(this))
{
    _Layout();
    CreateControls();
    CreerFocus();
    // Page 0 says which of its reads it waits for, or why one failed (MettreAJourEtat); the options page says it of
    // the rules' count (RecapitulatifOptions).
    mListes = std::make_unique<ListesChoix>(this, mPageChoix);
    connect(mPageChoix, &PageChoix::CreationDossierDemandee, mListes.get(), &ListesChoix::CreerDossier);
    connect(mPageChoix, &PageChoix::CreationJournalDemandee, mListes.get(), &ListesChoix::CreerJournal);
    // A client file or journal just created is the menu's choice now: said as the menu shows it, with its label,
    // where the focus is (a reader ignores a menu's change of name).
    connect(mListes.get(), &ListesChoix::ChoixCree, this, [this](bool tardive, const QString &choix) {
        if (tardive)
            mFocus->Replacer();
        if (QWidget *porteur = PorteurAnnonce();
            porteur && !choix.isEmpty() && porteur->window()->isActiveWindow())
            Accessibilite::Annoncer(porteur, choix);
    });
    mRecapitulatif = std::make_unique<RecapitulatifOptions>(
        this, mPageChoix, mPageOptions, [this] { return mPageCourante == 1; },
        [this]() -> std::shared_ptr<void> { return std::make_shared<FocusFenetre::Retenue>(*mFocus); });
    connect(
        mRecapitulatif.get(), &RecapitulatifOptions::ReponseTardive, this, [this] { mFocus->Replacer(); });
    connect(mRecapitulatif.get(), &RecapitulatifOptions::LancementDu, this, [this] { PageSuivante(); });
    connect(mRecapitulatif.get(), &RecapitulatifOptions::DecompteMontre, this,
        [this](bool lancable, const QString &echec) {
            BoutonSuivant->setEnabled(lancable);
            // "Lancer le traitement" now does nothing: the reason is said where the user is.
            if (!echec.isEmpty())
                Accessibilite::Annoncer(PorteurAnnonce(), echec);
        });
    connect(mPageOptions, &PageOptions::CompteChange, this, [this] { BoutonSuivant->setEnabled(true); });
    mGestion = std::make_unique<FenetresGestion>(
        this, *mFocus, *mListes, *mRecapitulatif, mPageChoix, [this] { return mPageCourante == 1; });
    connect(mGestion.get(), &FenetresGestion::ChoixPerdu, this, [this] { AllerA(0); });
    connect(mGestion.get(), &FenetresGestion::LectureChange, this, [this] { MettreAJourEtat(); });
    connect(mListes.get(), &ListesChoix::EtatChange, this, [this] { MettreAJourEtat(); });
    mAide = new AideFenetre(this);
    connect(mAide, &AideFenetre::Fini, this, [this] { mFocus->PlacerApres(nullptr); });
    // The opening runs once the event loop turns, like the opening event of a shown window.
    QTimer::singleShot(0, this, [this] { Event_Opening(); });
}

WndMain::~WndMain()
{
    // The window's own part is gone before the base widget hides it, which moves the focus once more.
    mFocus->Arreter();
    mExecution.reset();
    mDecompte->Abandonner();
}

void WndMain::_Layout()
{
    StylesControles::DefinirCouleurFond(this, QColor(255, 255, 255));
    mContenu = new QWidget(this);
    mContenu->setObjectName(u"Contenu"_s);
    mContenu->setMinimumSize(TailleMinimale);
    mContenu->setMaximumSize(32000, 32000);
    mContenu->installEventFilter(this);
    setCentralWidget(mContenu);
    setWindowTitle(u"Quillmare"_s);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
        | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(TailleConception);
    mAncrages = std::make_unique<Ancrages>(mContenu, TailleConception);
}

void WndMain::CreateControls()
{
    _CreateControls0();
    _CreateControls1();
    AppliquerAncrages();
    mPageGestion->RepositionnerGestion();
}

void WndMain::_CreateControls0()
{
    IconePage = mAncrages->Creer<Canevas>(u"IconePage"_s, QRect(16, 20, 32, 32), true, true, false, false);
    IconePage->DefinirPeinture([this](QPainter &peintre) { PeindreIconePage(peintre, mPageCourante, 32); });
    // The 30-point bold title needs a taller line than the layout's 39 pixels with the fonts used here.
    TitrePage = mAncrages->Libelle(u"TitrePage"_s, QRect(60, 10, 800, 47), QString());
    SousTitre = mAncrages->Libelle(u"SousTitre"_s, QRect(60, 58, 800, 25), QString());
    PanneauPages = mAncrages->Creer<QStackedWidget>(
        u"PanneauPages"_s, QRect(16, 110, 978, 508), true, true, true, true);
    PanneauPages->setFocusPolicy(Qt::NoFocus);
    mPageChoix = new PageChoix(PanneauPages);
    mPageOptions = new PageOptions(PanneauPages);
    mPageDeroulement = new PageDeroulement(PanneauPages);
    mPageGestion = new PageGestion(PanneauPages);
    for (QWidget *page :
        std::initializer_list<QWidget *> {mPageChoix, mPageOptions, mPageDeroulement, mPageGestion}) {
        page->setObjectName(u"Page"_s + QString::number(mPages.size()));
        PanneauPages->addWidget(page);
        mPages.append(page);
    }
    PanneauPages->setCurrentIndex(0);
    connect(mPageGestion, &PageGestion::DossiersDemandes, this,
        [this](QWidget *depuis) { mGestion->OuvrirDossiers(depuis); });
    connect(mPageGestion, &PageGestion::JournauxDemandes, this,
        [this](QWidget *depuis) { mGestion->OuvrirJournaux(depuis); });
    connect(mPageGestion, &PageGestion::ReglesDemandees, this,
        [this](QWidget *depuis) { mGestion->OuvrirRegles(depuis); });
    connect(mPageGestion, &PageGestion::AccueilDemande, this, [this] { RetourAccueil(); });

    connect(mPageChoix, &PageChoix::DossierChange, this, [this] { mListes->DossierChange(); });
    connect(mPageChoix, &PageChoix::JournalChange, this, [this] { MettreAJourEtat(); });
    connect(mPageChoix, &PageChoix::FichierDemande, this, [this] { ChoisirFichier(); });
}

void WndMain::_CreateControls1()
{
    RelierExecution();

    BoutonBases = mAncrages->Bouton(u"BoutonBases"_s, QRect(16, 634, 140, 34), true, false, true, u"Bases"_s);
    connect(BoutonBases, &QPushButton::clicked, this, [this] { AllerA(3); });
    BoutonOptions
        = mAncrages->Bouton(u"BoutonOptions"_s, QRect(164, 634, 140, 34), true, false, true, u"Options"_s);
    connect(BoutonOptions, &QPushButton::clicked, this, [this] { mGestion->OuvrirParametres(); });
    BoutonQuitter
        = mAncrages->Bouton(u"BoutonQuitter"_s, QRect(666, 634, 140, 34), false, true, true, u"Quitter"_s);
    connect(BoutonQuitter, &QPushButton::clicked, this, [this] { RetourOuQuitter(); });
    BoutonSuivant = mAncrages->Bouton(
        u"BoutonSuivant"_s, QRect(814, 634, 180, 34), false, true, true, u"Étape suivante"_s);
    BoutonSuivant->setDefault(true);
    connect(BoutonSuivant, &QPushButton::clicked, this, [this] { PageSuivante(); });
}

void WndMain::AppliquerAncrages()
{
    mAncrages->Appliquer();
    // The page panel lays out only the page it shows; the others are laid out here, so that their controls stand
    // where they will be shown before they are.
    for (QWidget *page : std::as_const(mPages)) {
        if (page->layout() && page != PanneauPages->currentWidget()) {
            page->setGeometry(PanneauPages->contentsRect());
            page->layout()->setGeometry(page->rect());
        }
    }
}

bool WndMain::eventFilter(QObject *objet, QEvent *evenement)
{
    if (objet == mContenu && evenement->type() == QEvent::Resize) {
        AppliquerAncrages();
        Event_Resized();
    }
    return QMainWindow::eventFilter(objet, evenement);
}

void WndMain::Event_Opening()
{
    setWindowTitle(u"Quillmare "_s + Environnement::VersionCourte());
    StylesControles::DefinirCouleurFond(this, Theme::CouleurFond());
    mPageCourante = 0;
    AppliquerTheme();
    AjusterLargeurs();
    mPageDeroulement->PreparerListes();
    ConstruireMenus();
    DefinirOrdreTabulation();
    // While the database is held by a commit (the start-up's purge starts as the window shows), page 0 shows at
    // once and its lists come with the answer.
    // The first-run wizard gone, the window is activated again while the lists are read, before page 0 says where
    // the focus goes: it takes none until then, and the focus lands once, where page 0 puts it.
    const auto listes = [this](bool tardive) {
        const FocusFenetre::Retenue retenue(*mFocus);
        const bool apresAssistant = mListes->ApresAssistant();
        {
            std::optional<FocusFenetre::SansFocus> attente;
            if (apresAssistant)
                attente.emplace(*this);
            mListes->Charger(true, [this](bool listesTardives) {
                if (listesTardives)
                    mFocus->Replacer();
            });
        }
        if (!tardive)
            AllerA(0);
        else if (apresAssistant)
            mFocus->Placer();
    };
    const auto avantListes = [this, listes](std::optional<qint64> avantAssistant, bool tardive) {
        if (avantAssistant)
            mListes->NoterAvantAssistant(*avantAssistant);
        listes(tardive);
    };
    if (!mGestion->OuvrirAssistantSiNecessaire(avantListes))
        AllerA(0);
    mAide->VerifierMiseAJour(true);
    QTimer::singleShot(0, this, [this] { PreparerPageTraitement(); });
}

void WndMain::Event_Resized()
{
    mPageDeroulement->RepositionnerTraitement();
    mPageGestion->RepositionnerGestion();
}

void WndMain::AppliquerTheme()
{
    StylerLibelle(TitrePage, Theme::FonteInterface(30, true), Theme::CouleurTexte());
    StylerLibelle(SousTitre, Theme::FonteInterface(12), Theme::CouleurTexteSecondaire());
    mPageChoix->AppliquerTheme();
    mPageOptions->AppliquerTheme();
    mPageDeroulement->AppliquerTheme();
    for (QPushButton *bouton : {BoutonBases, BoutonOptions, BoutonSuivant, BoutonQuitter})
        StylesControles::AppliquerBouton(bouton);
    mPageGestion->AppliquerTheme();
}

void WndMain::DefinirOrdreTabulation()
{
    // One chain over every page: the stops of the page shown come first, then the bottom row (Suivant, Quitter,
    // Bases, Options), then back to the page. Hidden pages and disabled controls are skipped by the toolkit.
    QList<QWidget *> chaine = mPageChoix->OrdreTabulation();
    chaine << mPageOptions->OrdreTabulation();
    chaine << mPageDeroulement->OrdreTabulation();
    chaine << mPageGestion->OrdreTabulation();
    chaine << QList<QWidget *> {BoutonSuivant, BoutonQuitter, BoutonBases, BoutonOptions};
    for (qsizetype i = 0; i + 1 < chaine.size(); ++i)
        QWidget::setTabOrder(chaine[i], chaine[i + 1]);
}

void WndMain::keyPressEvent(QKeyEvent *evenement)
{
    // A main window has no default or cancel button of its own. Enter reaches the window only from a control that
    // does not take it (a focused push button presses itself): it presses "Étape suivante" whenever that can be
    // pressed. Escape presses the bottom-row button while it has the cancel role (pages 1 and 3).
    const int touche = evenement->key();
    if (ToucheEntree::EstEntree(evenement)) {
        if (BoutonSuivant->isVisible() && BoutonSuivant->isEnabled())
            BoutonSuivant->click();
        return;
    }
    if (touche == Qt::Key_Escape && evenement->modifiers() == Qt::NoModifier) {
        if (mQuitterAnnule && BoutonQuitter->isVisible() && BoutonQuitter->isEnabled())
            BoutonQuitter->click();
        return;
    }
    QMainWindow::keyPressEvent(evenement);
}

void WndMain::AjusterLargeurs()
{
    // The layout's widths suit the fonts it was drawn with; with wider fonts a button grows to its longest
    // caption instead of cutting it, keeping the edge it is anchored to and the gaps of its row.
    const auto conception = [this](QWidget *controle) -> QRect & { return mAncrages->Conception(controle); };
    QRect &suivant = conception(BoutonSuivant);
    QStringList legendesSuivant;
    QStringList legendesQuitter;
    for (const CadrePage &cadre : CadresPages) {
        if (!cadre.Suivant.isEmpty())
            legendesSuivant << cadre.Suivant.toString();
        legendesQuitter << cadre.Quitter.toString();
    }
    const int largeurSuivant = qMax(suivant.width(), LargeurLegende(BoutonSuivant, legendesSuivant));
    suivant.setLeft(suivant.right() + 1 - largeurSuivant);
    QRect &quitter = conception(BoutonQuitter);
    const int largeurQuitter = qMax(quitter.width(), LargeurLegende(BoutonQuitter, legendesQuitter));
    quitter = QRect(suivant.left() - 8 - largeurQuitter, quitter.top(), largeurQuitter, quitter.height());
    mPageChoix->AjusterLargeurs();
    // The window may not be narrower than the output row or the bottom row.
    // The page panel keeps 16 pixels at each side.
    mPageDeroulement->AjusterLargeurs();
    const int rangeeSorties = 2 * PanneauGauche + mPageDeroulement->LargeurMinimale();
    const int rangeeBas
        = conception(BoutonOptions).right() + 1 + 16 + (TailleConception.width() - quitter.left());
    mContenu->setMinimumWidth(std::max({TailleMinimale.width(), rangeeSorties, rangeeBas}));
    AppliquerAncrages();
    Event_Resized();
}

void WndMain::RelierExecution()
{
    mExecution = std::make_unique<ExecutionTraitement>(
        this, mPageDeroulement, [this] { return mPageCourante == 2; },
        [this] {
            return ExecutionTraitement::Choix {mPageChoix->DossierChoisi(), mPageChoix->JournalChoisi(),
                mPageChoix->Fichier(), mPageOptions->Ventiler(), mPageOptions->SansCentralisation(),
                mPageOptions->Compte()};
        });
    ExecutionTraitement *execution = mExecution.get();
    connect(execution, &ExecutionTraitement::SuivantActif, this,
        [this](bool actif) { BoutonSuivant->setEnabled(actif); });
    connect(execution, &ExecutionTraitement::QuitterActif, this,
        [this](bool actif) { BoutonQuitter->setEnabled(actif); });
    connect(execution, &ExecutionTraitement::TitreChange, TitrePage, &QLabel::setText);
    connect(execution, &ExecutionTraitement::SousTitreChange, SousTitre, &QLabel::setText);
    connect(execution, &ExecutionTraitement::Termine, this, [this] { MettreAJourEtat(); });
    connect(execution, &ExecutionTraitement::Annonce, this,
        [this](const QString &texte) { Accessibilite::Annoncer(PorteurAnnonce(), texte); });
    connect(execution, &ExecutionTraitement::TravauxChanges, this, [this] { MettreAJourCurseur(); });
    connect(execution, &ExecutionTraitement::FenetreFermee, this,
        [this](QWidget *depuis) { mFocus->PlacerApres(depuis); });
    // Queued: the run's outcome is shown and said first.
    connect(execution, &ExecutionTraitement::FermetureDue, this, &QWidget::close, Qt::QueuedConnection);
}

bool WndMain::TraitementEnCours() const
{
    return mExecution->EnCours();
}

bool WndMain::ExportEnCours() const
{
    return mExecution->ExportEnCours();
}

bool WndMain::ApercuEnCours() const
{
    return mExecution->ApercuEnCours();
}

void WndMain::PreparerPageTraitement()
{
    // The run page's first painting (its fonts, its two lists, the bar) costs tens of milliseconds, which the
    // press of "Lancer le traitement" would otherwise wait: the page is laid out, then each of its controls
    // painted once offscreen, one per turn of the event loop, while the window waits for the user. Once the page
    // is shown it paints itself.
    if (mPageTraitementPreparee || mPages.size() <= 2)
        return;
    mPageTraitementPreparee = true;
    mPageDeroulement->RepositionnerTraitement();
    PeindreHorsEcran(mPages[2], [this] { return mPageCourante == 2; });
}

void WndMain::NouveauTraitement()
{
    if (TraitementEnCours())
        return;
    mExecution->Oublier();
    OublierReleve();
    // The step line keeps its text, back in the accent colour.
    mPageDeroulement->DefinirEtape(mPageDeroulement->Etape(), 0);
    AllerA(0);
}

void WndMain::OublierReleve()
{
    // The client file and the journal stay chosen; the statement is chosen again for the next run, so that the
    // one just processed is never stored a second time by Return, Return.
    RetenirFichier(QString());
}

QWidget *WndMain::PorteurAnnonce() const
{
    // The control of the page shown that has the focus, else the page's own place for it.
    QWidget *focus = focusWidget();
    if (focus && mPages[mPageCourante]->isAncestorOf(focus) && focus->isVisible())
        return focus;
    return mPageCourante == 2 ? mPageDeroulement->PremierControle() : focus;
}

void WndMain::AllerA(qint64 page)
{
    // The focus moves once per page change, straight from where it was to where the user continues. Held while
    // the page is made ready (the pressed button may be hidden or disabled meanwhile), it is put in the new page
    // once that page is shown and before the old one is hidden: the page panel would otherwise hand it to a
    // control of the new page first, and a control still hidden would be announced to a screen reader.
    const FocusFenetre::Retenue retenue(*mFocus);
    const auto montrer = qScopeGuard([this, page] {
        if (page >= 0 && page < PanneauPages->count())
            PanneauPages->setCurrentIndex(static_cast<int>(page));
    });
    mPageCourante = page;
    mRecapitulatif->OublierLancement();
    BoutonSuivant->setVisible(true);
    BoutonSuivant->setEnabled(true);
    mQuitterAnnule = page == 1 || page == 3;
    mPageDeroulement->MontrerProgression(page == 2);

    if (page >= 0 && page < static_cast<qint64>(CadresPages.size())) {
        const CadrePage &cadre = CadresPages[static_cast<std::size_t>(page)];
        TitrePage->setText(
            page == 0 ? u"Quillmare "_s + Environnement::VersionCourte() : cadre.Titre.toString());
        SousTitre->setText(cadre.SousTitre.toString());
        if (cadre.Suivant.isEmpty())
            BoutonSuivant->setVisible(false);
        else
            BoutonSuivant->setText(cadre.Suivant.toString());
        BoutonQuitter->setText(cadre.Quitter.toString());
        BoutonBases->setVisible(page == 0);
        BoutonOptions->setVisible(page == 0);
    }
    if (page == 1)
        PreparerOptions();
    else if (page == 2)
        mExecution->Lancer();
    IconePage->update();
    MettreAJourEtat();
    // Shown over the old page, which the page panel hides right after; nothing is painted in between.
    if (page >= 0 && page < PanneauPages->count()) {
        mPages[page]->show();
        mPages[page]->raise();
    }
    mFocus->Placer();
}

QWidget *WndMain::CibleFocus() const
{
    switch (mPageCourante) {
    case 0:
        if (QWidget *cible
            = mPageChoix->PremierControle(BoutonSuivant->isEnabled() && !BoutonSuivant->isHidden()))
            return cible;
        return BoutonSuivant;
    case 1:
        return mPageOptions->PremierControle();
    case 2:
        return mPageDeroulement->PremierControle();
    case 3:
        return mPageGestion->PremierControle();
    default:
        return nullptr;
    }
}

void WndMain::CreerFocus()
{
    FocusFenetre::Regles regles;
    regles.Cible = [this] { return CibleFocus(); };
    regles.GardeSonFocus = [this](QWidget *controle) {
        return (mPageCourante == 2 || mPageCourante == 3) && mPages[mPageCourante]->isAncestorOf(controle);
    };
    regles.EstBoutonRetour = [this](const QWidget *controle) {
        return controle && (controle == BoutonQuitter || mPageGestion->EstTuileRetour(controle));
    };
    regles.Replacable = [this] { return mPageCourante == 0 || mPageCourante == 1; };
    regles.Avancer = [this] { focusNextPrevChild(true); };
    mFocus = std::make_unique<FocusFenetre>(this, BoutonSuivant, std::move(regles));
}

bool WndMain::focusNextPrevChild(bool suivant)
{
    // Also how the toolkit moves the focus off a control that it hides or disables: while the focus is held,
    // it stays there until it is placed.
    if (mFocus && mFocus->Retenu())
        return true;
    return QMainWindow::focusNextPrevChild(suivant);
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
        if (mRecapitulatif->EnLecture()) {
            mRecapitulatif->DemanderLancement();
            return;
        }
        AllerA(2);
        return;
    }
    if (mPageCourante == 2) {
        // Forgetting the run changes the page's controls before the page changes: the focus is held over both.
        const FocusFenetre::Retenue retenue(*mFocus);
        NouveauTraitement();
        return;
    }
    const std::optional<Dossier> dossier = mPageChoix->DossierChoisi();
    const std::optional<JournalBanque> journal = mPageChoix->JournalChoisi();
    if (!dossier || !journal || !mPageChoix->Fichier())
        return;
    mListes->RetenirChoix(dossier->Id, journal->Id);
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
    const FocusFenetre::Retenue retenue(*mFocus);
    mListes->Charger(true, [this](bool tardive) {
        if (tardive)
            mFocus->Replacer();
    });
    AllerA(0);
}

void WndMain::ConstruireMenus()
{
    mMenus = new MenusPrincipaux(this, *mGestion, *mAide);
    connect(mMenus, &MenusPrincipaux::OuvrirDemande, this, [this] { MenuOuvrirChoisi(); });
    connect(mMenus, &MenusPrincipaux::QuitterDemande, this, &QWidget::close);
    connect(mMenus, &MenusPrincipaux::AideImportDemandee, this, [this] { MenuAideChoisi(); });
    // The menu bar takes its height from the window, not from the content area: the content keeps its size.
    const QSize contenu = centralWidget()->size();
    setMenuBar(mMenus->Barre());
    if (!isMaximized() && !isFullScreen())
        resize(contenu.width(), contenu.height() + mMenus->Barre()->sizeHint().height());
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
        const FocusFenetre::Retenue retenue(*mFocus);
        if (mPageCourante == 2)
            OublierReleve();
        if (mPageCourante != 0)
            AllerA(0);
    }
    ChoisirFichier();
    mFocus->Placer();
}

void WndMain::MenuAideChoisi()
{
    // Lines of a run whose worker has not finished are never read: the help window then gets none.
    FabriqueFenetres::Courante().OuvrirAideImportCoala(this, mExecution->Ecritures());
    // On the results page the item does what the page's own button does: Return there opens the help again.
    mFocus->PlacerApres(
        mPageCourante == 2 ? mPageDeroulement->BoutonSortie(PageDeroulement::Sortie::AideImport) : nullptr);
}

void WndMain::closeEvent(QCloseEvent *evenement)
{
    // A close asked during a run is done once the run has stored its batch, as every window's save does: after a
    // failure the window stays on the run's page, which says why. When the program ends (a signal, the session's
    // end), the run under way is waited for (hidden meanwhile), so that neither the window nor the database it
    // uses goes away under the worker.
    // The run's life starts with "Lancer le traitement": its reading of the settings ("Préparation…") counts.
    if (!mExecution->FermetureAcceptee()) {
        evenement->ignore();
        return;
    }
    evenement->accept();
    if (TraitementEnCours() || LectureEnCours() || ExportEnCours())
        hide();
    mExecution->AbandonnerApercu();
    mExecution->AttendreFil();
    // A read or an export under way is finished and its result shown: the export's file, which the user asked
    // for, and the application log's lines are kept; only the dialog that offers to open the file is not shown
    // any more. An error that one of them raised reaches the application's handler once both are finished.
    std::exception_ptr erreur;
    for (const auto &terminer : {std::function<void()>([this] { mDecompte->Terminer(); }),
             std::function<void()>([this] { mExecution->TerminerExport(); })}) {
        try {
            terminer();
        } catch (...) {
            if (!erreur)
                erreur = std::current_exception();
        }
    }
    QMainWindow::closeEvent(evenement);
    if (erreur)
        std::rethrow_exception(erreur);
}

void WndMain::MettreAJourEtat()
{
    if (mPageCourante != 0)
        return;
    PageChoix::Lectures lectures;
    QStringList echecs = mGestion->Echecs();
    echecs << mListes->Echec();
    for (const QString &echec : std::as_const(echecs)) {
        if (lectures.Echec.isEmpty())
            lectures.Echec = echec;
    }
    lectures.Parametrage = mGestion->ParametrageEnLecture();
    lectures.Dossiers = mListes->DossiersEnLecture();
    BoutonSuivant->setEnabled(mPageChoix->MettreAJourEtat(lectures));
}

void WndMain::RetenirFichier(const QString &fichier)
{
    const FormatReleve::Formats format = mPageChoix->RetenirFichier(fichier);
    if (format != FormatReleve::Formats::Inconnu)
        SousTitre->setText(u"Format reconnu : "_s + FormatReleve::LibelleFormat(format) + u"."_s);
    MettreAJourEtat();
}

void WndMain::ChoisirFichier()
{
    const QString fichier = Dialogues::Courant().ChoisirFichierAOuvrir(
        this, u"Choisissez le relevé bancaire"_s, DossierReleves::DossierInitial());
    if (fichier.isEmpty())
        return;
    DossierReleves::Retenir(fichier);
    RetenirFichier(fichier);
    // On from the file to what is still missing, else to "Étape suivante", as after a page change.
    if (mPageCourante == 0)
        mFocus->Placer();
    // A file refused is said where the focus is (nothing when none is): the window only paints its reason.
    Accessibilite::Annoncer(PorteurAnnonce(), mPageCourante == 0 ? mPageChoix->RefusFichier() : QString());
}

void WndMain::PreparerOptions()
{
    // Until the count comes nothing that would start another read, or a run on the file, can be pressed.
    const bool quitterActif = BoutonQuitter->isEnabled();
    const bool menuOuvrirActif = mMenus && mMenus->OuvrirActif();
    const bool lancee = mRecapitulatif->Preparer(
        *mDecompte, [this, quitterActif, menuOuvrirActif](std::exception_ptr erreur) {
            BoutonQuitter->setEnabled(quitterActif);
            if (mMenus)
                mMenus->ActiverOuvrir(menuOuvrirActif);
            MettreAJourCurseur();
            if (erreur) {
                // As if the read had run here: the page is left as it was, and the error reaches the
                // application's handler.
                BoutonSuivant->setEnabled(true);
                std::rethrow_exception(erreur);
            }
        });
    if (!lancee)
        return;
    // The read starts as the page is shown; AllerA holds the focus meanwhile, so disabling a focused button here
    // does not move it, and then puts it in the page.
    BoutonSuivant->setEnabled(false);
    BoutonQuitter->setEnabled(false);
    if (mMenus)
        mMenus->ActiverOuvrir(false);
    MettreAJourCurseur();
}

bool WndMain::LectureEnCours() const
{
    return mDecompte->EnCours();
}

void WndMain::MettreAJourCurseur()
{
    if (mDecompte->EnCours() || mExecution->ExportEnCours() || mExecution->ApercuEnCours())
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}
