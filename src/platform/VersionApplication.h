#pragma once

#include <QtGlobal>
#include <optional>

// The four version numbers of the application, fixed when the program is built.
namespace VersionApplication {

struct Numeros
{
    qint64 Majeur = 0;
    qint64 Mineur = 0;
    qint64 Revision = 0;
    qint64 NonPublication = 0;
};

// The numbers of this build (major, minor, revision, non-release), or those installed by Remplacer.
Numeros Courants();

// Makes Courants answer other numbers; std::nullopt puts back the build's numbers. For tests.
void Remplacer(std::optional<Numeros> numeros);

} // namespace VersionApplication
