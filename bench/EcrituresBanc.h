#pragma once
// Entry lines and their batch for the benchmarks of the batch preview report.

#include "records/LigneEcriture.h"
#include "records/LotTraitement.h"

#include <QList>
#include <QString>

namespace EcrituresBanc {

// Entry lines with labels of 10 to 100 characters, so that many are cut to their column.
inline QList<LigneEcriture> Lignes(qsizetype n)
{
    using namespace Qt::Literals::StringLiterals;
    QList<LigneEcriture> lignes;
    lignes.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        LigneEcriture ligne;
        ligne.Ligne = i + 1;
        ligne.DateEcriture
            = u"2025-%1-%2"_s.arg(i % 12 + 1, 2, 10, QChar(u'0')).arg(i % 28 + 1, 2, 10, QChar(u'0'));
        ligne.CodeJournal = u"BQ1"_s;
        ligne.Compte = i % 2 ? u"512000"_s : u"6%1"_s.arg(i % 100000, 5, 10, QChar(u'0'));
        ligne.Piece = u"CHQ %1"_s.arg(i);
        ligne.Libelle
            = QString(u"PRLV SEPA FOURNISSEUR %1 FACTURE "_s.arg(i) + QString(i % 70, u'X')).left(100);
        if (i % 2)
            ligne.CreditCts = 1000 + i;
        else
            ligne.DebitCts = 1000 + i;
        lignes.append(ligne);
    }
    return lignes;
}

// The batch of those lines: their totals and counts.
inline LotTraitement Lot(const QList<LigneEcriture> &lignes)
{
    using namespace Qt::Literals::StringLiterals;
    LotTraitement lot;
    lot.Reference = u"REF-BENCH"_s;
    for (const auto &ligne : lignes) {
        lot.TotalDebitCts += ligne.DebitCts;
        lot.TotalCreditCts += ligne.CreditCts;
    }
    lot.NbOperations = lignes.size();
    lot.NbVentilees = lignes.size() / 2;
    return lot;
}

} // namespace EcrituresBanc
