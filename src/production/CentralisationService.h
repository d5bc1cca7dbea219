#pragma once

#include "records/LigneEcriture.h"
#include "records/LignesLot.h"
#include "records/OperationBancaire.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <vector>

// Turns the ventilated operations of one statement into the numbered entry lines of one bank journal: each
// operation gives one line on its CompteAffecte, and the bank account takes the counterpart either line by line
// (one bank line right after each operation line, input order kept) or centralised per calendar month
// (operations sorted by date, equal dates in input order, then the month's bank debit line carrying its credit
// operations and its bank credit line carrying its debit operations). Reports and validates nothing: refusing
// an empty or unbalanced result is the caller's business. One service per processing run, on one thread.
class CentralisationService
{
public:
    // Codes and account are trimmed; a blank centralisation label becomes "Centralisation Banque".
    CentralisationService(const QString &codeJournal, const QString &compteBanque,
        const QString &libelleCentralisation, bool centralise);
    virtual ~CentralisationService() = default;

    // True when the totals of the last Produire are equal. False as well when a total or a month's sum did not
    // fit in 64 bits, so that such a result is never taken for a balanced one.
    virtual bool EstEquilibre() const;
    // New lines numbered from 1, empty when no operation is taken (those marked Ignoree produce nothing);
    // restarts the numbering and the totals. Changes no operation.
    virtual QList<LigneEcriture> Produire(const QList<OperationBancaire> &operations);
    // The same lines written into the given store, emptied first: its memory serves again, grown once to the
    // number of lines, which is counted before the first is made.
    virtual void ProduireDans(const QList<OperationBancaire> &operations, LignesLot &lignes);
    // The same, each operation's label, cheque number and reference released once its lines are made, for a
    // caller that reads the operations no more: their memory serves again for the lines. A list shared with a copy
    // is left whole.
    void ProduireEnLiberant(QList<OperationBancaire> &operations, LignesLot &lignes);
    // Sums of CreditCts and DebitCts over the lines of the last Produire (saturated at the 64-bit limit).
    virtual qint64 TotalCreditCts() const;
    virtual qint64 TotalDebitCts() const;

private:
    // The operations taken (not Ignoree) in input order, each with its day: the rank of its date among the
    // statement's distinct dates (compared as text, case ignored); and each day's month, equal for the days of
    // one month, 0 for the empty date alone.
    struct OperationsDatees
    {
        std::vector<const OperationBancaire *> Prises;
        std::vector<quint32> Jour;
        std::vector<quint64> MoisDuJour;
    };

    void Ajouter(LignesLot &lignes, const LigneEcriture &ligne);
    // Numbers the line after its place, adds it to the totals and sets it at `place`.
    void Poser(LignesLot &lignes, std::size_t place, LigneEcriture &ligne);
    // The month's bank lines from lignes[place] on: the debit line when debitCts > 0, then the credit line when
    // creditCts > 0.
    void PoserSyntheseBanque(
        LignesLot &lignes, std::size_t place, const QString &date, qint64 debitCts, qint64 creditCts);
    LigneEcriture NouvelleLigne(const OperationBancaire &operation, qint64 numero);
    // The operation's date, account, label, cheque number and Ventilee, the journal code and the number, written
    // into a line that has no amount yet.
    void RemplirLigne(LigneEcriture &ligne, const OperationBancaire &operation, qint64 numero);
    static QStringView PeriodeDe(const QString &date);
    qint64 ProchainNumero();
    // `liberables`: the operations' own records, whose texts are released as their lines are made; null to keep
    // them.
    void Produire(
        const QList<OperationBancaire> &operations, OperationBancaire *liberables, LignesLot &lignes);
    void ProduireCentralise(
        const QList<OperationBancaire> &operations, OperationBancaire *liberables, LignesLot &lignes);
    void ProduireLigneALigne(
        const QList<OperationBancaire> &operations, OperationBancaire *liberables, LignesLot &lignes);
    static OperationsDatees TrierParDate(const QList<OperationBancaire> &operations);
    // a += b, saturating and noting the overflow instead of wrapping.
    void Cumuler(qint64 &cumulCts, qint64 montantCts);

    QString mCodeJournal;
    QString mCompteBanque;
    QString mLibelleCentralisation;
    bool mModeCentralise = true;
    qint64 mNbLignes = 0;
    qint64 mTotalDebitCts = 0;
    qint64 mTotalCreditCts = 0;
    bool mDepassement = false;
};
