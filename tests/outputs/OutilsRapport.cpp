/*
 * Test helpers for the PDF report. Some read a page's recorded drawing orders: filtering them by
 * kind, grouping texts by baseline, and finding the baselines of the rows. Others run poppler's
 * command-line tools through Executer and parse their standard output.
 */
#include "OutilsRapport.h"

#include <QProcess>
#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace OutilsRapport {

namespace {

// Waits at most 30 seconds. A failure only adds a non-fatal test failure, and whatever the tool
// wrote to standard output is still returned.
QString Executer(const QString &programme, const QStringList &arguments)
{
    QProcess processus;
    processus.start(programme, arguments);
    const bool fini = processus.waitForFinished(30000);
    EXPECT_TRUE(fini && processus.exitStatus() == QProcess::NormalExit && processus.exitCode() == 0)
        << programme.toStdString() << " a échoué : " << processus.errorString().toStdString() << " "
        << processus.readAllStandardError().toStdString();
    return QString::fromUtf8(processus.readAllStandardOutput());
}

// The orders of the page of one kind, in drawing order.
QList<OperationDessin> DuGenre(const PageRapport &page, OperationDessin::Genre genre)
{
    QList<OperationDessin> operations;
    for (const auto &operation : page)
        if (operation.Nature == genre)
            operations.append(operation);
    return operations;
}

} // namespace

QList<OperationDessin> Textes(const PageRapport &page)
{
    return DuGenre(page, OperationDessin::Genre::Texte);
}

QList<OperationDessin> Traits(const PageRapport &page)
{
    return DuGenre(page, OperationDessin::Genre::Trait);
}

// Baselines match within qFuzzyCompare's tolerance. The stable sort keeps drawing order for texts
// that start at the same x.
QStringList TextesA(const PageRapport &page, double y)
{
    QList<OperationDessin> trouves;
    for (const auto &operation : Textes(page))
        if (qFuzzyCompare(operation.Debut.y(), y))
            trouves.append(operation);
    std::stable_sort(trouves.begin(), trouves.end(),
        [](const auto &a, const auto &b) { return a.Debut.x() < b.Debut.x(); });
    QStringList textes;
    for (const auto &operation : trouves)
        textes.append(operation.Texte);
    return textes;
}

// Compares colour and size to pick out cell texts: titles are bold, and the footer is 7-point
// grey. Baselines come in order of first appearance, without repeats.
QList<double> LignesDeCellules(const PageRapport &page)
{
    QList<double> lignes;
    for (const auto &operation : Textes(page)) {
        const bool cellule
            = qFuzzyCompare(operation.Taille, 9.0) && !operation.Gras && operation.Couleur == QColor(0, 0, 0);
        if (cellule && !lignes.contains(operation.Debut.y()))
            lignes.append(operation.Debut.y());
    }
    return lignes;
}

QString TextePdf(const QString &fichier)
{
    return Executer(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, fichier, u"-"_s});
}

QString TexteMisEnPagePdf(const QString &fichier)
{
    return Executer(u"pdftotext"_s, {u"-layout"_s, u"-enc"_s, u"UTF-8"_s, fichier, u"-"_s});
}

QStringList PolicesPdf(const QString &fichier)
{
    // Two heading lines, then one font per line, its name first.
    const QStringList lignes = Executer(u"pdffonts"_s, {fichier}).split(u'\n', Qt::SkipEmptyParts);
    QStringList polices;
    for (qsizetype i = 2; i < lignes.size(); ++i)
        polices.append(lignes.at(i).section(u' ', 0, 0));
    return polices;
}

QString InfoPdf(const QString &fichier, const QString &champ)
{
    const QString sortie = Executer(u"pdfinfo"_s, {fichier});
    // Only the first line that begins with the field name and a colon is used. For example,
    // "Pages:   2" gives "2" once the rest is trimmed.
    for (const QString &ligne : sortie.split(u'\n')) {
        if (ligne.startsWith(champ + u':'))
            return ligne.mid(champ.size() + 1).trimmed();
    }
    ADD_FAILURE() << "pdfinfo ne donne pas " << champ.toStdString();
    return QString();
}

} // namespace OutilsRapport
