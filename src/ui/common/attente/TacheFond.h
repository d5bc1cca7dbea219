#pragma once

#include <QObject>
#include <QPointer>
#include <atomic>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

// One piece of long work of a window, run on a thread of its own so that the window keeps answering: the work
// is given copies of its inputs, one runs at a time, and its end is handed back to the window's thread.
//
// Threads: the work runs on the worker and shares nothing with the window but the state it was given. Nothing
// escapes the worker: an error raised by the work is handed to the end, which runs on the window's thread, once:
// when the worker's notice reaches the event loop, or at once from Terminer. The window waits for its worker
// before it goes away (Terminer or Abandonner, and the destructor); a long work reads Arret now and then and stops
// early once it holds, so that this wait stays short. A window that cannot go on without its work waits for it
// instead (AttenteFenetre).

class TacheFond
{
public:
    explicit TacheFond(QObject *fenetre);
    ~TacheFond();
    Q_DISABLE_COPY(TacheFond)

    // True from Lancer until the end has run or was dropped.
    bool EnCours() const;
    // Starts the work on the worker; false, and nothing started, while another is under way.
    // The end is given the error the work raised, null when it raised none.
    bool Lancer(std::function<void()> travail, std::function<void(std::exception_ptr)> fin);
    // Waits for the worker, then runs the end now if it has not run yet.
    void Terminer();
    // Raises Arret, waits for the worker and drops the end.
    void Abandonner();
    // Raises Arret and drops the end like Abandonner, without waiting: the worker is handed to the thread of
    // Liberer, which waits for it, and the window no longer hears of it. Only for a work that needs nothing of
    // the window once stopped (it keeps its own shares of what it uses, Arret included). Answers what tells when
    // the left work is over (ready at once when none was under way), for whoever must not start before it ends.
    std::shared_future<void> Delaisser();
    // Drops the caller's share of `objet` on a thread of its own, so that a large structure (a report of a million
    // rows, the results of a big run) whose last share this is gets freed there rather than on the window's
    // thread. The objects given are dropped one after the other, in the order given; nobody waits for them but
    // the application's end, which lets that thread finish first. Without an application, or once it has ended,
    // the object is dropped here, at once. The object must not need the window's thread to go.
    static void Liberer(std::shared_ptr<void> objet);

    // True from Abandonner (or the destructor) until the next Lancer: the work under way is no longer wanted.
    // Safe to read from the worker. The flag given to a work lives as long as that work's worker; a later
    // Delaisser gives the next works a new one.
    const std::atomic<bool> &Arret() const { return mPartage->Arret; }

private:
    // What a worker shares with this object; a worker left by Delaisser keeps its own.
    struct Partage
    {
        std::atomic<bool> Arret {false};
        std::exception_ptr Erreur; // written by the worker, read once it has been joined
        std::mutex Verrou;         // guards Delaisse
        bool Delaisse = false;     // the worker must no longer notify the window
    };

    void Joindre();
    // Once the worker's notice has come, its work has returned and only the thread's own exit is left; on a busy
    // machine that exit may wait a while for a processor, so the thread is joined on Liberer's thread, not here.
    void LaisserFilFini();

    QPointer<QObject> mFenetre;
    std::thread mFil;
    std::function<void(std::exception_ptr)> mFin;
    // Ready once the current worker's work has returned.
    std::shared_future<void> mTravailFini;
    std::shared_ptr<Partage> mPartage = std::make_shared<Partage>();
    bool mEnCours = false;
    quint64 mGeneration = 0; // tells the notice of an earlier, dropped work from the current one's
};
