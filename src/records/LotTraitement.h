#pragma once

#include <QString>
#include <QtGlobal>

// The header of one processed statement: client file, bank journal, source file and format, options of the
// run, counts and totals. Stored with its entry lines in one transaction.
class LotTraitement
{
public:
    bool AvecVentilation = false;
    qint64 DossierId = 0;
    QString EmpreinteSource;
    QString FichierSource; // file name without its folder
    QString FormatSource;  // "QIF", "OFX" or "CSV"
    qint64 Id = 0;
    qint64 JournalBanqueId = 0;
    qint64 NbOperations = 0;
    qint64 NbVentilees = 0;
    QString Reference;
    bool SansCentralisation = false;
    qint64 TotalCreditCts = 0;
    qint64 TotalDebitCts = 0;
    QString TraiteLe; // given by the database

    // Field by field, so that tests compare whole records.
    bool operator==(const LotTraitement &) const = default;

    qint64 EcartCts() const { return TotalDebitCts - TotalCreditCts; }
    bool EstEquilibre() const { return TotalDebitCts == TotalCreditCts; }
    bool EstNouveau() const { return Id <= 0; }
    qint64 NbNonVentilees() const { return NbOperations - NbVentilees; }
    // "" when valid, else the first failing French message. Totals and balance are not checked here.
    QString Valider() const;
};
