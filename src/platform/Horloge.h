#pragma once

#include <QDateTime>
#include <optional>

// The local date and time, behind one replaceable function so that time-stamped outputs can be tested.
namespace Horloge {

// The current local date and time, or the moment installed by Remplacer.
QDateTime Maintenant();

// Makes Maintenant answer the given moment; std::nullopt puts back the real clock. For tests; not thread-safe
// against concurrent calls of Maintenant.
void Remplacer(std::optional<QDateTime> moment);

} // namespace Horloge
