#include "ui/common/attente/TravailAttendu.h"

#include "storage/Connexion.h"
#include "ui/common/attente/Liberation.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QScopeGuard>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace TravailAttendu {

namespace {

// One act handed by the work to the window's thread; lives on the work's stack until it is done.
struct Demande
{
    const std::function<void()> *Acte = nullptr;
    bool Montre = false; // shows something to the user: not run once the application is ending
    bool Menee = false;  // the act was run
    std::exception_ptr Erreur;
    bool Faite = false;
};

// What the window's thread and the work share during one wait; the worker keeps its own share to the end, so that
// its last steps touch nothing of the waiting frame.
struct Attente
{
    std::mutex Verrou;
    std::condition_variable Condition;
    std::deque<Demande *> Demandes; // guarded by Verrou
    bool Finie = false;             // the work has returned; guarded by Verrou
    std::exception_ptr Erreur;      // the work's; guarded by Verrou
    std::atomic<bool> Fin = false;  // the application has been asked to end
    QObject *Contexte = nullptr;    // on the window's thread: what the work's notices are posted to
    QEventLoop *Boucle = nullptr;   // the wait's loop: no longer running once the application is asked to end
};

// The wait whose work runs on this thread; null on every other thread.
thread_local Attente *tAttente = nullptr;

// The waits under way on the window's thread; only ever used there.
int gEnCours = 0;

// On the window's thread: runs every act handed over so far, in order.
void Servir(Attente &attente)
{
    for (;;) {
        Demande *demande = nullptr;
        {
            const std::lock_guard verrou(attente.Verrou);
            if (attente.Demandes.empty())
                return;
            demande = attente.Demandes.front();
            attente.Demandes.pop_front();
        }
        // The application's end stops the wait's loop at once, before the wait itself has seen it.
        const bool fin = attente.Fin || !attente.Boucle->isRunning();
        try {
            if (!demande->Montre || !fin) {
                demande->Menee = true;
                (*demande->Acte)();
            }
        } catch (...) {
            demande->Erreur = std::current_exception();
        }
        {
            const std::lock_guard verrou(attente.Verrou);
            demande->Faite = true;
        }
        attente.Condition.notify_all();
    }
}

} // namespace

bool DansTravail()
{
    return tAttente != nullptr;
}

bool EnCours()
{
    return gEnCours > 0;
}

bool Possible()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread() && !tAttente;
}

bool SurFenetre(const std::function<void()> &acte, bool montre)
{
    Attente *attente = tAttente;
    if (!attente) {
        acte();
        return true;
    }
    if (montre && attente->Fin)
        return false;
    Demande demande;
    demande.Acte = &acte;
    demande.Montre = montre;
    {
        const std::lock_guard verrou(attente->Verrou);
        attente->Demandes.push_back(&demande);
    }
    // The event loop serves it; once the application is ending, the window's thread waits on the condition.
    QMetaObject::invokeMethod(
        attente->Contexte, [attente] { Servir(*attente); }, Qt::QueuedConnection);
    attente->Condition.notify_all();
    {
        std::unique_lock verrou(attente->Verrou);
        attente->Condition.wait(verrou, [&demande] { return demande.Faite; });
    }
    if (demande.Erreur)
        std::rethrow_exception(demande.Erreur);
    return demande.Menee;
}

bool Executer(const std::function<void()> &travail)
{
    if (!Possible()) {
        travail();
        return true;
    }
    ++gEnCours;
    const auto compte = qScopeGuard([] { --gEnCours; });
    auto attente = std::make_shared<Attente>();
    QObject contexte;
    attente->Contexte = &contexte;
    QEventLoop boucle;
    attente->Boucle = &boucle;
    // Set on the window's thread when the loop ends because the work has ended: ended otherwise, it was asked to end
    // by the application, whether or not the work ended meanwhile.
    bool parLeTravail = false;
    std::thread fil([attente, &travail, &contexte, &boucle, &parLeTravail] {
        tAttente = attente.get();
        std::exception_ptr erreur;
        try {
            // Once the application is asked to end, a statement waiting for a lock held elsewhere stops waiting
            // and fails (what it began rolls back): the end never waits on another workstation.
            const Connexion::AttenteInterruptible interruptible(attente->Fin);
            travail();
        } catch (...) {
            erreur = std::current_exception();
        }
        tAttente = nullptr;
        // The loop is told to end as soon as the work has, whatever was opened meanwhile: a question shown over
        // the windows during the wait (whose loop runs inside this one) answers its keys and, once answered, lets
        // this loop return.
        QMetaObject::invokeMethod(
            &contexte,
            [&boucle, &parLeTravail] {
                parLeTravail = true;
                boucle.quit();
            },
            Qt::QueuedConnection);
        // Told last: once it holds, the worker touches nothing of the waiting frame.
        const std::lock_guard verrou(attente->Verrou);
        attente->Erreur = erreur;
        attente->Finie = true;
        attente->Condition.notify_all();
    });
    boucle.exec();
    const bool parLApplication = !parLeTravail;
    {
        std::unique_lock verrou(attente->Verrou);
        if (parLApplication)
            attente->Fin = true;
        // Without an event loop from now on: the acts the work hands over are served here until it ends.
        for (;;) {
            attente->Condition.wait(
                verrou, [&attente] { return attente->Finie || !attente->Demandes.empty(); });
            if (attente->Demandes.empty())
                break;
            verrou.unlock();
            Servir(*attente);
            verrou.lock();
        }
    }
    // Only the thread's own exit is left.
    Liberation::Joindre(std::move(fil));
    if (attente->Erreur)
        std::rethrow_exception(attente->Erreur);
    return !parLApplication;
}

} // namespace TravailAttendu
