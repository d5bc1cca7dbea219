#include "ui/main/WndMain.h"

#include "processing/ConversionService.h"
#include "storage/Environnement.h"
#include "ui/common/Dialogues.h"
#include "ui/common/ToucheEntree.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/common/apparence/StylesControles.h"
#include "ui/common/apparence/Theme.h"
#include "ui/common/attente/LectureSansAttente.h"
#include "ui/common/attente/TacheFond.h"
#include "ui/main/Canevas.h"
#include "ui/main/DecompteReleve.h"
#include "ui/main/ExecutionTraitement.h"
#include "ui/main/LargeurLegende.h"
#include "ui/main/ListesChoix.h"
#include "ui/main/PageChoix.h"
#include "ui/main/PageDeroulement.h"
#include "ui/main/PageGestion.h"
#include "ui/main/PageOptions.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// The window's content size at design: every anchored control keeps its distances to the edges it is anchored
// to, measured at this size.
constexpr int LargeurConception = 1010;
constexpr int HauteurConception = 672;

// The smallest content size at which every control stays reachable and no text is cut or covered: the output
// buttons of the processing page end at 932 + 12 + 16 and its column of rows needs 580 in height.
constexpr int LargeurMinimale = 960;
constexpr int HauteurMinimale = 580;

// The page panel's distance to the content area's left and right edges.
constexpr int PanneauGauche = 16;

} // namespace

WndMain::WndMain()
    : mDecompte(std::make_unique<DecompteReleve>(this))
    , mLectureRegles(std::make_unique<LectureSansAttente>(this))
    , mLectureParametre(std::make_unique<LectureSansAttente>(this))
    , mLectureOptions(std::make_unique<LectureSansAttente>(this))
{
    _Layout();
    CreateControls();
    // Page 0 says which of its reads it waits for, or why one failed (MettreAJourEtat); the options page says it of
    // the rules' count.
    mListes = std::make_unique<ListesChoix>(this, mPageChoix);
    connect(mListes.get(), &ListesChoix::EtatChange, this, [this] { MettreAJourEtat(); });
    for (LectureSansAttente *lecture : {mLectureParametre.get(), mLectureOptions.get()})
        lecture->DefinirSuivi([this](LectureSansAttente::Etat, const QString &) { MettreAJourEtat(); });
    mLectureRegles->DefinirSuivi([this](LectureSansAttente::Etat etat, const QString &) {
        if (etat != LectureSansAttente::Etat::Lue)
            MontrerLectureRegles();
    });
    mSuiviFocus = connect(qApp, &QApplication::focusChanged, this,
        [this](QWidget *ancien, QWidget *focus) { FocusChange(ancien, focus); });
    // The opening runs once the event loop turns, like the opening event of a shown window.
    QTimer::singleShot(0, this, [this] { Event_Opening(); });
}

WndMain::~WndMain()
{
    // The window's own part is gone before the base widget hides it, which moves the focus once more.
    disconnect(mSuiviFocus);
    mExecution.reset();
    mDecompte->Abandonner();
}

void WndMain::_Layout()
{
    StylesControles::DefinirCouleurFond(this, QColor(255, 255, 255));
    mContenu = new QWidget(this);
    mContenu->setObjectName(u"Contenu"_s);
    mContenu->setMinimumSize(LargeurMinimale, HauteurMinimale);
    mContenu->setMaximumSize(32000, 32000);
    mContenu->installEventFilter(this);
    setCentralWidget(mContenu);
    setWindowTitle(u"Quillmare"_s);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
        | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(LargeurConception, HauteurConception);
}

void WndMain::CreateControls()
{
    _CreateControls0();
    _CreateControls1();
    AppliquerAncrages();
    mPageGestion->RepositionnerGestion();
}

template <typename T>
T *WndMain::Creer(const QString &nom, QRect rect, bool gauche, bool haut, bool droite, bool bas)
{
    auto *controle = new T(mContenu);
    controle->setObjectName(nom);
    mAncrages.append(Ancrage {controle, rect, gauche, haut, droite, bas});
    controle->setGeometry(rect);
    return controle;
}

QLabel *WndMain::CreerLibelle(const QString &nom, QRect rect, const QString &texte)
{
    auto *libelle = Creer<QLabel>(nom, rect, true, true, true, false);
    StylesControles::DefinirCouleurTexte(libelle, QColor(0, 0, 0));
    libelle->setTextFormat(Qt::PlainText);
    libelle->setText(texte);
    libelle->setFocusPolicy(Qt::NoFocus);
    libelle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return libelle;
}

QPushButton *WndMain::CreerBouton(
    const QString &nom, QRect rect, bool gauche, bool droite, bool bas, const QString &texte)
{
    auto *bouton = Creer<QPushButton>(nom, rect, gauche, !bas, droite, bas);
    bouton->setText(texte);
    ToucheEntree::PreparerBouton(bouton);
    return bouton;
}

