#pragma once

// The priority of the threads that do a window's long work beside it.
namespace PrioriteFil {

// Lowers the calling thread's scheduling priority a few steps below the window's thread. When every processor is
// busy, the scheduler then serves the window's thread first, so the window repaints and answers while the work
// runs; the work still gets every moment of processor the window leaves. A thread cannot raise its priority
// again, so only a thread that does nothing but such work calls this. Does nothing where the system refuses.
void AbaisserFilCourant();

} // namespace PrioriteFil
