#include "ui/common/attente/TacheFond.h"

#include "platform/PrioriteFil.h"
#include "storage/Connexion.h"
#include "ui/common/attente/Liberation.h"

#include <QMetaObject>
#include <memory>
#include <mutex>
#include <utility>

TacheFond::TacheFond(QObject *fenetre)
    : mFenetre(fenetre)
{
}

TacheFond::~TacheFond()
{
    Abandonner();
}

bool TacheFond::EnCours() const
{
    return mEnCours;
}

bool TacheFond::Lancer(std::function<void()> travail, std::function<void(std::exception_ptr)> fin)
{
    if (mEnCours)
        return false;
    Joindre();
    mPartage->Arret = false;
    mEnCours = true;
    mFin = std::move(fin);
    mPartage->Erreur = nullptr;
    const quint64 generation = ++mGeneration;
    QObject *fenetre = mFenetre;
    std::promise<void> fini;
    mTravailFini = fini.get_future().share();
    // The notice is queued on the window: should the window go away first, Qt drops it with the window, and
    // the window waits for this thread before it goes (its destructor, Terminer or Abandonner), or has left it
    // (Delaisser), after which no notice is sent.
    mFil = std::thread([this, partage = mPartage, fenetre, generation, travail = std::move(travail),
                           fini = std::move(fini)]() mutable {
        PrioriteFil::AbaisserFilCourant();
        try {
            // A work abandoned (its window closed) stops waiting for a lock held elsewhere at once.
            const Connexion::AttenteInterruptible interruptible(partage->Arret);
            travail();
        } catch (...) {
            partage->Erreur = std::current_exception();
        }
        // What the work held goes before it is said to be over.
        travail = nullptr;
        {
            std::lock_guard verrou(partage->Verrou);
            if (!partage->Delaisse) {
                QMetaObject::invokeMethod(
                    fenetre,
                    [this, generation] {
                        if (generation == mGeneration) {
                            LaisserFilFini();
                            Terminer();
                        }
                    },
                    Qt::QueuedConnection);
            }
        }
        fini.set_value();
    });
    return true;
}

void TacheFond::Terminer()
{
    Joindre();
    if (!mEnCours)
        return;
    mEnCours = false;
    // The end may start another work: it is taken out first.
    const std::function<void(std::exception_ptr)> fin = std::move(mFin);
    mFin = nullptr;
    std::exception_ptr erreur = std::move(mPartage->Erreur);
    mPartage->Erreur = nullptr;
    if (fin)
        fin(erreur);
}

void TacheFond::Abandonner()
{
    mPartage->Arret = true;
    Joindre();
    mEnCours = false;
    mFin = nullptr;
    mPartage->Erreur = nullptr;
}

std::shared_future<void> TacheFond::Delaisser()
{
    if (!mFil.joinable()) {
        Abandonner();
        std::promise<void> aucun;
        aucun.set_value();
        return aucun.get_future().share();
    }
    {
        std::lock_guard verrou(mPartage->Verrou);
        mPartage->Delaisse = true;
    }
    mPartage->Arret = true;
    Liberation::Joindre(std::move(mFil));
    // The next works get their own share; a notice that the left worker had already sent does nothing.
    mPartage = std::make_shared<Partage>();
    ++mGeneration;
    mEnCours = false;
    mFin = nullptr;
    return std::exchange(mTravailFini, {});
}

void TacheFond::LaisserFilFini()
{
    Liberation::Joindre(std::move(mFil));
}

void TacheFond::Joindre()
{
    if (mFil.joinable())
        mFil.join();
}

void TacheFond::Liberer(std::shared_ptr<void> objet)
{
    Liberation::Deposer(std::move(objet));
}
