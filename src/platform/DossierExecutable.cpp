#include "platform/DossierExecutable.h"

#include <QCoreApplication>
#include <QDir>

namespace DossierExecutable {

namespace {

std::optional<QString> &Remplacement()
{
    static std::optional<QString> chemin;
    return chemin;
}

} // namespace

QString Chemin()
{
    if (const auto &remplacement = Remplacement())
        return remplacement->isEmpty() ? QString() : QDir::cleanPath(*remplacement);
    if (!QCoreApplication::instance())
        return {};
    return QCoreApplication::applicationDirPath();
}

void Remplacer(std::optional<QString> chemin)
{
    Remplacement() = std::move(chemin);
}

} // namespace DossierExecutable
