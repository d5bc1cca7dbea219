#pragma once

// Included first in every test source (see tests/CMakeLists.txt) so that every translation unit prints Qt
// texts the same way in failure messages: as readable UTF-8 rather than raw bytes.

#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString &texte, std::ostream *sortie)
{
    *sortie << '"' << texte.toStdString() << '"';
}

inline void PrintTo(const QStringList &textes, std::ostream *sortie)
{
    *sortie << '{';
    for (qsizetype i = 0; i < textes.size(); ++i)
        *sortie << (i ? ", \"" : "\"") << textes[i].toStdString() << '"';
    *sortie << '}';
}
