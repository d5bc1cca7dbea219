#pragma once

#include "records/Dossier.h"
#include "records/JournalBanque.h"
#include "records/LigneEcriture.h"
#include "records/LignesLot.h"
#include "records/LotTraitement.h"
#include "records/OperationBancaire.h"
#include "records/Parametre.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class CentralisationService;
class Connexion;
class IReleveParser;
class Logger;
class RegleVentilation;
namespace FormatReleve {
enum class Formats : qint64;
}

// One processing run: one statement file, for one client file and one of its bank journals, turned into a
// saved, balanced batch with its entry lines. The steps are format detection, reading, loading the client
// file's rules, ventilation, entry production, the balance check and the save (one transaction).
//
// Errors: every refusal is a result (Executer answers false, the French reason in DerniereErreur, step text
// "Interrompu", an error line in the log). Running out of memory is such a refusal too: std::bad_alloc from any
// step is caught, what the run held is released, and nothing is saved (the save's transaction is undone). Any
// other error that a called service raises instead of reporting passes through Executer unchanged; the caller
// catches it. Nothing is written to the database before the save.
//
// Threads: Executer runs on a worker thread. While it runs, only Avancement, Pourcentage and EtapeCourante may be
// read from another thread (each is safe to read at any moment); every other result is read once Executer has
// returned.
class ConversionService
{
public:
    // Raises ErreurObjetNul when the connection is null. A null log means a run without any trace.
    ConversionService(std::shared_ptr<Connexion> base, std::shared_ptr<Logger> journal);
    virtual ~ConversionService();
    ConversionService(const ConversionService &) = delete;
    ConversionService &operator=(const ConversionService &) = delete;

    // Warnings of the last run, in order: the reader's line warnings, then the inactive-rules warning.
    virtual const QStringList &Avertissements() const;
    virtual QString DerniereErreur() const;
    virtual const LignesLot &Ecritures() const;
    // The step in course; safe to read while Executer runs on another thread.
    virtual QString EtapeCourante() const;
    // Runs the whole conversion; true only once the batch and its lines were saved. The records are copied
    // when the run starts; a null pointer is refused with its message. Every run starts by clearing all
    // results (lists handed out earlier are emptied in place).
    virtual bool Executer(const QString &fichier, const Dossier *dossier, const JournalBanque *journal,
        const Parametre *parametres, bool appliquerRegles, bool sansCentralisation);
    // The batch built at the save step; std::nullopt before it. Its Id is set once saved.
    virtual const std::optional<LotTraitement> &Lot() const;
    virtual qint64 NbEnAttente() const;
    virtual qint64 NbVentilees() const;
    // The operations read, until the entry lines are produced from them: their texts are released as their lines
    // are made and the list is emptied then; the batch keeps their number.
    virtual const QList<OperationBancaire> &Operations() const;
    // The run's progress in thousandths, 0 to kAvancementTotal; safe to read while Executer runs on another
    // thread. Each step starts at its own value (50, 150, 300, 450, 650, 800, 900, then 1000 at the end); during
    // the long steps the value moves on towards the next step's a thousandth at a time: with the share of the file
    // read, of the clipboard text built and of the lines saved (960 once all are written), for the ventilation
    // and the production with the time they are expected to take, still moving when they take longer
    // (PointsParLeTemps), and during the save's commit a thousandth at each kPasDepassement. It never reaches the
    // next step's before the step ends, and never goes back, except to the start of its step when the run is
    // refused.
    virtual qint64 Avancement() const;
    static constexpr qint64 kAvancementTotal = 1000;
    // The same in whole percent, 0 to 100 (the thousandths divided by 10, rounded down).
    virtual qint64 Pourcentage() const;
    // True while the save's lines are all written and its commit runs: a single call that tells nothing until it is
    // done (seconds for a million lines behind a busy disk). Safe to read while Executer runs on another thread.
    virtual bool ValidationEnCours() const;
    virtual bool Reussi() const;

