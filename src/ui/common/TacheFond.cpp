#include "ui/common/TacheFond.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QWidget>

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
    mArret = false;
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
    mArret = true;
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

void TacheFond::AttendreSurFil(QWidget *fenetre, const std::function<void()> &travail)
{
    if (!fenetre->isVisible()) {
        travail();
        return;
    }
    std::exception_ptr erreur;
    QEventLoop boucle;
    std::thread fil([&travail, &erreur, &boucle] {
        try {
            travail();
        } catch (...) {
            erreur = std::current_exception();
        }
        QMetaObject::invokeMethod(&boucle, &QEventLoop::quit, Qt::QueuedConnection);
    });
    boucle.exec(QEventLoop::ExcludeUserInputEvents);
    fil.join();
    if (erreur)
        std::rethrow_exception(erreur);
}
