#pragma once

#include "storage/Connexion.h"
#include "ui/common/TacheFond.h"

#include <QObject>
#include <QScopeGuard>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// A window's read of the database that never holds up the window's thread. A commit holds the database's write
// lock through its flushes, which beside a busy disk take up to a second, and this program's own workers (the
// start-up's purge, a run's save, a copy of rules) hold the shared connection through their whole transaction:
// so the read is first tried without waiting (Connexion::SansAttente), and where it would have waited it runs on a
// worker, the window keeping what it shows until the answer comes. Without a lock in the way the answer is shown
// at once, before Lire returns, exactly as a read in place would show it.
//
// One read at a time: a new read drops the answer of one still under way (its worker is left to end on its own,
// and nobody waits for it, the window's close included). `lire` runs on the window's thread or on a worker: it is
// given no share of the window, only copies of its inputs; `montrer` runs on the window's thread. An error of a
// read that met no lock reaches the caller of Lire; one raised on the worker reaches `montrer`'s caller, the event
// loop (the application's handler), as a read in place would have.
class LectureSansAttente
{
public:
    explicit LectureSansAttente(QWidget *fenetre)
        : mFenetre(fenetre)
        , mTache(fenetre)
    {
    }
    ~LectureSansAttente() { mTache.Delaisser(); }
    LectureSansAttente(const LectureSansAttente &) = delete;
    LectureSansAttente &operator=(const LectureSansAttente &) = delete;

    // How a first try `surFil` is waited for, instead of TacheFond::AttendreSurFil (a window that defers a close
    // asked meanwhile).
    void DefinirAttente(std::function<void(const std::function<void()> &)> attente)
    {
        mAttente = std::move(attente);
    }

    // True while a read waits on its worker for the database.
    bool EnCours() const { return mTache.EnCours(); }
    // True while the answer of a read that waited on its worker is shown (in `montrer` and what it calls), on the
    // window's thread: what the window did meanwhile (a focus placed, a choice made) is then already done.
    static bool ReponseTardive() { return Tardives() > 0; }
    // The answer of a read under way is no longer wanted.
    void Abandonner() { mTache.Delaisser(); }

    // Reads with `lire` and shows its answer with `montrer`; true when the answer was shown before returning.
    // With `surFil` the first try runs on a thread of its own while the window repaints, its input held
    // (TacheFond::AttendreSurFil), for a read long even without a lock (thousands of rows).
    template <typename R>
    bool Lire(std::function<R()> lire, std::function<void(R)> montrer, bool surFil = false)
    {
        std::optional<R> reponse;
        bool rencontree = false;
        const auto essayer = [&lire, &reponse, &rencontree] {
            const Connexion::SansAttente sansAttente;
            try {
                reponse = lire();
            } catch (...) {
                // A read that failed because it would have waited is tried again on the worker.
                if (!sansAttente.Rencontree())
                    throw;
            }
            rencontree = sansAttente.Rencontree();
        };
        if (surFil && mAttente)
            mAttente(essayer);
        else if (surFil)
            TacheFond::AttendreSurFil(mFenetre, essayer);
        else
            essayer();
        mTache.Delaisser();
        if (!rencontree) {
            montrer(std::move(*reponse));
            return true;
        }
        auto boite = std::make_shared<std::optional<R>>();
        mTache.Lancer([boite, lire = std::move(lire)] { *boite = lire(); },
            [boite, montrer = std::move(montrer)](std::exception_ptr erreur) {
                if (erreur)
                    std::rethrow_exception(erreur);
                ++Tardives();
                const auto fin = qScopeGuard([] { --Tardives(); });
                montrer(std::move(**boite));
            });
        return false;
    }

private:
    static int &Tardives()
    {
        static int tardives = 0; // the window's thread only
        return tardives;
    }

    QWidget *mFenetre;
    std::function<void(const std::function<void()> &)> mAttente;
    TacheFond mTache;
};
