#include "platform/PrioriteFil.h"

#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Two steps of niceness: the work weighs about two thirds of the window's thread when both want the same processor
// (655 against 1024 in the kernel's table), and nothing is lost when the window has nothing to do. Beside twice as
// many busy loops as processors it keeps 0.24 of a processor against 0.33 unlowered: its time grows by 1.4 at most.
constexpr int kPasEnDessous = 2;

} // namespace

void PrioriteFil::AbaisserFilCourant()
{
    // On Linux the priority set for a thread identifier is that thread's alone.
    const auto fil = static_cast<id_t>(gettid());
    errno = 0;
    const int actuelle = getpriority(PRIO_PROCESS, fil);
    if (actuelle == -1 && errno != 0)
        return;
    setpriority(PRIO_PROCESS, fil, std::min(actuelle + kPasEnDessous, 19));
}
