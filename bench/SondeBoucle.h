#pragma once
// Probe of a window's event loop for the benchmarks: a 1 ms timer whose ticks are timed. The longest gap between
// two ticks (or between the last tick and the end of the measure) is the longest time the loop could not turn,
// the figure the benchmarks report as "blocage_max_ms".
//
//     SondeBoucle sonde;
//     const double blocage = sonde.Mesurer([&] { bouton->click(); }, [&] { return !fenetre->TravailEnCours(); });
//
// The action runs inside the measure, so work done synchronously by a click counts as one gap of its own.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

class SondeBoucle
{
public:
    SondeBoucle()
    {
        mTic.setTimerType(Qt::PreciseTimer);
        mTic.setInterval(1);
        QObject::connect(&mTic, &QTimer::timeout, [this] { Noter(); });
    }

    // Starts a new measure: the longest gap starts at zero.
    void Demarrer()
    {
        mBlocageMaxMs = 0;
        mProcesseurTic = mTrace ? TempsProcesseurMs() : 0;
        mDepuisTic.start();
        mTic.start();
    }

    // Ends the measure, counting the time since the last tick.
    void Arreter()
    {
        Noter();
        mTic.stop();
        mDepuisTic.invalidate();
    }

    // The longest gap of the last measure, in milliseconds, and when it began and ended (monotonic clock, in
    // nanoseconds), to set it beside what else the machine did then.
    double BlocageMaxMs() const { return mBlocageMaxMs; }
    qint64 DebutBlocageMaxNs() const { return mFinBlocageMaxNs - static_cast<qint64>(mBlocageMaxMs * 1e6); }
    qint64 FinBlocageMaxNs() const { return mFinBlocageMaxNs; }

    // The processor time of the calling thread, in milliseconds.
    static double TempsProcesseurMs()
    {
        timespec temps {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &temps);
        return static_cast<double>(temps.tv_sec) * 1e3 + static_cast<double>(temps.tv_nsec) / 1e6;
    }

    // With TRACE set in the environment, writes `quoi` to the error output with the monotonic clock's time, to
    // place the gaps written meanwhile in the benchmark's steps.
    static void Jalon(const char *quoi)
    {
        if (!qEnvironmentVariableIsSet("TRACE"))
            return;
        timespec maintenant {};
        clock_gettime(CLOCK_MONOTONIC, &maintenant);
        std::fprintf(stderr, "Jalon : %s à %ld.%06ld\n", quoi, static_cast<long>(maintenant.tv_sec),
            maintenant.tv_nsec / 1000);
    }

    // Turns the event loop until `fini` holds (true) or `delaiMs` passes (false). Waits for events between
    // turns rather than spinning; a 5 ms timer of its own wakes the loop when nothing else does.
    static bool TournerJusqua(const std::function<bool()> &fini, int delaiMs = 600000)
    {
        QDeadlineTimer limite(delaiMs);
        QTimer reveil;
        reveil.start(5);
        while (!fini()) {
            if (limite.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        return true;
    }

    // Starts the probe, runs `action`, turns the loop until `fini` holds, stops the probe: the longest gap in
    // milliseconds, or -1 if `fini` did not hold within `delaiMs`.
    double Mesurer(
        const std::function<void()> &action, const std::function<bool()> &fini, int delaiMs = 600000)
    {
        Demarrer();
        action();
        const bool termine = TournerJusqua(fini, delaiMs);
        Arreter();
        return termine ? mBlocageMaxMs : -1;
    }

private:
    void Noter()
    {
        if (!mDepuisTic.isValid())
            return;
        const double ecart = static_cast<double>(mDepuisTic.nsecsElapsed()) / 1e6;
        if (ecart > mBlocageMaxMs) {
            mBlocageMaxMs = ecart;
            timespec fin {};
            clock_gettime(CLOCK_MONOTONIC, &fin);
            mFinBlocageMaxNs = static_cast<qint64>(fin.tv_sec) * 1000000000 + fin.tv_nsec;
        }
        const double processeur = mTrace ? TempsProcesseurMs() : 0;
        if (mTrace && ecart > 20) {
            // The monotonic clock's time of the gap's end, to set it beside a trace of the scheduler, and the
            // processor time the loop's thread spent in the gap: work of its own, or a wait (for a processor, a
            // lock, the disk).
            timespec maintenant {};
            clock_gettime(CLOCK_MONOTONIC, &maintenant);
            std::fprintf(stderr,
                "SondeBoucle : %.1f ms sans tour de boucle (%.1f ms de processeur), fini à %ld.%06ld\n",
                ecart, processeur - mProcesseurTic, static_cast<long>(maintenant.tv_sec),
                maintenant.tv_nsec / 1000);
        }
        mProcesseurTic = processeur;
        mDepuisTic.restart();
    }

    QTimer mTic;
    QElapsedTimer mDepuisTic;
    double mProcesseurTic = 0;
    // With TRACE set in the environment, every gap over 20 ms is written to the error output as it ends.
    const bool mTrace = qEnvironmentVariableIsSet("TRACE");
    double mBlocageMaxMs = 0;
    qint64 mFinBlocageMaxNs = 0;
};
