#pragma once

#include <memory>
#include <thread>

// The thread that drops what the windows hand over (TacheFond::Liberer), so that a large structure whose last share
// it is gets freed there rather than on the window's thread. It starts at the first object and runs until the
// application ends (its post routine, which runs before the toolkit goes away), then starts again with the next
// object if another application comes. Without an application, or once it has ended, an object is dropped at once.
namespace Liberation {

// Drops the caller's share of `objet` on the freeing thread, after the ones given before it.
void Deposer(std::shared_ptr<void> objet);

// Joins `fil` on the freeing thread: its work has returned or is no longer waited for, and only its exit is left,
// which on a busy machine may wait a while for a processor.
void Joindre(std::thread fil);

} // namespace Liberation
