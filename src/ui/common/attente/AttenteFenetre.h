#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

class QWidget;

// A window's wait for work it cannot go on without (a read, a save), on the window's thread: the work runs on a
// thread of its own while the window's event loop keeps turning, the window's input meanwhile held or dropped, and
// what the wait means to the user said (a tip and a screen reader's notice past half a second, a busy cursor). A
// save (Enregistrement) decides, by its outcome, what becomes of the keys typed and of a close asked during its
// waits. Every member is used on the window's thread only.
class AttenteFenetre
{
public:
    AttenteFenetre() = delete;

    // Runs `travail` on a thread of its own and waits for it while the window's event loop keeps turning: the window
    // repaints and its timers run during a long read or a save. The keys typed into that window meanwhile are held
    // and delivered to it afterwards, in order, to the control that has its focus then, as the desktop delivers keys
    // to a busy program: once the window's code after the wait has run, or, inside an Enregistrement, once the save
    // has succeeded (after a failure they are dropped, and TexteEchec says so). A key held down when the wait starts
    // (the Return that started a save) repeats nothing until it is released; clicks on the waiting window are
    // dropped. The other windows, and a dialog or a question shown meanwhile, take their keys and clicks. A close of
    // the window asked meanwhile is done from the event loop once the wait is over, or, inside an Enregistrement,
    // only if the save succeeded. A wait of over half a second says what it waits for (a read, or a save inside an
    // Enregistrement) beside the focus and to a screen reader, with a busy cursor. It returns only once the work has
    // ended, also when the loop ends early (the application quits: TravailAttendu says what happens then). Before
    // the window is shown the work runs at once. Answers what the work answers; an error of the work is raised again
    // here.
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
        Q_DISABLE_COPY(Enregistrement)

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
        friend class AttenteFenetre;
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
        Q_DISABLE_COPY(AttenteDite)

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

private:
    static inline bool sFin = false;
    static void Attendre(QWidget *fenetre, const std::function<void()> &travail);
    // The innermost save under way of `fenetre` (a window), null when none is.
    static Enregistrement *EnregistrementOuvert(QWidget *fenetre);
};
