#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace TestSupport {

// The names of the fonts embedded in a PDF file, as pdffonts lists them (two heading lines, then one font per
// line, its name first); empty when the tool fails.
inline QStringList PolicesPdf(const QString &fichier)
{
    QProcess processus;
    processus.start(QStringLiteral("pdffonts"), {fichier});
    if (!processus.waitForFinished(30000) || processus.exitCode() != 0)
        return {};
    const QStringList lignes
        = QString::fromUtf8(processus.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QStringList polices;
    for (qsizetype i = 2; i < lignes.size(); ++i)
        polices.append(lignes.at(i).section(u' ', 0, 0));
    return polices;
}

// True when the file embeds fonts and every one is a face of Liberation Sans (the reports' only family).
inline bool ToutEnLiberationSans(const QString &fichier)
{
    const QStringList polices = PolicesPdf(fichier);
    for (const QString &police : polices)
        if (!police.contains(QStringLiteral("LiberationSans")))
            return false;
    return !polices.isEmpty();
}

} // namespace TestSupport
