#pragma once

#include <functional>

// A piece of work that the window's thread waits for while it keeps turning an event loop of its own: the work runs
// on a thread of its own, and meanwhile the windows repaint, their timers run, a dialog shown answers its keys and a
// request to end the program is heard. The work may hand acts to the window's thread (SurFenetre), which runs them
// from that loop. The windows' waits (AttenteFenetre::AttendreSurFil) and the start-up (FilDemarrage) both wait this way.
//
// The application asked to end during a wait (a signal, the session's end: every event loop ends at once, and any
// started later ends as it starts): the wait turns no event loop any more and waits for its work to end, which is
// never cut short, since it uses its caller's frame and a save must commit or roll back rather than stop half-way;
// only its waits for a lock held by another workstation stop, their statement failing as after the busy wait.
// Until then the acts the work hands over are still run on the window's thread, except one that shows something to
// the user, which is not run (a question answers as closed) so that the work ends quickly. The wait then says it was
// ended by the application, also when its work had returned just before the loop saw it; an error of the work is
// raised again all the same.
//
// Threads: the work shares with the window's thread only what its caller gives it; the window's thread runs nothing
// of the work's own while it waits, only its event loop and what the work hands it.
namespace TravailAttendu {

// On the window's thread: runs `travail` on a worker at the window's own priority (the window waits for it, so it
// must not pass after other work) and returns once it has returned, raising again the error it raised. True when
// the work ended the wait; false when the application was asked to end meanwhile. Where no wait is possible
// (Possible), the work runs at once, here, and the answer is true.
bool Executer(const std::function<void()> &travail);

// True where Executer waits: on the window's thread of an application, outside the work of another wait.
bool Possible();

// Runs `acte` on the window's thread and waits for it, when called from the work of Executer; at once, here,
// otherwise. An error `acte` raises is raised again here. An act that shows something to the user (`montre`) is not
// run once the application has been asked to end; the answer is then false, else true.
bool SurFenetre(const std::function<void()> &acte, bool montre = false);

// True on the thread of a work of Executer.
bool DansTravail();

// True while a wait of Executer is under way on the window's thread.
bool EnCours();

} // namespace TravailAttendu