    // Two digits of a number: negative counts as 0, one digit gets a leading 0, longer keeps the last two.
    static QString Deux(qint64 n);

    // How many of a step's `points` (thousandths) a step measured by its time has made after `ecoule`, when it
    // was expected to take `prevu`: two thirds of them spread over the expected time, then one more at each
    // kPasDepassement beyond it until all are made; never going back as the time goes on. A quarter of a second
    // keeps a progress bar moving well within each second when its poll comes late on a busy machine.
    static qint64 PointsParLeTemps(
        std::chrono::nanoseconds ecoule, std::chrono::nanoseconds prevu, qint64 points);
    static constexpr std::chrono::milliseconds kPasDepassement {250};

    // The thousandths a step that tells its share moves on while it tells nothing more, after `depuis` since it
    // last did: one at each kPasDepassement, at most kPointsSansNouvelles ahead of the share told (a large list
    // growing in memory, a worker the machine leaves waiting), never up to the next step's value.
    static qint64 PointsSansNouvelles(std::chrono::nanoseconds depuis);
    static constexpr qint64 kPointsSansNouvelles = 8;

    // Work of the caller's that the run does on its own thread once the entry lines are balanced and before the
    // save, still in the step "Contrôle de l'équilibre": given the lines and a function to tell the share done
    // (0 to 1), which moves the percentage on towards the save's. The main window builds its clipboard text
    // there, so that a text that does not fit in memory is a refusal that saves nothing (out of memory, as any
    // step), and the bar keeps moving while it is built. An error it raises passes through Executer.
    using Preparation = std::function<void(const LignesLot &, const std::function<void(double)> &)>;
    void DefinirPreparation(Preparation preparation);

    // The account whose operations the next runs read, for a file holding the statements of several accounts (a
    // CompteReleve::Cle the user chose); empty for a file of one account. Set before Executer.
    void DefinirCompte(const QString &cle);
    const QString &Compte() const { return mCompte; }
    // The account the last run read, as the reader names it ("Carte …5678 : 30 opération(s) du …"); empty when
    // the file held one account only.
    virtual QString CompteLu() const;

protected:
    // The reader of a recognised format: a QifParser for QIF, an OfxParser otherwise. Replaced by tests.
    virtual std::unique_ptr<IReleveParser> CreerLecteur(FormatReleve::Formats format) const;

private:
    // What the run reads of its arguments, copied when it starts; the format once recognised.
    struct Entree
    {
        QString fichier;
        Dossier dossier;
        JournalBanque journal;
        Parametre parametres;
        bool appliquerRegles = false;
        bool sansCentralisation = false;
        FormatReleve::Formats format {};
    };

