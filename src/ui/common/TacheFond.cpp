#include "ui/common/TacheFond.h"

#include <QMetaObject>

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
    mEnCours = true;
    mFin = std::move(fin);
    mErreur = nullptr;
    const quint64 generation = ++mGeneration;
    QObject *fenetre = mFenetre;
    // The notice is queued on the window: should the window go away first, Qt drops it with the window, and
    // the window waits for this thread before it goes (its destructor, Terminer or Abandonner).
    mFil = std::thread([this, fenetre, generation, travail = std::move(travail)] {
        try {
            travail();
        } catch (...) {
            mErreur = std::current_exception();
        }
        QMetaObject::invokeMethod(
            fenetre,
            [this, generation] {
                if (generation == mGeneration)
                    Terminer();
            },
            Qt::QueuedConnection);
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
    std::exception_ptr erreur = std::move(mErreur);
    mErreur = nullptr;
    if (fin)
        fin(erreur);
}

void TacheFond::Abandonner()
{
    Joindre();
    mEnCours = false;
    mFin = nullptr;
    mErreur = nullptr;
}

void TacheFond::Joindre()
{
    if (mFil.joinable())
        mFil.join();
}
