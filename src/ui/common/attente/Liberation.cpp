#include "ui/common/attente/Liberation.h"

#include <QCoreApplication>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

// The freeing thread and what it still has to drop.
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
            // At the window's priority: freeing is short work, done at once, and lowered beside a loaded
            // machine's busy processes it got hardly any processor, the memory of a big run held for seconds.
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

// A thread nobody waits for any more, joined where it is dropped.
struct FilDelaisse
{
    std::thread Fil;
    ~FilDelaisse()
    {
        if (Fil.joinable())
            Fil.join();
    }
};

} // namespace

namespace Liberation {

void Deposer(std::shared_ptr<void> objet)
{
    // A share that points at nothing may still own a deleter with work of its own (a file to remove): it goes to
    // the thread too. Only an empty share has nothing to drop.
    if (objet.use_count() > 0)
        Corbeille::Instance().Deposer(std::move(objet));
}

void Joindre(std::thread fil)
{
    if (!fil.joinable())
        return;
    auto delaisse = std::make_shared<FilDelaisse>();
    delaisse->Fil = std::move(fil);
    Deposer(std::move(delaisse));
}

} // namespace Liberation
