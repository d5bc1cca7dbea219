#pragma once

#include "records/Dossier.h"
#include "records/JournalBanque.h"
#include "records/LignesLot.h"
#include "records/Parametre.h"
#include "ui/main/PageDeroulement.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

class ConversionService;
class LectureSansAttente;
class QTimer;
class QWidget;
class TacheFond;

// One statement's run, from "Lancer le traitement" to its outcome, and the outputs of the finished run: the
// settings read first (on a worker while the database is held), the run on a worker thread of its own polled
// every 80 ms on the window's thread, its log, progress, preview and totals on the run page, its clipboard text,
// then the copy, the Excel export, the PDF preview and the import help on request (the export and the preview
// each on a worker of their own, one at a time).
//
// It shows what it does on the run page (PageDeroulement) and tells the window the rest through its signals: the
// bottom row's buttons, the header, the outcome to say to a screen reader, the wait cursor, the focus once a
// window it opened has closed, and the close asked during the run, due once the run has ended and shown its
// outcome. It asks the window only for the choices the run is made on (Choix), as the settings' answer comes.
// Errors raised by the run's own operations are not caught: they reach the application's handler.
class ExecutionTraitement : public QObject
{
    Q_OBJECT

public:
    // What a run is made on, as the choice and options pages show it when it starts.
    struct Choix
    {
        std::optional<Dossier> DossierChoisi;
        std::optional<JournalBanque> JournalChoisi;
        std::optional<QString> Fichier;
        bool Ventiler = false;
        bool SansCentralisation = false;
        // The account chosen in a file holding several accounts' statements; empty otherwise.
        QString Compte;
    };

    // `fenetre` is the window whose workers and timers these are; `surSaPage` answers whether the run page is the
    // one shown, `choix` what the run is made on.
    ExecutionTraitement(QWidget *fenetre, PageDeroulement *page, std::function<bool()> surSaPage,
        std::function<Choix()> choix);
    ~ExecutionTraitement() override;

    // How each run's service is created (tests install a fake); nullptr puts back the real ConversionService on
    // Environnement::Base and Environnement::Journal.
    static void RemplacerFabriqueService(std::function<std::unique_ptr<ConversionService>()> fabrique);
    // How the Excel export writes its workbook (tests install one that waits); nullptr puts back
    // ExportXlsx::EcrireXlsx. It runs on the export's worker; its error is read there from DerniereErreurXlsx.
    static void RemplacerEcritureXlsx(
        std::function<bool(const QString &, const QStringList &, const LignesLot &)> ecriture);

    // Readies the run page and reads the settings; the run then starts on them, on what Choix then answers.
    void Lancer();
    // True while a run's worker has not finished.
    bool EnCours() const;
    // True while the settings of a run asked for are read: the run's life starts with its asking.
    bool EnPreparation() const;
    // The lines of the finished run; none while a run's worker has not finished.
    LignesLot Ecritures() const;
    bool ExportEnCours() const;
    bool ApercuEnCours() const;
    // The finished run's results let go (off the window's thread), its page's preview emptied; nothing while a
    // run is under way.
    void Oublier();

    // The window's close asked: refused while the run is prepared or runs, and then done once it has ended and
    // shown its outcome (FermetureDue), dropped when it fails; accepted when none runs, or when the program ends
    // (AttenteFenetre::FinDemandee), a run asked for then not starting, which the log says.
    bool FermetureAcceptee();
    // The window closes: a preview being built stops and is not shown; the run's worker is waited for.
    void AbandonnerApercu();
    void AttendreFil();
    // The window closes: an export under way is finished, its file kept, and opens no dialog.
    void TerminerExport();

    // The outputs of the finished run.
    void Copier();
    void ExporterExcel();
    void OuvrirApercuPdf();
    void OuvrirAideImport();

Q_SIGNALS:
    void SuivantActif(bool actif);
    void QuitterActif(bool actif);
    void TitreChange(const QString &titre);
    void SousTitreChange(const QString &sousTitre);
    // The run has ended, well or not: what the window shows of the choices is brought up to date.
    void Termine();
    // A text the page only paints, to say to a screen reader where the user is.
    void Annonce(const QString &texte);
    // A worker started or ended: the window's cursor follows.
    void TravauxChanges();
    // A window opened from `depuis`, an output's button, has closed.
    void FenetreFermee(QWidget *depuis);
    // The close asked during the run is due now.
    void FermetureDue();

private:
    // The program ends while the settings are read: the run asked for does not start, and the log says so.
    void AbandonnerALaFin();
    // What one run's worker owns: the service and the inputs copied when the run started, and the hand-over
    // values that the worker writes last (the error text, then the finished flag).
    struct Travail;

    void Demarrer();
    // The settings' answer came once the run's page was left: no run, which the log says.
    void AbandonnerPreparation();
    static void Executer(const std::shared_ptr<Travail> &travail);
    void Cadencer();
    void AfficherResultat();
    // The run page's subtitle once a run has put nothing new on the clipboard.
    void DireRienCopie();
    void TerminerEchec();
    // Hands a finished run's worker to a thread that joins it: the window joins no worker while it is open.
    void LaisserFil();
    ConversionService *Service() const;
    void Journaliser(const QString &message, qint64 niveau);
    // A line of the application's log, written off the window's thread.
    static void JournaliserHorsFil(const QString &message);
    static bool PlacerDansPressePapiers(const QByteArray &texte);
    // The run page's outputs enabled or not; the export and the preview stay disabled while their work runs.
    void ActiverSorties(bool actif);
    void ProposerOuverture(const QString &fichier);
    // The button of an output whose work has started on a worker: disabled meanwhile, unless it has the keyboard
    // focus, which stays on it (its handler ignores a press while the work runs); the window hears of the work.
    void Occuper(PageDeroulement::Sortie sortie);

    QWidget *mFenetre;
    PageDeroulement *mPage;
    std::function<bool()> mSurSaPage;
    std::function<Choix()> mChoix;
    std::shared_ptr<Travail> mTravail; // holds the run's service
    std::thread mFil;
    std::unique_ptr<TacheFond> mExport;
    std::unique_ptr<TacheFond> mApercu;
    std::unique_ptr<LectureSansAttente> mLectureParametre;
    QTimer *mCadence = nullptr;
    QString mDerniereEtape;
    std::optional<Parametre> mParametrage;
    std::optional<Dossier> mDossierTraite;
    std::optional<JournalBanque> mJournalTraite;
    bool mFermeture = false;      // the window is closing: an export that ends now opens nothing
    bool mFermetureApres = false; // a close asked during the run, done once its batch is stored
};
