#include "ui/main/ExecutionTraitement.h"

#include "outputs/ApercuEcritures.h"
#include "outputs/ExportEcritures.h"
#include "outputs/ExportFichiers.h"
#include "outputs/ExportXlsx.h"
#include "outputs/RapportPdf.h"
#include "platform/OutilsDonnees.h"
#include "platform/OuvreurSysteme.h"
#include "processing/ConversionService.h"
#include "records/Erreurs.h"
#include "storage/Environnement.h"
#include "storage/Logger.h"
#include "storage/ParametreRepository.h"
#include "ui/common/Dialogues.h"
#include "ui/common/FabriqueFenetres.h"
#include "ui/common/attente/AttenteFenetre.h"
#include "ui/common/attente/LectureSansAttente.h"
#include "ui/common/attente/TacheFond.h"
#include "ui/main/PageDeroulement.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

std::function<std::unique_ptr<ConversionService>()> &FabriqueService()
{
    static std::function<std::unique_ptr<ConversionService>()> fabrique;
    return fabrique;
}

std::function<bool(const QString &, const QStringList &, const LignesLot &)> &FabriqueEcritureXlsx()
{
    static std::function<bool(const QString &, const QStringList &, const LignesLot &)> ecriture;
    return ecriture;
}

std::function<bool(const QString &, const QStringList &, const LignesLot &)> EcritureXlsx()
{
    if (const auto &ecriture = FabriqueEcritureXlsx())
        return ecriture;
    return &ExportXlsx::EcrireXlsx;
}

std::unique_ptr<ConversionService> NouveauService()
{
    if (const auto &fabrique = FabriqueService())
        return fabrique();
    return std::make_unique<ConversionService>(Environnement::Base, Environnement::Journal);
}

// The text the step line shows while a run's save commits: the save's commit tells nothing until it is done, for
// seconds behind a busy disk, so meanwhile the bar shows its busy display (a text shown, not logged).
const QString kTexteValidation = u"Enregistrement du lot…"_s;
const QString kRienCopie = u"Aucune nouvelle écriture n'a été copiée dans le presse-papiers."_s;

} // namespace

struct ExecutionTraitement::Travail
{
    std::unique_ptr<ConversionService> Service;
    QString Fichier;
    Dossier DossierTraite;
    JournalBanque JournalTraite;
    Parametre Parametrage;
    bool AvecVentilation = false;
    bool SansCentralisation = false;
    QString Compte;
    QString ErreurThread;          // written by the worker before Fini, read only after Fini
    QByteArray TextePressePapiers; // the clipboard text of a successful run in UTF-8, likewise
    qint64 TotalDebitCts = 0;      // the sums of the entry lines of a successful run, likewise
    qint64 TotalCreditCts = 0;
    std::atomic<bool> Fini = false;
};

ExecutionTraitement::ExecutionTraitement(
    QWidget *fenetre, PageDeroulement *page, std::function<bool()> surSaPage, std::function<Choix()> choix)
    : mFenetre(fenetre)
    , mPage(page)
    , mSurSaPage(std::move(surSaPage))
    , mChoix(std::move(choix))
    , mExport(std::make_unique<TacheFond>(fenetre))
    , mApercu(std::make_unique<TacheFond>(fenetre))
    , mLectureParametre(std::make_unique<LectureSansAttente>(fenetre))
{
    connect(mPage, &PageDeroulement::CopieDemandee, this, &ExecutionTraitement::Copier);
    connect(mPage, &PageDeroulement::ExportDemande, this, &ExecutionTraitement::ExporterExcel);
    connect(mPage, &PageDeroulement::ApercuPdfDemande, this, &ExecutionTraitement::OuvrirApercuPdf);
    connect(mPage, &PageDeroulement::AideImportDemandee, this, &ExecutionTraitement::OuvrirAideImport);
}

ExecutionTraitement::~ExecutionTraitement()
{
    AttendreFil();
    mExport->Abandonner();
    mApercu->Abandonner();
}

void ExecutionTraitement::RemplacerFabriqueService(
    std::function<std::unique_ptr<ConversionService>()> fabrique)
{
    FabriqueService() = std::move(fabrique);
}

