#include "platform/Horloge.h"

namespace Horloge {

namespace {

std::optional<QDateTime> &Remplacement()
{
    static std::optional<QDateTime> moment;
    return moment;
}

} // namespace

QDateTime Maintenant()
{
    if (const auto &remplacement = Remplacement())
        return *remplacement;
    return QDateTime::currentDateTime();
}

void Remplacer(std::optional<QDateTime> moment)
{
    Remplacement() = std::move(moment);
}

} // namespace Horloge
