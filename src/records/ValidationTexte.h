#pragma once

#include <QString>

namespace ValidationTexte {

// A required text is blank when it is empty after trimming the white space at both ends.
inline bool EstVide(const QString &texte)
{
    return QStringView(texte).trimmed().isEmpty();
}

} // namespace ValidationTexte