void WndMain::_CreateControls0()
{
    IconePage = Creer<Canevas>(u"IconePage"_s, QRect(16, 20, 32, 32), true, true, false, false);
    IconePage->DefinirPeinture([this](QPainter &peintre) { IconePage_Paint(peintre); });
    // The 30-point bold title needs a taller line than the layout's 39 pixels with the fonts used here.
    TitrePage = CreerLibelle(u"TitrePage"_s, QRect(60, 10, 800, 47), QString());
    SousTitre = CreerLibelle(u"SousTitre"_s, QRect(60, 58, 800, 25), QString());
    PanneauPages = Creer<QStackedWidget>(u"PanneauPages"_s, QRect(16, 110, 978, 508), true, true, true, true);
    PanneauPages->setFocusPolicy(Qt::NoFocus);
    for (int i = 0; i < 4; ++i) {
        QWidget *page = nullptr;
        if (i == 0) {
            mPageChoix = new PageChoix(PanneauPages);
            page = mPageChoix;
        } else if (i == 1) {
            mPageOptions = new PageOptions(PanneauPages);
            page = mPageOptions;
        } else if (i == 2) {
            mPageDeroulement = new PageDeroulement(PanneauPages);
            page = mPageDeroulement;
        } else {
            mPageGestion = new PageGestion(PanneauPages);
            page = mPageGestion;
        }
        page->setObjectName(u"Page"_s + QString::number(i));
        PanneauPages->addWidget(page);
        mPages.append(page);
    }
    PanneauPages->setCurrentIndex(0);
    connect(mPageGestion, &PageGestion::DossiersDemandes, this,
        [this](QWidget *depuis) { OuvrirDossiers(depuis); });
    connect(mPageGestion, &PageGestion::JournauxDemandes, this,
        [this](QWidget *depuis) { OuvrirJournaux(depuis); });
    connect(
        mPageGestion, &PageGestion::ReglesDemandees, this, [this](QWidget *depuis) { OuvrirRegles(depuis); });
    connect(mPageGestion, &PageGestion::AccueilDemande, this, [this] { RetourAccueil(); });

    connect(mPageChoix, &PageChoix::DossierChange, this, [this] { mListes->DossierChange(); });
    connect(mPageChoix, &PageChoix::JournalChange, this, [this] { MettreAJourEtat(); });
    connect(mPageChoix, &PageChoix::CreationDossierDemandee, this, [this] { CreerDossier(); });
    connect(mPageChoix, &PageChoix::CreationJournalDemandee, this, [this] { CreerJournal(); });
    connect(mPageChoix, &PageChoix::FichierDemande, this, [this] { ChoisirFichier(); });
}

void WndMain::_CreateControls1()
{
    RelierExecution();

    BoutonBases = CreerBouton(u"BoutonBases"_s, QRect(16, 634, 140, 34), true, false, true, u"Bases"_s);
    connect(BoutonBases, &QPushButton::clicked, this, [this] { AllerA(3); });
    BoutonOptions
        = CreerBouton(u"BoutonOptions"_s, QRect(164, 634, 140, 34), true, false, true, u"Options"_s);
    connect(BoutonOptions, &QPushButton::clicked, this, [this] { OuvrirParametres(); });
    BoutonQuitter
        = CreerBouton(u"BoutonQuitter"_s, QRect(666, 634, 140, 34), false, true, true, u"Quitter"_s);
    connect(BoutonQuitter, &QPushButton::clicked, this, [this] { RetourOuQuitter(); });
    BoutonSuivant
        = CreerBouton(u"BoutonSuivant"_s, QRect(814, 634, 180, 34), false, true, true, u"Étape suivante"_s);
    BoutonSuivant->setDefault(true);
    connect(BoutonSuivant, &QPushButton::clicked, this, [this] { PageSuivante(); });
}

void WndMain::AppliquerAncrages()
{
    const int dx = mContenu->width() - LargeurConception;
    const int dy = mContenu->height() - HauteurConception;
    for (const Ancrage &ancrage : std::as_const(mAncrages)) {
        QRect rect = ancrage.Conception;
        if (ancrage.Droite) {
            if (ancrage.Gauche)
                rect.setWidth(rect.width() + dx);
            else
                rect.moveLeft(rect.left() + dx);
        }
        if (ancrage.Bas) {
            if (ancrage.Haut)
                rect.setHeight(rect.height() + dy);
            else
                rect.moveTop(rect.top() + dy);
        }
        ancrage.Controle->setGeometry(rect);
    }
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
        const RetenueFocus retenue(*this);
        const bool apresAssistant = mListes->ApresAssistant();
        {
            std::optional<SansFocus> attente;
            if (apresAssistant)
                attente.emplace(*this);
            mListes->Charger(true, [this](bool listesTardives) {
                if (listesTardives)
                    ReplacerFocus();
            });
        }
        if (!tardive)
            AllerA(0);
        else if (apresAssistant)
            PlacerFocus();
    };
    if (!OuvrirAssistantSiNecessaire(listes))
        AllerA(0);
    VerifierMiseAJour(true);
    QTimer::singleShot(0, this, [this] { PreparerPageTraitement(); });
}