void ExecutionTraitement::RemplacerEcritureXlsx(
    std::function<bool(const QString &, const QStringList &, const LignesLot &)> ecriture)
{
    FabriqueEcritureXlsx() = std::move(ecriture);
}

bool ExecutionTraitement::EnCours() const
{
    return mTravail && !mTravail->Fini.load(std::memory_order_acquire);
}

bool ExecutionTraitement::EnPreparation() const
{
    return mLectureParametre->EnCours();
}

bool ExecutionTraitement::FermetureAcceptee()
{
    if ((EnCours() || EnPreparation()) && !AttenteFenetre::FinDemandee()) {
        mFermetureApres = true;
        return false;
    }
    // The program ends: a run asked for does not start, and the log says so.
    AbandonnerALaFin();
    return true;
}

void ExecutionTraitement::Oublier()
{
    if (EnCours())
        return;
    if (mCadence)
        mCadence->stop();
    LaisserFil();
    // The run's results go, freed off the window's thread: the preview lets go of the lines it shares with the
    // service first (its rows are not shown again before the next run empties it anyway), then the run itself.
    mPage->ViderApercu();
    TacheFond::Liberer(std::move(mTravail));
}

void ExecutionTraitement::AbandonnerALaFin()
{
    if (!EnPreparation())
        return;
    mLectureParametre->Abandonner();
    JournaliserHorsFil(u"Traitement non lancé : Quillmare se ferme pendant sa préparation."_s);
}

void ExecutionTraitement::AbandonnerApercu()
{
    // A preview being built is no longer wanted: it stops within a few thousand lines and is not shown.
    if (!ApercuEnCours())
        return;
    mApercu->Abandonner();
    mPage->RetablirSortie(PageDeroulement::Sortie::ApercuPdf);
    Q_EMIT TravauxChanges();
}

void ExecutionTraitement::TerminerExport()
{
    const QScopedValueRollback fermeture(mFermeture, true);
    mExport->Terminer();
}

void ExecutionTraitement::Occuper(PageDeroulement::Sortie sortie)
{
    // Disabled with the focus, the button would hand it to the next control and take it back at the end, each
    // move announced by a screen reader: a focused button stays enabled, and its handler ignores a press while
    // its work runs.
    QPushButton *bouton = mPage->BoutonSortie(sortie);
    if (!bouton->hasFocus())
        bouton->setEnabled(false);
    Q_EMIT TravauxChanges();
}

LignesLot ExecutionTraitement::Ecritures() const
{
    // Lines of a run whose worker has not finished are never read.
    const ConversionService *service = Service();
    return service ? service->Ecritures() : LignesLot();
}

ConversionService *ExecutionTraitement::Service() const
{
    // The results of a run are read only once its worker has finished.
    if (!mTravail || !mTravail->Fini.load(std::memory_order_acquire))
        return nullptr;
    return mTravail->Service.get();
}

void ExecutionTraitement::AttendreFil()
{
    if (mCadence)
        mCadence->stop();
    if (mFil.joinable())
        mFil.join();
}

void ExecutionTraitement::LaisserFil()
{
    // The run's worker has published its end (Fini): only its thread's exit is left, which on a busy machine may
    // wait a while for a processor. It is joined off the window's thread.
    if (mFil.joinable())
        TacheFond::Liberer(std::shared_ptr<void>(
            nullptr, [fil = std::make_shared<std::thread>(std::move(mFil))](void *) { fil->join(); }));
}

void ExecutionTraitement::JournaliserHorsFil(const QString &message)
{
    // The log's file is opened and appended to for each line, which beside a busy disk waits, and the run's
    // worker and the start-up's purge write to it too: the line is written off the window's thread, after the
    // lines handed over before it.
    if (const std::shared_ptr<Logger> journal = Environnement::Journal)
        TacheFond::Liberer(
            std::shared_ptr<void>(nullptr, [journal, message](void *) { journal->Info(message); }));
}

void ExecutionTraitement::Journaliser(const QString &message, qint64 niveau)
{
    mPage->Journaliser(message, niveau);
}

