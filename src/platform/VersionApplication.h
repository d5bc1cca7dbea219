#pragma once

#include <QString>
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

// Major, minor and revision numbers of Courants joined by "." ("2.0.0").
QString Courte();
// Courte, ".", the non-release number ("2.0.0.1").
QString Complete();
// The source revision the program was built from, as git described it when the build was configured
// ("v2.0.0-14-g3cd0665a1b2c", "3cd0665a1b2c-dirty"); "inconnue" for a build made outside a git checkout.
QString Revision();
// Courte and Revision, as the log and the About box name the build: "2.0.0 (révision 3cd0665a1b2c)".
QString Construction();

// Makes Courants answer other numbers; std::nullopt puts back the build's numbers. For tests.
void Remplacer(std::optional<Numeros> numeros);

} // namespace VersionApplication
