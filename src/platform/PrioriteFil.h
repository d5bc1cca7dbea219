#pragma once

// The priority of the threads that do a window's long work beside it.
namespace PrioriteFil {

// Lowers the calling thread's scheduling priority two steps below the window's thread. When every processor is
// busy, the scheduler then serves the window's thread first, so the window repaints and answers while the work
// runs; the work still gets every moment of processor the window leaves, and beside other programs' busy work at
// least about three quarters of what it would get unlowered (more steps starved it: five made a long run two to
// three times as long). A thread cannot raise its priority again, so only a thread that does nothing but such work
// calls this. Work that holds the database's write lock for long (a run's save, the start-up purge) is not lowered:
// starved, it would hold the lock longer, and every reader would wait the longer. Does nothing where the system
// refuses.
void AbaisserFilCourant();

} // namespace PrioriteFil
