#include "platform/PrioriteFil.h"

#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Five steps of niceness: the work gets about a third of the weight of the window's thread when both want the same
// processor, and nothing is lost when the window has nothing to do.
constexpr int kPasEnDessous = 5;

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
