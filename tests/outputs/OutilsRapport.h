#pragma once

#include "outputs/RapportPdf.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <ostream>

// Reading helpers for the tests of the PDF report: the recorded drawing orders of a page, and the saved file
// as seen by poppler's command-line tools.
namespace OutilsRapport {

// The text orders of the page, in drawing order.
QList<OperationDessin> Textes(const PageRapport &page);
// The line orders of the page, in drawing order.
QList<OperationDessin> Traits(const PageRapport &page);
// The texts drawn with their baseline at y, left to right.
QStringList TextesA(const PageRapport &page, double y);
// Baselines of the rows of the page: regular 9-point black texts, one entry per distinct baseline.
QList<double> LignesDeCellules(const PageRapport &page);

// The text of the PDF file through pdftotext (one form feed between pages); fails the test when the tool fails.
QString TextePdf(const QString &fichier);
// The same, laid out as on the page (pdftotext -layout): the cells of a row stay on one line, in column order.
QString TexteMisEnPagePdf(const QString &fichier);
// The names of the fonts that the PDF file uses, through pdffonts; fails the test when the tool fails.
QStringList PolicesPdf(const QString &fichier);
// The value of one field of pdfinfo ("Pages", "Page size", "Title"); fails the test when the tool fails.
QString InfoPdf(const QString &fichier, const QString &champ);

} // namespace OutilsRapport