void WndMain::Event_Resized()
{
    mPageDeroulement->RepositionnerTraitement();
    mPageGestion->RepositionnerGestion();
}

void WndMain::AppliquerBouton(QPushButton *bouton)
{
    StylesControles::AppliquerBouton(bouton);
}

void WndMain::AppliquerTheme()
{
    const auto libelleStyle = [](QLabel *libelle, const QFont &fonte, const QColor &couleur) {
        libelle->setFont(fonte);
        StylesControles::DefinirCouleurTexte(libelle, couleur);
    };
    libelleStyle(TitrePage, Theme::FonteInterface(30, true), Theme::CouleurTexte());
    libelleStyle(SousTitre, Theme::FonteInterface(12), Theme::CouleurTexteSecondaire());
    mPageChoix->AppliquerTheme();
    mPageOptions->AppliquerTheme();
    mPageDeroulement->AppliquerTheme();
    for (QPushButton *bouton : {BoutonBases, BoutonOptions, BoutonSuivant, BoutonQuitter})
        AppliquerBouton(bouton);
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

int WndMain::LargeurNecessaire(QPushButton *bouton, const QStringList &legendes)
{
    return LargeurLegende(bouton, legendes);
}

void WndMain::AjusterLargeurs()
{
    // The layout's widths suit the fonts it was drawn with; with wider fonts a button grows to its longest
    // caption instead of cutting it, keeping the edge it is anchored to and the gaps of its row.
    const auto conception = [this](QWidget *controle) -> QRect & {
        for (Ancrage &ancrage : mAncrages) {
            if (ancrage.Controle == controle)
                return ancrage.Conception;
        }
        Q_UNREACHABLE();
    };
    QRect &suivant = conception(BoutonSuivant);
    const int largeurSuivant = qMax(suivant.width(),
        LargeurNecessaire(
            BoutonSuivant, {u"Étape suivante"_s, u"Lancer le traitement"_s, u"Nouveau traitement"_s}));
    suivant.setLeft(suivant.right() + 1 - largeurSuivant);
    QRect &quitter = conception(BoutonQuitter);
    const int largeurQuitter = qMax(quitter.width(),
        LargeurNecessaire(BoutonQuitter, {u"Quitter"_s, u"Étape précédente"_s, u"Retour à l'accueil"_s}));
    quitter = QRect(suivant.left() - 8 - largeurQuitter, quitter.top(), largeurQuitter, quitter.height());
    mPageChoix->AjusterLargeurs();
    // The window may not be narrower than the output row or the bottom row.
    // The page panel keeps 16 pixels at each side.
    mPageDeroulement->AjusterLargeurs();
    const int rangeeSorties = 2 * PanneauGauche + mPageDeroulement->LargeurMinimale();
    const int rangeeBas = conception(BoutonOptions).right() + 1 + 16 + (LargeurConception - quitter.left());
    mContenu->setMinimumWidth(std::max({LargeurMinimale, rangeeSorties, rangeeBas}));
    AppliquerAncrages();
    Event_Resized();
}

void WndMain::RelierExecution()
{
    mExecution = std::make_unique<ExecutionTraitement>(
        this, mPageDeroulement, [this] { return mPageCourante == 2; },
        [this] {
            return ExecutionTraitement::Choix {mPageChoix->DossierChoisi(), mPageChoix->JournalChoisi(),
                mPageChoix->Fichier(), mPageOptions->Ventiler(), mPageOptions->SansCentralisation()};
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
        [this](QWidget *depuis) { PlacerFocusApres(depuis); });
    // Queued: the run's outcome is shown and said first.
    connect(execution, &ExecutionTraitement::FermetureDue, this, &QWidget::close, Qt::QueuedConnection);
    connect(mPageDeroulement, &PageDeroulement::CopieDemandee, execution, &ExecutionTraitement::Copier);
    connect(
        mPageDeroulement, &PageDeroulement::ExportDemande, execution, &ExecutionTraitement::ExporterExcel);
    connect(mPageDeroulement, &PageDeroulement::ApercuPdfDemande, execution,
        &ExecutionTraitement::OuvrirApercuPdf);
    connect(mPageDeroulement, &PageDeroulement::AideImportDemandee, execution,
        &ExecutionTraitement::OuvrirAideImport);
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
    auto controles = std::make_shared<QList<QPointer<QWidget>>>();
    for (QWidget *controle : mPages[2]->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        controles->append(controle);
    auto *suite = new QTimer(this);
    suite->setInterval(0);
    connect(suite, &QTimer::timeout, this, [this, suite, controles] {
        if (controles->isEmpty() || mPageCourante == 2) {
            suite->stop();
            suite->deleteLater();
            return;
        }
        const QPointer<QWidget> controle = controles->takeFirst();
        if (controle && !controle->size().isEmpty())
            controle->grab();
    });
    suite->start();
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
