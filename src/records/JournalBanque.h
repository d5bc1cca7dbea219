#pragma once

#include <QString>
#include <QtGlobal>

// A bank journal of a client file: its code in Coala and the bank account that is the counterpart of every
// entry produced for it.
class JournalBanque
{
public:
    bool Actif = true;
    QString CodeJournal;
    QString CompteBanque;
    QString CreeLe;
    qint64 DossierId = 0;
    qint64 Id = 0;
    qint64 NbLots = 0; // filled only by the listing with counts
    QString NomJournal;

    // Field by field, so that tests compare whole records.
    bool operator==(const JournalBanque &) const = default;

    bool EstNouveau() const { return Id <= 0; }
    // Only as good as the NbLots the listing filled.
    bool PeutEtreSupprime() const { return NbLots == 0; }
    // "" when valid, else the first failing French message (presence tests only).
    QString Valider() const;
};
