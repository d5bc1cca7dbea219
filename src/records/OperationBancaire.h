#pragma once

#include <QString>
#include <QtGlobal>

// One bank operation read from a statement. The readers fill it, the keyword-rule engine sets CompteAffecte
// and Ventilee, the entry production turns it into entry lines. Operations are never stored.
class OperationBancaire
{
public:
    QString CompteAffecte;
    QString DateOperation; // year-month-day
    bool EstDebit = true;  // money leaving the account
    bool Ignoree = false;  // passed over by the rule engine and the entry production
    QString Libelle;
    qint64 LigneSource = 0;
    qint64 MontantCts = 0; // magnitude, never negative
    QString NumeroCheque;
    QString Reference;
    bool Ventilee = false;

    // Field by field, so that tests compare whole records.
    bool operator==(const OperationBancaire &) const = default;

    bool EstNulle() const { return MontantCts == 0; }
    // The label trimmed, lower-cased and with accents folded, whatever the settings say.
    QString LibelleNormalise() const;
    qint64 MontantSigneCts() const { return EstDebit ? -MontantCts : MontantCts; }
};

// Its members move as plain bytes, so a growing QList of operations is reallocated in place (realloc) rather
// than copied into a new block beside the old one.
Q_DECLARE_TYPEINFO(OperationBancaire, Q_RELOCATABLE_TYPE);
