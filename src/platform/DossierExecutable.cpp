/*
 * Gives the folder of the running executable. A folder set through Remplacer wins, and an empty
 * one means no executable. Otherwise it is the application object's folder, or empty before that
 * object exists.
 */
#include "platform/DossierExecutable.h"

#include "platform/Remplacable.h"

#include <QCoreApplication>
#include <QDir>

namespace DossierExecutable {

namespace {

constinit Remplacable<QString> gRemplacement;

} // namespace

QString Chemin()
{
    if (const auto &remplacement = gRemplacement.Valeur())
        return remplacement->isEmpty() ? QString() : QDir::cleanPath(*remplacement);
    if (!QCoreApplication::instance())
        return {};
    return QCoreApplication::applicationDirPath();
}

void Remplacer(std::optional<QString> chemin)
{
    gRemplacement.Remplacer(std::move(chemin));
}

} // namespace DossierExecutable
