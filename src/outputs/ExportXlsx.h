#pragma once

#include "records/LignesLot.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The entry lines of a batch as an XLSX workbook: one sheet "Ecritures", a title row, then one row per entry line
// with the export fields of ExportEcritures (debit and credit as numbers, texts as inline strings). The workbook
// has exactly five parts and no styles, shared strings or properties.
//
// Errors: EcrireXlsx answers false and keeps the French reason for DerniereErreurXlsx; the previous file, if any,
// is then left as it was. The last error is kept per thread: read it on the thread that wrote.
namespace ExportXlsx {

// Writes the workbook to the destination, replacing an existing file. True when the destination exists after
// the write. The titles head row 1 (the caller passes ExportEcritures::EntetesColonnes).
bool EcrireXlsx(const QString &destination, const QStringList &titres, const LignesLot &lignes);
// The reason of the last failed EcrireXlsx; "" after a success.
QString DerniereErreurXlsx();

// The parts of the workbook, each one line of UTF-8 XML.
QByteArray XmlTypesContenu();
QByteArray XmlRelationsRacine();
QByteArray XmlClasseur();
QByteArray XmlRelationsClasseur();
QByteArray XmlFeuille(const QStringList &titres, const LignesLot &lignes);

// An inline-string cell; the empty text gives no cell at all (the empty array).
QByteArray CelluleTexte(const QString &reference, const QString &texte);
// A number cell from cents: "1234.56", "0.05", "0.00", "-2.50".
QByteArray CelluleMontant(const QString &reference, qint64 montantCts);
// Column letters of a 0-based index: 0 A, 25 Z, 26 AA, 701 ZZ, 702 AAA.
QString LettreColonne(qsizetype index);
// & < > " ' as entities (the ampersand first), then every control character other than TAB, LF and CR dropped.
QString EchapperXml(const QString &texte);

} // namespace ExportXlsx
