#pragma once

#include <QString>
#include <optional>

// How a data folder's path is read and written: the path the user wrote in the configuration file taken as a
// folder of this system, two such paths compared, and the path as the log and the messages show it.
namespace CheminsDonnees {

// The path with the system's separators, for the log, the messages and the fields that show a folder.
QString Natif(const QString &chemin);
// A path the user wrote in the configuration file, as a folder of this system: an absolute path without a NUL
// character, cleaned. A relative path would depend on the folder the program happens to be started from.
std::optional<QString> CheminConfigure(const QString &texte);
// Two configured paths name the same folder: both valid, and the same folder by the rule every window uses
// (OutilsDonnees::MemeChemin).
bool MemeDossier(const QString &a, const QString &b);

} // namespace CheminsDonnees