bool ExecutionTraitement::PlacerDansPressePapiers(const QByteArray &texte)
{
    // Placed as the Coala help's copy is (ExportEcritures::PlacerTextePressePapiers: the GUI thread only, the
    // clipboard's ownership checked at once), from a text built beforehand in UTF-8.
    if (texte.isEmpty() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return false;
    QClipboard *pressePapiers = QGuiApplication::clipboard();
    if (!pressePapiers)
        return false;
    // The clipboard frees the text it held as it takes a new one, and the last run's text of a million lines takes
    // milliseconds to free: a share of the text placed is kept, so that the one replaced is freed on a worker. The
    // share goes as well once another program takes the clipboard.
    static bool placement = false;
    static QByteArray place;
    static const bool suivi = [pressePapiers] {
        QObject::connect(pressePapiers, &QClipboard::dataChanged, pressePapiers, [] {
            if (!placement && !place.isNull())
                TacheFond::Liberer(std::make_shared<QByteArray>(std::exchange(place, QByteArray())));
        });
        return true;
    }();
    Q_UNUSED(suivi);
    QByteArray remplace = std::exchange(place, texte);
    bool placee = false;
    {
        const QScopedValueRollback enCours(placement, true);
        placee = ExportEcritures::PlacerTextePressePapiers(texte);
    }
    TacheFond::Liberer(std::make_shared<QByteArray>(std::move(remplace)));
    return placee;
}

void ExecutionTraitement::ActiverSorties(bool actif)
{
    mPage->ActiverSorties(actif);
    // One export and one preview at a time: each button comes back when its work under way ends.
    if (ExportEnCours())
        mPage->BoutonSortie(PageDeroulement::Sortie::Excel)->setEnabled(false);
    if (ApercuEnCours())
        mPage->BoutonSortie(PageDeroulement::Sortie::ApercuPdf)->setEnabled(false);
}

void ExecutionTraitement::Lancer()
{
    if (EnCours()) {
        // The run under way keeps the page: its end enables the bottom buttons again.
        Q_EMIT SuivantActif(false);
        Q_EMIT QuitterActif(false);
        return;
    }
    // The bar counts the run's thousandths, so that it moves at least once a second through a long step (a
    // million lines saved) where whole percents would stand still for seconds.
    mPage->Commencer(static_cast<int>(ConversionService::kAvancementTotal));
    mDerniereEtape.clear();
    ActiverSorties(false);
    Q_EMIT SuivantActif(false);
    Q_EMIT QuitterActif(false);

    // The settings are read on a worker while the database is held by a commit (the start-up's purge, another
    // program's save): the run starts with the answer, the page showing "Préparation…" meanwhile.
    mLectureParametre->Lire<std::optional<Parametre>>(
        [base = Environnement::Base] { return ParametreRepository(base).Charger(); },
        [this](std::optional<Parametre> parametrage, bool tardive) {
            if (tardive && (!mSurSaPage() || EnCours())) {
                // The page was left meanwhile (Ctrl+O): no run.
                AbandonnerPreparation();
                return;
            }
            mParametrage = std::move(parametrage);
            Demarrer();
        },
        LectureSansAttente::Place::Ici,
        [this](const QString &erreur) {
            if (!mSurSaPage() || EnCours()) {
                AbandonnerPreparation();
                return;
            }
            Journaliser(u"Le paramétrage de l'application n'a pas pu être lu : "_s + erreur
                    + u". Le traitement n'a pas commencé."_s,
                3);
            TerminerEchec();
        });
}

void ExecutionTraitement::AbandonnerPreparation()
{
    Q_EMIT QuitterActif(true);
    // The run asked for is not started: said in the log, since its page is no longer shown. A close asked while
    // it was prepared has nothing more to wait for.
    if (EnCours())
        return;
    JournaliserHorsFil(
        u"Traitement non lancé : la page du traitement a été quittée pendant sa préparation."_s);
    if (std::exchange(mFermetureApres, false))
        Q_EMIT FermetureDue();
}

void ExecutionTraitement::Demarrer()
{
    if (!mParametrage) {
        Journaliser(u"Le paramétrage de l'application n'a pas pu être lu."_s, 3);
        TerminerEchec();
        return;
    }
    const Choix choix = mChoix();
    mDossierTraite = choix.DossierChoisi;
    mJournalTraite = choix.JournalChoisi;
    const std::optional<QString> &fichier = choix.Fichier;
    if (!mDossierTraite || !mJournalTraite || !fichier) {
        Journaliser(u"La sélection est incomplète : traitement impossible."_s, 3);
        TerminerEchec();
        return;
    }

    Journaliser(u"Fichier : "_s + QFileInfo(*fichier).fileName(), 0);
    Journaliser(u"Dossier : "_s + mDossierTraite->RaisonSociale, 0);
    Journaliser(u"Journal : "_s + mJournalTraite->CodeJournal, 0);

    // The worker owns a copy of every input, taken now; the window's fields may change while it runs. The last
    // run's worker has ended (one run at a time).
    if (mCadence)
        mCadence->stop();
    LaisserFil();
    // An earlier run's results (a million operations and their lines) are freed off the window's thread; the
    // preview shares its lines and was emptied above.
    TacheFond::Liberer(std::move(mTravail));
    auto traitement = std::make_shared<Travail>();
    traitement->Service = NouveauService();
    traitement->Fichier = *fichier;
    traitement->DossierTraite = *mDossierTraite;
    traitement->JournalTraite = *mJournalTraite;
    traitement->Parametrage = *mParametrage;
    traitement->AvecVentilation = choix.Ventiler;
    traitement->SansCentralisation = choix.SansCentralisation;
    traitement->Compte = choix.Compte;
    mTravail = traitement;

    if (!mCadence) {
        mCadence = new QTimer(mFenetre);
        mCadence->setInterval(80);
        connect(mCadence, &QTimer::timeout, this, [this] { Cadencer(); });
    }
    mCadence->start();
    // At the window's priority: the run's save holds the database's write lock until its commit, which a lowered
    // thread beside busy processors would hold the longer.
    mFil = std::thread([traitement] { Executer(traitement); });
}

void ExecutionTraitement::Executer(const std::shared_ptr<Travail> &traitement)
{
    const QString prefixe = u"Le traitement s'est interrompu : "_s;
    try {
        if (!traitement->Service)
            throw ErreurObjetNul(u"aucun service de traitement."_s);
        // The clipboard text of a large batch takes long to build: it is built here, off the event loop, by the
        // run itself before its save, the progress bar moving meanwhile. (The service owns this function and
        // lives as long as the run: no share of the run is kept in it.)
        Travail *run = traitement.get();
        traitement->Service->DefinirPreparation(
            [run](const LignesLot &lignes, const std::function<void(double)> &progression) {
                run->TextePressePapiers = ExportEcritures::TexteEcrituresUtf8(lignes, progression);
            });
        traitement->Service->DefinirCompte(traitement->Compte);
        traitement->Service->Executer(traitement->Fichier, &traitement->DossierTraite,
            &traitement->JournalTraite, &traitement->Parametrage, traitement->AvecVentilation,
            traitement->SansCentralisation);
        if (traitement->Service->Reussi()) {
            // A service that did not prepare the text (it ran no preparation) gets it built now.
            if (traitement->TextePressePapiers.isEmpty())
                traitement->TextePressePapiers
                    = ExportEcritures::TexteEcrituresUtf8(traitement->Service->Ecritures());
            // The totals row's sums, here rather than on the window's thread (a million lines).
            for (const LigneEcriture &ligne : traitement->Service->Ecritures()) {
                traitement->TotalDebitCts += ligne.DebitCts;
                traitement->TotalCreditCts += ligne.CreditCts;
            }
        }
    } catch (const Erreur &erreur) {
        traitement->ErreurThread = prefixe + erreur.Message();
    } catch (const std::exception &erreur) {
        traitement->ErreurThread = prefixe + QString::fromUtf8(erreur.what());
    } catch (...) {
        traitement->ErreurThread = prefixe + u"erreur inconnue."_s;
    }
    // Published last: whoever sees the flag also sees the error text and the service's results.
    traitement->Fini.store(true, std::memory_order_release);
}

void ExecutionTraitement::Cadencer()
{
    if (!mTravail || !mTravail->Service)
        return;
    const ConversionService &service = *mTravail->Service;
    mPage->DefinirAvancement(
        static_cast<int>(qBound(qint64(0), service.Avancement(), ConversionService::kAvancementTotal)));
    const QString etape = service.EtapeCourante();
    if (!etape.isEmpty() && etape.compare(mDerniereEtape, Qt::CaseInsensitive) != 0) {
        mDerniereEtape = etape;
        mPage->DefinirEtape(etape, 0);
        Journaliser(etape, 0);
    }
    mPage->MontrerValidation(service.ValidationEnCours(), kTexteValidation, mDerniereEtape);
    if (mTravail->Fini.load(std::memory_order_acquire)) {
        mPage->MontrerValidation(false, kTexteValidation, mDerniereEtape);
        mCadence->stop();
        LaisserFil();
        AfficherResultat();
    }
}

void ExecutionTraitement::AfficherResultat()
{
    Q_EMIT QuitterActif(true);
    if (!mTravail->ErreurThread.isEmpty()) {
        Journaliser(mTravail->ErreurThread, 3);
        TerminerEchec();
        return;
    }
    const ConversionService &service = *mTravail->Service;
    mPage->JournaliserPlusieurs(service.Avertissements(), 2);
    if (!service.Reussi()) {
        QString erreur = service.DerniereErreur();
        // A read that met the lock says only what held it: the run can be started again once it goes.
        if (Connexion::EstOccupee(erreur))
            erreur = erreur.contains(u"Réessayez"_s)
                ? OutilsDonnees::PhraseComplete(erreur)
                : erreur + u". Rien n'a été enregistré. Réessayez dans un instant."_s;
        Journaliser(erreur, 3);
        TerminerEchec();
        return;
    }
    const LignesLot &ecritures = service.Ecritures();
    if (!service.CompteLu().isEmpty())
        Journaliser(u"Compte lu : "_s + service.CompteLu(), 0);
    Journaliser(QString::number(service.NbVentilees()) + u" opération(s) ventilée(s), "_s
            + QString::number(service.NbEnAttente()) + u" en compte d'attente."_s,
        0);
    if (service.Lot())
        Journaliser(u"Lot "_s + service.Lot()->Reference + u" enregistré."_s, 1);
    mPage->RemplirApercu(ecritures);
    mPage->AfficherTotaux(ecritures.size(), mTravail->TotalDebitCts, mTravail->TotalCreditCts);
    mPage->DefinirAvancement(static_cast<int>(ConversionService::kAvancementTotal));
    mPage->DefinirEtape(u"Traitement terminé"_s, 1);
    ActiverSorties(true);
    Q_EMIT SuivantActif(true);
    // A run left through Ctrl+O ends on the choice page: there the choice decides the forward button.
    Q_EMIT Termine();
    const bool copie
        = PlacerDansPressePapiers(ecritures.isEmpty() ? QByteArray() : mTravail->TextePressePapiers);
    if (!copie)
        DireRienCopie();
    if (copie) {
        Journaliser(u"Les écritures sont dans le presse-papiers, prêtes pour Coala."_s, 1);
        JournaliserHorsFil(u"Presse-papiers rempli : "_s + QString::number(ecritures.size()) + u" lignes."_s);
    }
    // What the page paints of the outcome is also said to a screen reader, through the control of the page that
    // has the focus (the log, since the run started, unless the user moved on).
    QString fin = mPage->Etape() + u". "_s + mPage->TexteEquilibre() + u". "_s;
    if (service.Lot())
        fin += u"Lot "_s + service.Lot()->Reference + u" enregistré. "_s;
    fin += mPage->TexteTotaux().simplified() + u"."_s;
    if (copie)
        fin += u" Les écritures sont dans le presse-papiers."_s;
    Q_EMIT Annonce(fin);
    // A close asked during the run is done now that the batch is stored.
    if (std::exchange(mFermetureApres, false))
        Q_EMIT FermetureDue();
}

void ExecutionTraitement::TerminerEchec()
{
    // A close asked during the run is dropped: the window stays on this page, which says why the run failed.
    mFermetureApres = false;
    // Said to a screen reader with its reason, the last message of the log (its lines from its symbol on).
    const QString motif = mPage->DernierMessage();
    Q_EMIT TitreChange(u"Traitement interrompu"_s);
    mPage->DefinirEtape(Connexion::EstOccupee(motif)
            ? u"Traitement interrompu : la base de données est occupée par un autre poste"_s
            : u"Traitement interrompu"_s,
        2);
    mPage->DefinirAvancement(0);
    ActiverSorties(false);
    Q_EMIT SuivantActif(true);
    Q_EMIT QuitterActif(true);
    Q_EMIT Termine();
    DireRienCopie();
    Q_EMIT Annonce(mPage->Etape() + u". "_s + motif + u" "_s + kRienCopie);
}

void ExecutionTraitement::DireRienCopie()
{
    // The page said on opening that the run's entries go to the clipboard: a run that put none there says so, so
    // that what the clipboard still holds (an earlier run's entries) is never pasted and booked twice.
    Q_EMIT SousTitreChange(kRienCopie);
}

void ExecutionTraitement::Copier()
{
    const ConversionService *service = Service();
    if (!service)
        return;
    if (PlacerDansPressePapiers(
            service->Ecritures().isEmpty() ? QByteArray() : mTravail->TextePressePapiers)) {
        Journaliser(u"Écritures recopiées dans le presse-papiers."_s, 1);
        JournaliserHorsFil(u"Presse-papiers rempli à nouveau."_s);
        Q_EMIT Annonce(u"Écritures recopiées dans le presse-papiers."_s);
    } else {
        Journaliser(u"La copie dans le presse-papiers a échoué."_s, 3);
        Q_EMIT Annonce(u"La copie dans le presse-papiers a échoué."_s);
    }
}

void ExecutionTraitement::ExporterExcel()
{
    const ConversionService *service = Service();
    if (!service || !mDossierTraite || !service->Lot() || ExportEnCours())
        return;
    const LotTraitement &lot = *service->Lot();
    const QString fichier = ExportFichiers::FichierExport(
        mParametrage ? &*mParametrage : nullptr, mDossierTraite->RaisonSociale, lot.Reference, u"xlsx"_s);
    if (fichier.isEmpty()) {
        Journaliser(u"Le répertoire d'export n'est pas accessible."_s, 3);
        return;
    }

    // The workbook is written on a worker, from copies of the titles and of the run's lines (the list is
    // shared, not copied, and stays as it is while the worker reads it); its outcome is shown when it ends.
    // Meanwhile "Exporter en Excel" cannot be pressed again.
    struct Export
    {
        QString Fichier;
        QStringList Titres;
        LignesLot Lignes;
        bool Ecrit = false;
        QString Erreur;
    };
    auto exportation = std::make_shared<Export>();
    exportation->Fichier = fichier;
    exportation->Titres = ExportEcritures::EntetesColonnes();
    exportation->Lignes = service->Ecritures();
    const auto ecriture = EcritureXlsx();
    const auto lance = mExport->Lancer(
        [exportation, ecriture] {
            exportation->Ecrit = ecriture(exportation->Fichier, exportation->Titres, exportation->Lignes);
            if (!exportation->Ecrit)
                exportation->Erreur = ExportXlsx::DerniereErreurXlsx();
            exportation->Lignes.clear();
        },
        [this, exportation](std::exception_ptr erreur) {
            // The outputs may have been disabled meanwhile (a new run); the button follows them again.
            mPage->RetablirSortie(PageDeroulement::Sortie::Excel);
            Q_EMIT TravauxChanges();
            if (erreur)
                std::rethrow_exception(erreur);
            const QString &fichierEcrit = exportation->Fichier;
            if (!exportation->Ecrit) {
                Journaliser(u"L'export Excel a échoué : "_s + exportation->Erreur, 3);
                return;
            }
            Journaliser(u"Export Excel : "_s + QDir::toNativeSeparators(fichierEcrit), 1);
            Environnement::JournaliserInfo(u"Export Excel produit : "_s + QFileInfo(fichierEcrit).fileName());
            if (!mFermeture)
                ProposerOuverture(fichierEcrit);
        });
    if (lance)
        Occuper(PageDeroulement::Sortie::Excel);
}

bool ExecutionTraitement::ExportEnCours() const
{
    return mExport->EnCours();
}

void ExecutionTraitement::ProposerOuverture(const QString &fichier)
{
    if (fichier.isEmpty() || !QFileInfo::exists(fichier))
        return;
    Dialogues::MessageDialogue dialogue;
    dialogue.Message = u"L'export Excel est terminé."_s;
    // The file's name holds the client file's name: shown in the lists' display form.
    dialogue.Explication = OutilsDonnees::CheminAffiche(fichier);
    dialogue.TexteAction = u"Ouvrir le fichier"_s;
    dialogue.TexteAlternative = u"Ouvrir le dossier"_s;
    dialogue.TexteAnnuler = u"Ne pas ouvrir"_s;
    const Dialogues::Bouton reponse = Dialogues::Courant().Demander(mFenetre, dialogue);
    bool ouvert = true;
    if (reponse == Dialogues::Bouton::Action) {
        ouvert = OuvreurSysteme::OuvrirFichier(fichier);
    } else if (reponse == Dialogues::Bouton::Alternative) {
        const QString dossier = QFileInfo(fichier).absolutePath();
        if (!dossier.isEmpty() && QFileInfo(dossier).isDir())
            ouvert = OuvreurSysteme::OuvrirDossier(dossier);
    }
    if (!ouvert) {
        Journaliser(
            u"L'ouverture a échoué. Le fichier est en place : "_s + QDir::toNativeSeparators(fichier), 2);
    }
}

void ExecutionTraitement::OuvrirApercuPdf()
{
    const ConversionService *service = Service();
    if (!service || !mDossierTraite || !mJournalTraite || !service->Lot() || ApercuEnCours())
        return;

    // The report of a large batch takes long to lay out: it is built on a worker from copies of the batch, of
    // its lines (the list is shared, not copied) and of the names, and shown when it ends. Meanwhile
    // "Aperçu avant impression" cannot be pressed again.
    struct EtatApercu
    {
        LotTraitement Lot;
        LignesLot Lignes;
        QString RaisonSociale;
        QString NomJournal;
        std::shared_ptr<RapportPdf> Rapport;
    };
    auto apercu = std::make_shared<EtatApercu>();
    apercu->Lot = *service->Lot();
    apercu->Lignes = service->Ecritures();
    apercu->RaisonSociale = mDossierTraite->RaisonSociale;
    apercu->NomJournal = mJournalTraite->NomJournal;
    // Closing the window stops the building (Arret): a report built by then is freed here, on the worker.
    const std::atomic<bool> *arret = &mApercu->Arret();
    const auto lance = mApercu->Lancer(
        [apercu, arret] {
            apercu->Rapport = ApercuEcritures::ConstruireApercu(
                &apercu->Lot, apercu->Lignes, apercu->RaisonSociale, apercu->NomJournal, arret);
            apercu->Lignes.clear();
            if (arret->load())
                apercu->Rapport.reset();
        },
        [this, apercu](std::exception_ptr erreur) {
            // The report of a large batch takes long to free: however this ends, it is freed off the window's
            // thread once the preview has closed.
            const auto liberer = qScopeGuard([apercu] { TacheFond::Liberer(std::move(apercu->Rapport)); });
            mPage->RetablirSortie(PageDeroulement::Sortie::ApercuPdf);
            Q_EMIT TravauxChanges();
            if (erreur)
                std::rethrow_exception(erreur);
            if (!apercu->Rapport) {
                Journaliser(u"L'état n'a pas pu être produit."_s, 3);
                return;
            }
            const LotTraitement &lot = apercu->Lot;
            Environnement::JournaliserInfo(u"État PDF produit pour le lot "_s + lot.Reference + u"."_s);
            if (mFermeture)
                return;
            FabriqueFenetres::Courante().OuvrirApercuImpression(mFenetre, apercu->Rapport,
                u"État des écritures — lot "_s + lot.Reference,
                ApercuEcritures::NomFichierApercu(&lot, apercu->RaisonSociale));
            Q_EMIT FenetreFermee(mPage->BoutonSortie(PageDeroulement::Sortie::ApercuPdf));
        });
    if (lance)
        Occuper(PageDeroulement::Sortie::ApercuPdf);
}

bool ExecutionTraitement::ApercuEnCours() const
{
    return mApercu->EnCours();
}

void ExecutionTraitement::OuvrirAideImport()
{
    const ConversionService *service = Service();
    if (!service)
        return;
    FabriqueFenetres::Courante().OuvrirAideImportCoala(mFenetre, service->Ecritures());
    Q_EMIT FenetreFermee(mPage->BoutonSortie(PageDeroulement::Sortie::AideImport));
}
