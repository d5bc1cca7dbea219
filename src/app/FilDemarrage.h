#pragma once

#include <functional>

// The start-up's work on a thread of its own, so that the window's thread keeps turning its event loop (it
// repaints, its timers run, a signal that ends the program is heard) while the start-up reads the configuration,
// the data folder and the database: a share that answers slowly, a lock held by another workstation or a long
// check never freezes it. Whatever the work shows through Dialogues (a question, a message) is shown on the
// window's thread while the work waits for the answer: the start-up still asks its questions between its steps.
// The worker and its wait are the windows' own (TravailAttendu), with their rule at the application's end.
//
//     const bool menee = FilDemarrage::Executer([&] { reussi = Etapes(); });
//
// Threads: the work shares with the window's thread only what the caller gives it; the window's thread runs nothing
// of the start-up's own while it waits, only its event loop and what the work hands it (SurFenetre).
namespace FilDemarrage {

// On the window's thread: runs `travail` on a worker while the event loop turns, and returns once it has ended,
// raising again the error it raised. Every dialog it opens through Dialogues is shown on the window's thread.
// False when the application was asked to end meanwhile (a signal, the session's end): the work is still waited
// for, its later dialogs answered as closed without being shown (Annuler, an empty choice), so that it ends
// quickly. Called outside the window's thread, without an application, or from within such a work, the work runs
// at once, here, and the answer is true.
bool Executer(const std::function<void()> &travail);

// Runs `acte` on the window's thread and waits for it, when called from the work of Executer; at once, here,
// otherwise. An error `acte` raises is raised again here. An act that shows something to the user (`montre`) is not
// run once the application has been asked to end; the answer is then false, else true.
bool SurFenetre(const std::function<void()> &acte, bool montre = false);

// True on the thread of a work of Executer.
bool DansTravail();

} // namespace FilDemarrage
