#pragma once

#include <QString>
#include <functional>

// Starts a new instance of the running executable, detached, so that the current one can quit and the new one
// reads the configuration again. Behind one replaceable function for tests.
namespace Relanceur {

// Starts the executable again; false with the system's reason in `raison` when it could not be started.
bool Relancer(QString &raison);

// Makes Relancer call the given function instead (nullptr puts back the real start). For tests.
void Remplacer(std::function<bool(QString &)> lanceur);

} // namespace Relanceur
