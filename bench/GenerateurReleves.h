#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Large bank statements for the benchmarks: N operations with French bank labels (card payments, direct
// debits, transfers, cheques, withdrawals, fees), amounts of both signs, cheque numbers and dates spread over
// the twelve months of 2024 in date order. The same format, count and seed always give the same bytes.
namespace GenerateurReleves {

enum class FormatGenere {
    Qif,  // UTF-8, CR LF, day-first dates
    Ofx1, // OFX 1.x SGML header, elements without closing tags, Windows-1252, CR LF
    Ofx2, // OFX 2 XML with closing tags, UTF-8, LF
};

// One operation as a reader gives it back.
struct OperationGeneree
{
    QString DateOperation;      // year-month-day
    QString Libelle;            // label with its memo, as the readers join them
    qint64 MontantSigneCts = 0; // negative for a debit, never zero
    QString NumeroCheque;       // empty except for cheques
};

struct ReleveGenere
{
    QByteArray Contenu;
    QList<OperationGeneree> Operations;
};

// The operations alone (for benchmarks of the keyword rules or of the entry production).
QList<OperationGeneree> GenererOperations(qint64 nbOperations, quint32 graine);

// The labels alone, in order.
QStringList GenererLibelles(qint64 nbOperations, quint32 graine);

// The statement file of the operations of GenererOperations(nbOperations, graine), with those operations.
ReleveGenere Generer(FormatGenere format, qint64 nbOperations, quint32 graine);

// A file name extension that fits the format ("qif", "ofx").
QString Extension(FormatGenere format);

} // namespace GenerateurReleves
