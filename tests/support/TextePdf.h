#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace TestSupport {

// The text of a PDF file laid out as on the page (pdftotext -layout): the cells of a row stay on one line, in column
// order. Empty when the tool fails.
inline QString TextePdf(const QString &fichier)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), fichier, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace TestSupport
