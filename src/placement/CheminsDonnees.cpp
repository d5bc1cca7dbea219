/*
 * Turns a path typed in the configuration into a cleaned absolute folder path, refusing text with
 * a NUL or a relative path, and compares two such paths by the shared rule.
 */
#include "placement/CheminsDonnees.h"

#include "platform/OutilsDonnees.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace CheminsDonnees {

QString Natif(const QString &chemin)
{
    return QDir::toNativeSeparators(chemin);
}

std::optional<QString> CheminConfigure(const QString &texte)
{
    if (texte.contains(QChar(u'\0')))
        return std::nullopt;
    const QString chemin = QDir::fromNativeSeparators(texte.trimmed());
    if (!QDir::isAbsolutePath(chemin))
        return std::nullopt;
    return QDir::cleanPath(chemin);
}

bool MemeDossier(const QString &a, const QString &b)
{
    const std::optional<QString> x = CheminConfigure(a);
    const std::optional<QString> y = CheminConfigure(b);
    // An invalid path on either side gives false, even when both texts are identical.
    return x && y && OutilsDonnees::MemeChemin(*x, *y);
}

} // namespace CheminsDonnees
