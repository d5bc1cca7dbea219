#pragma once
// A witness of the machine's own stalls, beside a benchmark that measures a window's: a bare process, in a session
// of its own, that does nothing but wait 1 ms at a time (poll) and note each wake-up that comes over 5 ms late. It
// runs no Qt, allocates nothing and shares no memory map with the benchmark, so what delays it is the machine: a
// processor taken from the whole system (by the hypervisor of a virtual machine, or the kernel's own work), which
// no code of the application can cause or cure. A window's stall that coincides with one of the witness's is the
// machine's.
//
//     TemoinMachine temoin;
//     const qint64 debut = TemoinMachine::Maintenant();
//     ... measure ...
//     const double machine = temoin.PlusLongEcartMs(debut, TemoinMachine::Maintenant());
//
// The witness is stopped when the object goes.
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <ctime>
#include <new>
#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

class TemoinMachine
{
public:
    // The monotonic clock, in nanoseconds (the clock the witness notes its gaps in).
    static qint64 Maintenant()
    {
        timespec t {};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return static_cast<qint64>(t.tv_sec) * 1000000000 + t.tv_nsec;
    }

    TemoinMachine()
    {
        void *zone
            = mmap(nullptr, sizeof(Partage), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (zone == MAP_FAILED)
            return;
        mPartage = new (zone) Partage();
        const pid_t enfant = fork();
        if (enfant == 0) {
            setsid();
            Observer(*mPartage);
            _exit(0);
        }
        mEnfant = enfant;
    }

    TemoinMachine(const TemoinMachine &) = delete;
    TemoinMachine &operator=(const TemoinMachine &) = delete;

    ~TemoinMachine()
    {
        if (mEnfant > 0) {
            kill(mEnfant, SIGKILL);
            waitpid(mEnfant, nullptr, 0);
        }
        if (mPartage)
            munmap(mPartage, sizeof(Partage));
    }

    // The witness's longest gap, in milliseconds, among those that overlap [debutNs, finNs] (monotonic clock); the
    // part of a gap outside the span is counted too, as the stall it belongs to. 0 when none over 5 ms; -1 without
    // a witness.
    double PlusLongEcartMs(qint64 debutNs, qint64 finNs) const
    {
        if (!mPartage || mEnfant <= 0)
            return -1;
        const quint64 nombre = std::min<quint64>(mPartage->Nombre.load(std::memory_order_acquire), Capacite);
        qint64 plusLong = 0;
        for (quint64 i = 0; i < nombre; ++i) {
            const Ecart &ecart = mPartage->Ecarts[i];
            if (ecart.Fin >= debutNs && ecart.Debut <= finNs)
                plusLong = std::max(plusLong, ecart.Fin - ecart.Debut);
        }
        return static_cast<double>(plusLong) / 1e6;
    }

private:
    struct Ecart
    {
        qint64 Debut = 0;
        qint64 Fin = 0;
    };
    static constexpr quint64 Capacite = 1 << 16;
    struct Partage
    {
        std::atomic<quint64> Nombre {0};
        Ecart Ecarts[Capacite];
    };

    // In the child: waits 1 ms at a time until killed, noting every wake-up over 5 ms after the last.
    static void Observer(Partage &partage)
    {
        qint64 dernier = Maintenant();
        for (;;) {
            poll(nullptr, 0, 1);
            const qint64 maintenant = Maintenant();
            if (maintenant - dernier > 5000000) {
                const quint64 i = partage.Nombre.load(std::memory_order_relaxed);
                if (i < Capacite) {
                    partage.Ecarts[i] = {dernier, maintenant};
                    partage.Nombre.store(i + 1, std::memory_order_release);
                }
            }
            dernier = maintenant;
        }
    }

    Partage *mPartage = nullptr;
    pid_t mEnfant = -1;
};
