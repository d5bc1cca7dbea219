#pragma once

#include <chrono>
#include <ctime>
#include <functional>

namespace TestSupport {

// The processor time the calling thread spent in `action`: what a piece of work cost the window's thread, whatever
// the machine's load (a wait on another thread costs it next to nothing).
inline std::chrono::nanoseconds TempsProcesseurDe(const std::function<void()> &action)
{
    const auto maintenant = [] {
        timespec temps {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &temps);
        return std::chrono::seconds(temps.tv_sec) + std::chrono::nanoseconds(temps.tv_nsec);
    };
    const auto debut = maintenant();
    action();
    return maintenant() - debut;
}

} // namespace TestSupport
