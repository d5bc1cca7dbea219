#include "app/FilDemarrage.h"

#include "ui/common/Dialogues.h"

#include <QCoreApplication>
#include <QEventLoop>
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

namespace FilDemarrage {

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

// What the window's thread and the work share during one Executer.
struct Attente
{
    std::mutex Verrou;
    std::condition_variable Condition;
    std::deque<Demande *> Demandes; // guarded by Verrou
    bool Finie = false;             // the work has returned; guarded by Verrou
    std::atomic<bool> Fin = false;  // the application has been asked to end
    QObject *Contexte = nullptr;    // on the window's thread: what the work's notices are posted to
    QEventLoop *Boucle = nullptr;   // the wait's loop: no longer running once the application is asked to end
};

// The wait whose work runs on this thread; null on every other thread.
thread_local Attente *tAttente = nullptr;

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

// The dialogs while a work runs: each shown by the dialogs that were in use, on the window's thread; once the
// application has been asked to end, none is shown and each answers as closed.
class DialoguesRelais : public Dialogues
{
public:
    explicit DialoguesRelais(std::shared_ptr<Dialogues> interieurs)
        : mInterieurs(std::move(interieurs))
    {
    }

    void Message(QWidget *parent, const QString &texte, const QString &titre) override
    {
        SurFenetre([&] { mInterieurs->Message(parent, texte, titre); }, true);
    }

    Bouton Demander(QWidget *parent, const MessageDialogue &dialogue) override
    {
        Bouton bouton = Bouton::Annuler;
        SurFenetre([&] { bouton = mInterieurs->Demander(parent, dialogue); }, true);
        return bouton;
    }

    QString ChoisirFichierAOuvrir(
        QWidget *parent, const QString &titre, const QString &dossierInitial, const QString &filtre) override
    {
        return Choix(
            [&] { return mInterieurs->ChoisirFichierAOuvrir(parent, titre, dossierInitial, filtre); });
    }

protected:
    QString OuvrirEnregistrement(QWidget *parent, const QString &titre, const QString &nomPropose,
        const QString &dossierInitial, const QString &filtre) override
    {
        return Choix([&] {
            return mInterieurs->ChoisirFichierAEnregistrer(parent, titre, nomPropose, dossierInitial, filtre);
        });
    }

    QString OuvrirChoixDossier(QWidget *parent, const QString &titre, const QString &dossierInitial) override
    {
        return Choix([&] { return mInterieurs->ChoisirDossier(parent, titre, dossierInitial); });
    }

private:
    // A file or folder chosen on the window's thread; empty when none was, or the dialog was not shown.
    static QString Choix(const std::function<QString()> &dialogue)
    {
        QString choisi;
        SurFenetre([&] { choisi = dialogue(); }, true);
        return choisi;
    }

    std::shared_ptr<Dialogues> mInterieurs;
};

} // namespace

bool DansTravail()
{
    return tAttente != nullptr;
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
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread() || tAttente) {
        travail();
        return true;
    }
    Attente attente;
    QObject contexte;
    attente.Contexte = &contexte;
    QEventLoop boucle;
    attente.Boucle = &boucle;

    const std::shared_ptr<Dialogues> avant = Dialogues::CourantPartage();
    Dialogues::Installer(std::make_shared<DialoguesRelais>(avant));
    const auto remettre = qScopeGuard([&avant] { Dialogues::Installer(avant); });

    std::exception_ptr erreur;
    // Set on the window's thread when the loop ends because the work has ended: ended otherwise, it was asked to end
    // by the application (a signal, the session's end), whether or not the work ended meanwhile.
    bool parLeTravail = false;
    // At the window's own priority: the window waits for this work.
    std::thread fil([&] {
        tAttente = &attente;
        try {
            travail();
        } catch (...) {
            erreur = std::current_exception();
        }
        tAttente = nullptr;
        {
            const std::lock_guard verrou(attente.Verrou);
            attente.Finie = true;
        }
        attente.Condition.notify_all();
        QMetaObject::invokeMethod(
            &contexte,
            [&boucle, &parLeTravail] {
                parLeTravail = true;
                boucle.quit();
            },
            Qt::QueuedConnection);
    });
    // The loop ends with the work, or at once when the application is asked to end (its event loops all end
    // then, and new ones end as they start).
    boucle.exec();
    const bool fin = !parLeTravail;
    {
        std::unique_lock verrou(attente.Verrou);
        if (!attente.Finie) {
            attente.Fin = true;
            // Without an event loop from now on: the acts the work hands over are served here until it ends.
            for (;;) {
                attente.Condition.wait(
                    verrou, [&attente] { return attente.Finie || !attente.Demandes.empty(); });
                if (attente.Demandes.empty())
                    break;
                verrou.unlock();
                Servir(attente);
                verrou.lock();
            }
        }
    }
    fil.join();
    if (erreur)
        std::rethrow_exception(erreur);
    return !fin;
}

} // namespace FilDemarrage
