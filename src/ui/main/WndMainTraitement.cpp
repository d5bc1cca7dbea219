// The main window's side of a statement's run (ExecutionTraitement): what the frame shows of it, and the run page
// readied while the window waits.
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/main/ExecutionTraitement.h"
#include "ui/main/PageChoix.h"
#include "ui/main/PageDeroulement.h"
#include "ui/main/PageOptions.h"
#include "ui/main/WndMain.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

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
