#pragma once

// Keys reach the program's windows in the order they were typed, also while the toolkit's bridge to the
// accessibility bus holds them.
//
// With a screen reader listening, the bridge of Qt 6 holds every key press and release it sees, asks the reader
// (through the bus's registry) whether it takes it, and posts it again once answered, or after 100 ms without an
// answer. The platform offers each key press to the shortcuts before that bridge sees it: a shortcut typed while
// the reader is slow to answer (a loaded machine, a reader busy with a window's events) ran ahead of the keys typed
// before it, which then landed where the shortcut had led. Alt+B opened the "Bases" menu, and the Alt press, handed
// over after it, closed the menu again at once: a key no user asked for.
//
// So a key press that may be a shortcut (with Ctrl, Alt or Meta held, or a function key), offered to the shortcuts
// while the key pressed before it has not reached its control yet, is kept from them: it goes on to its window as a
// plain key, is taken there, and is sent again to the focused control once the key before it has arrived, when
// the toolkit offers it to the shortcuts again; the keys that reach the window meanwhile are kept behind it, in
// order. Nothing else waits (no event loop of its own: timers, painting and deletions go on). The keeping is
// bounded, a little over the bridge's own: a key the reader took for itself never arrives. And it ends as soon as
// the bridge hands the kept press over: the bridge hands the keys over in the order they were typed, so a key
// before it that has not arrived by then was taken by the reader.
namespace Accessibilite {

// Takes its place, first, among the accessibility layer's filters (CoucheAccessibilite.h), once.
void GarderOrdreTouches();

} // namespace Accessibilite
