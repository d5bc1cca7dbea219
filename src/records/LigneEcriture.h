#pragma once

#include <QString>
#include <QtGlobal>

// One accounting entry line of a batch. Valid when its date, journal code and account are present and exactly
// one of DebitCts and CreditCts is non-zero, both being non-negative.
class LigneEcriture
{
public:
    QString CodeJournal;
    QString Compte;
    qint64 CreditCts = 0;
    QString DateEcriture; // year-month-day
    qint64 DebitCts = 0;
    qint64 Id = 0;
    QString Libelle;
    qint64 Ligne = 0; // from 1 within the batch
    qint64 LotId = 0;
    QString Piece;
    bool Ventilee = false;

    // Field by field, so that tests compare whole records.
    bool operator==(const LigneEcriture &) const = default;

    bool EstDebit() const { return DebitCts != 0; }
    qint64 MontantCts() const { return DebitCts != 0 ? DebitCts : CreditCts; }
    // The magnitude of the amount goes to one side, the other side becomes 0.
    void PorterCredit(qint64 montantCts);
    void PorterDebit(qint64 montantCts);
    // "" when valid, else the first failing French message.
    QString Valider() const;
};
