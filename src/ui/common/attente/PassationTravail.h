#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <mutex>

// The hand-over of a window's work to its worker when the window closes before the work is over: the worker goes
// on to its end on its own thread, and its outcome is said over the window beneath instead of in the closed one.
// The window tells it is leaving (Laisser) and the worker tells it is over (Finir); whichever of the two comes
// second posts the outcome, once, to the next turn of the windows' event loop. Nothing waits on either side.
//
// A work's state derives from this class, made by std::make_shared, and says its outcome in Dire. The result the
// worker stores in Finir is read by Dire, on the windows' thread; Finir never posts anything while the window
// has not left (the window then hears of the work through its own end, as usual). Each side calls its own once.
class PassationTravail : public std::enable_shared_from_this<PassationTravail>
{
public:
    PassationTravail() = default;
    virtual ~PassationTravail() = default;
    Q_DISABLE_COPY(PassationTravail)

    // Window side, on the windows' thread: the window closes, and the outcome goes over `dessous` (null: said with
    // no window beneath). A work already over, whose end the window has not run yet, is said as if it had ended
    // after the close.
    void Laisser(QWidget *dessous);

    // Worker side: `ranger` stores the result under the lock; the work is then over. Said at once if the window
    // has left already.
    template <typename Ranger> void Finir(Ranger &&ranger)
    {
        bool laissee = false;
        {
            const std::lock_guard verrou(mVerrou);
            ranger();
            mFinie = true;
            laissee = mLaissee;
        }
        if (laissee)
            DireApresFermeture();
    }

protected:
    // Says the outcome over `dessous` (which may be null or gone); runs on the windows' thread, once the work is
    // over and the window has left, at most once.
    virtual void Dire(QWidget *dessous) = 0;

private:
    // Posts Dire to the next turn of the windows' event loop; nothing is said without an application.
    void DireApresFermeture();

    std::mutex mVerrou; // guards what follows, and the result Finir stores
    bool mFinie = false;
    bool mLaissee = false;
    // The window the outcome is said over; read and written on the windows' thread.
    QPointer<QWidget> mDessous;
};
