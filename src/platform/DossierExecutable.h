#pragma once

#include <QString>
#include <optional>

// The folder that holds the running program's executable, where the configuration file and the user manual live.
namespace DossierExecutable {

// Absolute path of the executable's folder; empty when the application does not know its executable (no
// application object yet). A folder installed by Remplacer wins over the real one.
QString Chemin();

// Makes Chemin answer the given folder (an empty text meaning "no executable"); std::nullopt puts back the
// real folder. For tests.
void Remplacer(std::optional<QString> chemin);

} // namespace DossierExecutable
