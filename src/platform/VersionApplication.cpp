#include "platform/VersionApplication.h"

namespace VersionApplication {

namespace {

std::optional<Numeros> &Remplacement()
{
    static std::optional<Numeros> numeros;
    return numeros;
}

} // namespace

Numeros Courants()
{
    if (const auto &remplacement = Remplacement())
        return *remplacement;
    return {QUILLMARE_VERSION_MAJEUR, QUILLMARE_VERSION_MINEUR, QUILLMARE_VERSION_REVISION,
        QUILLMARE_VERSION_NON_PUBLICATION};
}

void Remplacer(std::optional<Numeros> numeros)
{
    Remplacement() = numeros;
}

} // namespace VersionApplication
