#include "ui/common/TacheFond.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QWidget>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

// The thread that drops what the windows hand to TacheFond::Liberer. It starts at the first object and runs
// until the application ends (its post routine, which runs before the toolkit goes away), then starts again
// with the next object if another application comes.
class Corbeille
{
public:
    static Corbeille &Instance()
    {
        static Corbeille corbeille;
        return corbeille;
    }

    ~Corbeille() { Arreter(); }

    void Deposer(std::shared_ptr<void> objet)
    {
        std::unique_lock verrou(mVerrou);
        if (!mFil.joinable()) {
            // Without an application nobody would wait for the thread before the toolkit goes: dropped here.
            if (!QCoreApplication::instance()) {
                verrou.unlock();
                objet.reset();
                return;
            }
            mFin = false;
            mFil = std::thread([this] { Vider(); });
            qAddPostRoutine(&Corbeille::ArreterInstance);
        }
        mObjets.push_back(std::move(objet));
        mCondition.notify_one();
    }

private:
    static void ArreterInstance() { Instance().Arreter(); }

    // Lets the thread drop what it still holds, then waits for it.
    void Arreter()
    {
        std::thread fil;
        {
            std::lock_guard verrou(mVerrou);
            mFin = true;
            fil = std::move(mFil);
        }
        mCondition.notify_one();
        if (fil.joinable())
            fil.join();
    }

    void Vider()
    {
        std::unique_lock verrou(mVerrou);
        for (;;) {
            mCondition.wait(verrou, [this] { return mFin || !mObjets.empty(); });
            if (mObjets.empty())
                return;
            std::shared_ptr<void> objet = std::move(mObjets.front());
            mObjets.pop_front();
            verrou.unlock();
            objet.reset();
            verrou.lock();
        }
    }

    std::mutex mVerrou;
    std::condition_variable mCondition;
    std::deque<std::shared_ptr<void>> mObjets;
    std::thread mFil;
    bool mFin = false;
};

} // namespace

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

void TacheFond::Liberer(std::shared_ptr<void> objet)
{
    if (objet)
        Corbeille::Instance().Deposer(std::move(objet));
}
