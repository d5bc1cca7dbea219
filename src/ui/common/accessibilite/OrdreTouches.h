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
// So a key press that may be a shortcut (with Ctrl, Alt or Meta held, or a function key) waits, before the
// shortcuts are looked at, until the key pressed before it has reached its control; the window's other work (the
// bridge's answers, timers, painting) goes on meanwhile, the keys typed after it wait their turn. The wait is
// bounded, a little over the bridge's own: a key the reader took for itself never arrives.
namespace Accessibilite {

// Installed once on the application, by Installer.
void GarderOrdreTouches();

} // namespace Accessibilite
