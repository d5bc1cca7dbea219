#pragma once

#include <QString>
#include <initializer_list>

namespace ValidationTexte {

// A required text is blank when it is empty after trimming the white space at both ends.
inline bool EstVide(const QString &texte)
{
    return QStringView(texte).trimmed().isEmpty();
}

// A required text of a record and the sentence that says it is missing.
struct Requis
{
    const QString &Texte;
    QString Message;
};

// The sentence of the first required text left blank, in the order given; an empty text when none is.
inline QString PremierManquant(std::initializer_list<Requis> requis)
{
    for (const Requis &r : requis) {
        if (EstVide(r.Texte))
            return r.Message;
    }
    return QString();
}

} // namespace ValidationTexte
