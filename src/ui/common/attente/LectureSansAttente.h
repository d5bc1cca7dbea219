#pragma once

#include "storage/Connexion.h"
#include "storage/ErreursNotees.h"
#include "ui/common/attente/AttenteFenetre.h"
#include "ui/common/attente/TacheFond.h"

#include <QObject>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class QTimer;

// A window's read of the database that never holds up the window's thread. A commit holds the database's write
// lock through its flushes, which beside a busy disk take up to a second, and this program's own workers (the
// start-up's purge, a run's save, a copy of rules) hold the shared connection through their whole transaction:
// so the read is first tried without waiting (Connexion::SansAttente), and where it would have waited it runs on a
// worker, the window keeping what it shows until the answer comes. Without a lock in the way the answer is shown
// at once, before Lire returns, exactly as a read in place would show it.
//
// A read fails when a repository notes a database error during it (ErreursNotees): a lock held elsewhere past
// the busy wait, or any other error. A failed read is never shown: the window keeps what it showed, the failure is
// logged and handed to the window's follow-up (DefinirSuivi) or to the read's own `echec`, and a read without
// `echec` is made again by itself every few seconds until it succeeds. A read that has waited over half a second
// says so where the user's focus is and to a screen reader (DefinirTexteAttente), and the follow-up hears it, and
// when an answer comes, so that the window shows what it waits for.
//
// One read at a time: a new read drops the answer of one still under way (its worker is left to end on its own,
// and nobody waits for it, the window's close included) and the repeat of a failed one. `lire` runs on the
// window's thread or on a worker: it is given no share of the window, only copies of its inputs; `montrer` and
// `echec` run on the window's thread. An error raised by a read that met no lock reaches the caller of Lire; one
// raised on the worker reaches `montrer`'s caller, the event loop (the application's handler).
class LectureSansAttente
{
public:
    enum class Etat {
        Lue,     // the answer is shown (also after a failure, once the repeat succeeded)
        EnCours, // the read has waited over half a second on its worker
        Echec, // the read failed: the text says why; it is made again by itself unless it has its own `echec`
    };

    explicit LectureSansAttente(QWidget *fenetre);
    ~LectureSansAttente();
    Q_DISABLE_COPY(LectureSansAttente)

    // What the window shows of its reads' state; called on the window's thread.
    void DefinirSuivi(std::function<void(Etat, const QString &)> suivi) { mSuivi = std::move(suivi); }
    // What a read that has waited over half a second says beside the focus and to a screen reader, until its
    // answer or its failure comes ("Lecture en cours…" unless told); the repeats of a failed read, whose failure
    // the window shows, say nothing.
    void DefinirTexteAttente(const QString &texte) { mTexteAttente = texte; }
    // Says `texte` at once, where the focus is, as the notice of the read under way (what the user asked for
    // while it waits: a run held for it), in place of the one it would say past half a second; the notice goes
    // with the answer or the failure, as the wait's own. Nothing while no read waits.
    void DireAttente(const QString &texte);

    // True while a read waits on its worker for the database, or has failed and waits to be made again: the
    // window shows what it read before and offers nothing that depends on the answer.
    bool EnCours() const { return mTache.EnCours() || !mErreur.isEmpty(); }
    // The reason of the last read's failure; empty once a read succeeded, or while none failed.
    const QString &Erreur() const { return mErreur; }
    // The answer of a read under way, and the repeat of a failed one, are no longer wanted.
    void Abandonner();

    // Where a read is made; the read's own, by what it reads (its length), never by who asks for it.
    enum class Place {
        // Tried at once on the window's thread, without waiting: where it would wait, on a worker.
        Ici,
        // Tried at once on a thread of its own while the window repaints, its input dropped
        // (AttenteFenetre::AttendreSurFil), for a read long even without a lock (thousands of rows); where it would
        // wait, on a worker.
        SurFil,
        // On a worker at once, its answer late, for a read that must hold neither the window's thread nor its
        // input (thousands of rows read at each keystroke).
        Travailleur,
    };

