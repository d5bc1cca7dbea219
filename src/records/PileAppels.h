#pragma once

#include <QList>
#include <QStringList>

// The call stack of the running thread, recorded cheaply as return addresses and described only when it is read:
// each frame becomes the demangled name of its function, followed by its source file and line when the program
// carries them (a build with debugging information). A frame whose function has no symbol keeps the system's
// description of its address, as a stripped program gives.
namespace PileAppels {

// The return addresses of the routines active in the caller, innermost first, from the frame that returns to
// `depuis` on (the frames of the recording itself are left out); every frame but this function's when `depuis` is
// not found. At most 64 frames.
QList<quintptr> Capturer(const void *depuis);

// One text per address, in the same order.
QStringList Decrire(const QList<quintptr> &adresses);

} // namespace PileAppels
