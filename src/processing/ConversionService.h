#pragma once

#include "records/Dossier.h"
#include "records/JournalBanque.h"
#include "records/LigneEcriture.h"
#include "records/LotTraitement.h"
#include "records/OperationBancaire.h"
#include "records/Parametre.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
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
// Threads: Executer runs on a worker thread. While it runs, only Pourcentage and EtapeCourante may be read from
// another thread (each is safe to read at any moment); every other result is read once Executer has returned.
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
    virtual const QList<LigneEcriture> &Ecritures() const;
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
    virtual const QList<OperationBancaire> &Operations() const;
    // 0 to 100; safe to read while Executer runs on another thread.
    virtual qint64 Pourcentage() const;
    virtual bool Reussi() const;

    // Two digits of a number: negative counts as 0, one digit gets a leading 0, longer keeps the last two.
    static QString Deux(qint64 n);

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
    bool ChargerRegles(QList<RegleVentilation> &regles);
    void Ventiler(const QList<RegleVentilation> &regles);
    bool ProduireEcritures(CentralisationService &production);
    bool ControlerEquilibre(const CentralisationService &production);
    bool Enregistrer();
    bool EchouerFauteDeMemoire();
    LotTraitement ConstruireLot(const QString &fichier, const Dossier &dossier, const JournalBanque &journal,
        FormatReleve::Formats format, bool appliquerRegles, bool sansCentralisation);
    bool Echouer(const QString &message);
    QString ProchaineReference();
    void Progresser(const QString &etape, qint64 pourcentage);
    void Reinitialiser();
    void Tracer(const QString &message);

    QStringList mAvertissements;
    std::shared_ptr<Connexion> mBase;
    Entree mEntree;
    QString mDerniereErreur;
    QList<LigneEcriture> mEcritures;
    QString mEtape;
    mutable std::mutex mVerrouEtape; // guards mEtape only
    std::shared_ptr<Logger> mJournal;
    std::optional<LotTraitement> mLot;
    qint64 mNbAttente = 0;
    qint64 mNbVentilees = 0;
    QString mNomFormat;
    QList<OperationBancaire> mOperations;
    std::atomic<qint64> mPourcentage = 0;
    bool mReussi = false;
    qint64 mTotalCreditCts = 0;
    qint64 mTotalDebitCts = 0;
};
