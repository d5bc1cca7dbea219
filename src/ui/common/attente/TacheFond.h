#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

// One piece of long work of a window, run on a thread of its own so that the window keeps answering: the work
// is given copies of its inputs, one runs at a time, and its end is handed back to the window's thread.
//
// Threads: the work runs on the worker and shares nothing with the window but the state it was given. Nothing
// escapes the worker: an error raised by the work is handed to the end, which runs on the window's thread, once:
// when the worker's notice reaches the event loop, or at once from Terminer. The window waits for its worker
// before it goes away (Terminer or Abandonner, and the destructor); a long work reads Arret now and then and stops
// early once it holds, so that this wait stays short.
class QWidget;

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
    // Raises Arret, waits for the worker and drops the end.
    void Abandonner();
    // Raises Arret and drops the end like Abandonner, without waiting: the worker is handed to the thread of
    // Liberer, which waits for it, and the window no longer hears of it. Only for a work that needs nothing of
    // the window once stopped (it keeps its own shares of what it uses, Arret included). Answers what tells when
    // the left work is over (ready at once when none was under way), for whoever must not start before it ends.
    std::shared_future<void> Delaisser();
    // Runs `travail` on a thread of its own and waits for it while the window's event loop keeps turning: the
    // window repaints and its timers run during a long read or a save. The keys typed into that window meanwhile
    // are held and delivered to it afterwards, in order, to the control that has its focus then, as the desktop
    // delivers keys to a busy program: once the window's code after the wait has run, or, inside an
    // Enregistrement, once the save has succeeded (after a failure they are dropped, and TexteEchec says so). A
    // key held down when the wait starts (the Return that started a save) repeats nothing until it is released;
    // clicks on the waiting window are dropped. The other windows, and a dialog or a question shown meanwhile,
    // take their keys and clicks. A close of the
    // window asked meanwhile is done from the event loop once the wait is over, or, inside an Enregistrement,
    // only if the save succeeded. A wait of over half a second says what it waits for (a read, or a save inside an
    // Enregistrement) beside the focus and to a screen reader, with a busy cursor. It returns only once the work
    // has ended, also when the loop ends early (the application quits: TravailAttendu says what happens then). Before the window is shown the work runs
    // at once. Answers what the work answers; an error of the work is raised again here.
    template <typename Travail>
    static auto AttendreSurFil(QWidget *fenetre, Travail &&travail) -> std::invoke_result_t<Travail &>
    {
        using Resultat = std::invoke_result_t<Travail &>;
        if constexpr (std::is_void_v<Resultat>) {
            Attendre(fenetre, [&travail] { travail(); });
        } else {
            std::optional<Resultat> resultat;
            Attendre(fenetre, [&resultat, &travail] { resultat.emplace(travail()); });
            return std::move(*resultat);
        }
    }
    // A save of a window, from the user's asking to its outcome (its checks, its questions, its waits): a close
    // of the window asked during its waits is kept until the end of the save, and done then only if Reussi was
    // said. After a failure the window stays open, shows why and keeps what was typed. Lives on the window's
    // thread, on the stack of the save.
    class Enregistrement
    {
    public:
        explicit Enregistrement(QWidget *fenetre);
        ~Enregistrement();
        Enregistrement(const Enregistrement &) = delete;
        Enregistrement &operator=(const Enregistrement &) = delete;

        // The save stored what it had to: a close asked during it is done once it ends.
        void Reussi() { mReussi = true; }
        bool ReussiDit() const { return mReussi; }
        // A close of the window was asked during one of the save's waits.
        bool FermetureDemandee() const { return mFermetureDemandee; }
        // The program's end was asked during the save (Finir): the work in hand is over, and nothing more is
        // to be started.
        bool FinDemandee() const { return mFin; }
        // The text that says the save failed: `raison`, and, when keys were typed during the save's waits (they
        // are dropped with the failure), a sentence that says so.
        QString TexteEchec(const QString &raison) const;
        // The window saved from.
        QWidget *Fenetre() const { return mFenetre; }

    private:
        friend class TacheFond;
        QWidget *mFenetre;
        bool mReussi = false;
        bool mFermetureDemandee = false;
        bool mFin = false;
    };
    // What a window says of a wait of its own that has lasted over half a second: the text shown as a tip beside
    // the focus and said to a screen reader on the focused control, both only while the focus is in that window;
    // Taire takes the tip away once the wait is over (also when this object goes).
    class AttenteDite
    {
    public:
        explicit AttenteDite(QWidget *fenetre);
        ~AttenteDite() { Taire(); }
        AttenteDite(const AttenteDite &) = delete;
        AttenteDite &operator=(const AttenteDite &) = delete;

        // Says `texte` where the focus is; nothing when the focus is in another window.
        void Dire(const QString &texte);
        void Taire();
        // The text said for the wait under way, empty when nothing is said.
        const QString &Texte() const { return mTexte; }

    private:
        QPointer<QWidget> mFenetre;
        QString mTexte;
    };
    // True while a wait is under way on the window's thread, whichever window it is for, the start-up's included.
    static bool AttenteEnCours();
    // While the program ends (a signal, the session's end) and closes its windows, no window keeps its close for
    // the outcome of the work in hand: the close waits for that work to commit or roll back. On the window's thread.
    // The saves under way are told (Enregistrement::FinDemandee).
    static void Finir(bool fin);
    static bool FinDemandee() { return sFin; }
    // While `fenetre`'s window waits in AttendreSurFil, keeps `acte` for the end of that wait, where it runs from
    // the event loop, and answers true: the window's code that waits is still on the stack (a close asked by a
    // timer meanwhile, say). A later act for the same wait replaces it. False when the window is not waiting.
    static bool ApresAttente(QWidget *fenetre, std::function<void()> acte);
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
    static inline bool sFin = false;
    static void Attendre(QWidget *fenetre, const std::function<void()> &travail);
    // The innermost save under way of `fenetre` (a window), null when none is.
    static Enregistrement *EnregistrementOuvert(QWidget *fenetre);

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