    // Executer without the memory guard: Reinitialiser, then the steps in order.
    bool Convertir(const QString &fichier, const Dossier *dossier, const JournalBanque *journal,
        const Parametre *parametres, bool appliquerRegles, bool sansCentralisation);
    // The steps of a run, in order. Each sets its step text and percentage, traces what it did and answers
    // false once it has refused the run (Echouer).
    bool ControlerArguments(const QString &fichier, const Dossier *dossier, const JournalBanque *journal,
        const Parametre *parametres, bool appliquerRegles, bool sansCentralisation);
    bool ReconnaitreFormat();
    bool LireReleve();
    static void PartagerDates(QList<OperationBancaire> &operations);
    bool ChargerRegles(QList<RegleVentilation> &regles);
    void Ventiler(const QList<RegleVentilation> &regles);
    bool ProduireEcritures(CentralisationService &production);
    bool ControlerEquilibre(const CentralisationService &production);
    bool Enregistrer();
    bool EchouerFauteDeMemoire();
    LotTraitement ConstruireLot(const QString &fichier, const Dossier &dossier, const JournalBanque &journal,
        FormatReleve::Formats format, bool appliquerRegles, bool sansCentralisation);
    bool Echouer(const QString &message);
    // The run's state once refused, without the log line: allocates nothing, so it holds when memory ran out.
    void MarquerInterrompu(const QString &message);
    QString ProchaineReference();
    void Progresser(const QString &etape, qint64 pourcentage);
    // The long steps. The read and the save tell their share done, which SuivreJalon's function takes: the
    // percentage moves with it from the step's own towards `fin`. The ventilation and the production are done
    // inside a service in one call: the percentage moves towards `fin` over the time that `unites` of work are
    // expected to take at the rate of `cadence` (nanoseconds per unit). TerminerJalon stops the moving and keeps
    // the rate measured this time for the next runs of the process.
    struct Cadence
    {
        std::atomic<double> NsParUnite;
    };
    // `part`: the share the work tells, from the start (0), or below 0 for a step measured by its time.
    void Jalonner(qint64 fin, qint64 unites, Cadence &cadence, double part = -1);
    // The rest of the step under way, from the thousandth reached, moved one at each kPasDepassement (the save's
    // commit, after its lines).
    void PoursuivreAuPas();
    // The share of the save's thousandths that its lines take: 60 of the 99 below 1000; the commit, which tells
    // nothing until it is done (seconds for a million lines on a busy disk), has the other 39, ten seconds' worth.
    static constexpr double kPartLignesEnregistrement = 60.0 / 99.0;
    std::function<void(double)> SuivreJalon(qint64 fin);
    void TerminerJalon();
    // The thousandth reached now. Call with mVerrouEtape held.
    qint64 AvancementAtteint() const;
    // Runs the caller's preparation, if any, its share of the work moving the percentage towards `fin`.
    void Preparer(qint64 fin);
    // What one operation of the ventilation and of the production costs, in nanoseconds: first a release
    // build's figures on a loaded machine (so that the bar rather moves too slowly, then catches up, than waits
    // at the step's end), then what the last run of the process measured.
    static inline Cadence sCadenceVentilation {1500.0};
    static inline Cadence sCadenceProduction {1000.0};
    static inline Cadence sSansCadence {0.0}; // a step whose work tells its share
    void Reinitialiser();
    void Tracer(const QString &message);

    QStringList mAvertissements;
    QString mCompte;
    QString mCompteLu;
    std::shared_ptr<Connexion> mBase;
    Entree mEntree;
    QString mDerniereErreur;
    LignesLot mEcritures;
    QString mEtape;
    mutable std::mutex mVerrouEtape; // guards mEtape, the percentage's moves and the step under way
    Preparation mPreparation;
    std::shared_ptr<Logger> mJournal;
    std::optional<LotTraitement> mLot;
    qint64 mNbAttente = 0;
    qint64 mNbOperations = 0; // the operations read, kept once the lines are produced and the operations gone
    qint64 mNbVentilees = 0;
    QString mNomFormat;
    QList<OperationBancaire> mOperations;
    std::atomic<qint64> mAvancement = 0;   // thousandths, where the step under way started
    std::atomic<bool> mValidation = false; // the save's commit is under way
    // The long step under way (guarded by mVerrouEtape): its start, its expected length, the percentage it moves
    // towards, and the rate to learn once it ends; no step when mJalonCadence is null.
    std::chrono::steady_clock::time_point mJalonDebut;
    std::chrono::nanoseconds mJalonDuree {0};
    qint64 mJalonFin = 0;     // thousandths
    qint64 mJalonOrigine = 0; // the thousandth the moving starts from
    qint64 mJalonUnites = 0;
    Cadence *mJalonCadence = nullptr;
    double mJalonPart = -1; // the share reported by the work itself; below 0, the share of the expected time
    std::chrono::steady_clock::time_point mJalonPartLe; // when the work last told its share
    mutable qint64 mJalonMontre = 0;                    // the most the step has shown: it never goes back
    qint64 mAtteint = 0; // where the last long step brought the progress, kept until the next step
    bool mReussi = false;
    qint64 mTotalCreditCts = 0;
    qint64 mTotalDebitCts = 0;
};
