/*
 * Reads local time through a Remplacable, so a moment installed by Remplacer is answered instead
 * of the clock until cleared.
 */
#include "platform/Horloge.h"

#include "platform/Remplacable.h"

namespace Horloge {

namespace {

constinit Remplacable<QDateTime> gRemplacement;

} // namespace

QDateTime Maintenant()
{
    return gRemplacement.Lire([] { return QDateTime::currentDateTime(); });
}

void Remplacer(std::optional<QDateTime> moment)
{
    gRemplacement.Remplacer(std::move(moment));
}

} // namespace Horloge
