#pragma once

#include <QObject>
#include <QPointer>
#include <exception>
#include <functional>
#include <thread>

// One piece of long work of a window, run on a thread of its own so that the window keeps answering: the work
// is given copies of its inputs, one runs at a time, and its end is handed back to the window's thread.
//
// Threads: the work runs on the worker and shares nothing with the window but the state it was given. Nothing
// escapes the worker: an error raised by the work is handed to the end, which runs on the window's thread, once:
// when the worker's notice reaches the event loop, or at once from Terminer. The window waits for its worker
// before it goes away (Terminer or Abandonner, and the destructor).
class TacheFond
{
public:
    explicit TacheFond(QObject *fenetre);
    ~TacheFond();
    TacheFond(const TacheFond &) = delete;
    TacheFond &operator=(const TacheFond &) = delete;

    // True from Lancer until the end has run or was dropped.
    bool EnCours() const;
    // Starts the work on the worker; false, and nothing started, while another is under way.
    // The end is given the error the work raised, null when it raised none.
    bool Lancer(std::function<void()> travail, std::function<void(std::exception_ptr)> fin);
    // Waits for the worker, then runs the end now if it has not run yet.
    void Terminer();
    // Waits for the worker and drops the end.
    void Abandonner();

private:
    void Joindre();

    QPointer<QObject> mFenetre;
    std::thread mFil;
    std::function<void(std::exception_ptr)> mFin;
    std::exception_ptr mErreur; // written by the worker, read once it has been joined
    bool mEnCours = false;
    quint64 mGeneration = 0; // tells the notice of an earlier, dropped work from the current one's
};