    // Reads with `lire` where `place` says and shows its answer with `montrer`; true when the answer was shown
    // before returning. `montrer` takes the answer, and may also take whether it is late: a late answer came
    // after Lire returned (on its worker, or as the repeat of a failed read), so that what the window did
    // meanwhile (a focus placed, a choice made) is already done; an answer in time is shown before Lire returns,
    // exactly as a read in place. A failed read never reaches `montrer`. With `echec` a failure goes there, and
    // the read is not made again by itself.
    template <typename R, typename M>
    bool Lire(std::function<R()> lire, M montrer, Place place = Place::Ici,
        std::function<void(const QString &)> echec = {})
    {
        std::function<void(R, bool)> reponse = Montreur<R>(std::move(montrer));
        if (place != Place::Travailleur)
            return Essayer<R>(
                std::move(lire), std::move(reponse), place == Place::SurFil, std::move(echec), false);
        Arreter();
        auto relire = [this, lire, reponse, echec] { Lire<R>(lire, reponse, Place::Travailleur, echec); };
        Lancer<R>(std::move(lire), std::move(reponse), std::move(echec), std::move(relire));
        return false;
    }

    // How long a failed read waits before it is made again.
    static constexpr int kDelaiRelecture = 2000;
    // What a window says of a failed read that is made again by itself: its reason, and that it is read again.
    static QString TexteEchec(const QString &erreur);

private:
    // `montrer` as taking the answer and whether it is late, whichever of the two it takes.
    template <typename R, typename M> static std::function<void(R, bool)> Montreur(M montrer)
    {
        if constexpr (std::is_invocable_v<M &, R, bool>)
            return montrer;
        else
            return [montrer = std::move(montrer)](R valeur, bool) mutable { montrer(std::move(valeur)); };
    }

    // One try of a read; `repetition` for the repeat of a failed one, whose answer is late whenever it comes.
    template <typename R>
    bool Essayer(std::function<R()> lire, std::function<void(R, bool)> montrer, bool surFil,
        std::function<void(const QString &)> echec, bool repetition)
    {
        std::optional<R> reponse;
        bool rencontree = false;
        QString erreur;
        const auto essayer = [&lire, &reponse, &rencontree, &erreur] {
            const Connexion::SansAttente sansAttente;
            const ErreursNotees notees;
            try {
                reponse = lire();
            } catch (...) {
                // A read that failed because it would have waited is tried again on the worker.
                if (!sansAttente.Rencontree())
                    throw;
            }
            rencontree = sansAttente.Rencontree();
            erreur = notees.Premiere();
        };
        if (surFil)
            AttenteFenetre::AttendreSurFil(mFenetre, essayer);
        else
            essayer();
        Arreter();
        auto relire = [this, lire, montrer, echec] { Essayer<R>(lire, montrer, false, echec, true); };
        if (!rencontree) {
            if (!erreur.isEmpty()) {
                Echouer(erreur, std::move(echec), std::move(relire));
                return false;
            }
            Reussir();
            montrer(std::move(*reponse), repetition);
            return !repetition;
        }
        Lancer<R>(std::move(lire), std::move(montrer), std::move(echec), std::move(relire));
        return false;
    }

    template <typename R>
    void Lancer(std::function<R()> lire, std::function<void(R, bool)> montrer,
        std::function<void(const QString &)> echec, std::function<void()> relire)
    {
        struct Boite
        {
            std::optional<R> Reponse;
            QString Erreur;
        };
        auto boite = std::make_shared<Boite>();
        mTache.Lancer(
            [boite, lire = std::move(lire)] {
                const ErreursNotees notees;
                boite->Reponse = lire();
                boite->Erreur = notees.Premiere();
            },
            [this, boite, montrer = std::move(montrer), echec = std::move(echec), relire = std::move(relire)](
                std::exception_ptr erreurTache) mutable {
                if (erreurTache)
                    std::rethrow_exception(erreurTache);
                if (!boite->Erreur.isEmpty()) {
                    Echouer(boite->Erreur, std::move(echec), std::move(relire));
                    return;
                }
                Reussir();
                montrer(std::move(*boite->Reponse), true);
            });
        AnnoncerAttente();
    }

    // Drops the worker of an earlier read and the repeat of a failed one.
    void Arreter();
    // The answer is about to be shown: the failure, if any, is over.
    void Reussir();
    // Logs the failure once per series, tells the window or `echec`, and without `echec` makes the read again
    // after kDelaiRelecture.
    void Echouer(
        const QString &erreur, std::function<void(const QString &)> echec, std::function<void()> relire);
    // Tells the follow-up after half a second that the read still waits.
    void AnnoncerAttente();

    QWidget *mFenetre;
    std::function<void(Etat, const QString &)> mSuivi;
    QString mErreur;
    // A failure was logged and no read has succeeded since: logged once per series, its resumption with it.
    bool mEchecJournalise = false;
    QTimer *mRelecture;
    QTimer *mAttenteLongue;
    QString mTexteAttente;
    AttenteFenetre::AttenteDite mAttenteDite;
    TacheFond mTache;
};
