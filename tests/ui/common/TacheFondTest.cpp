#include "ui/common/attente/TacheFond.h"

#include "storage/Connexion.h"
#include "support/BaseTemporaire.h"
#include "support/BaseTenueAilleurs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

int PrioriteDuFil()
{
    errno = 0;
    const int priorite = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    EXPECT_EQ(errno, 0);
    return priorite;
}

} // namespace

// When every processor is busy, the window's thread must be served before its own long work: the work runs below
// the window's priority, and the window's thread keeps its own.
TEST(TacheFond, LeTravailPasseApresLeFilDeLaFenetre)
{
    QObject fenetre;
    TacheFond tache(&fenetre);
    const int prioriteFenetre = PrioriteDuFil();
    int prioriteTravail = prioriteFenetre;
    bool fini = false;
    ASSERT_TRUE(
        tache.Lancer([&] { prioriteTravail = PrioriteDuFil(); }, [&](std::exception_ptr) { fini = true; }));
    tache.Terminer();
    EXPECT_TRUE(fini);
    if (prioriteFenetre >= 19)
        GTEST_SKIP() << "the tests already run at the lowest priority";
    EXPECT_GT(prioriteTravail, prioriteFenetre);
    EXPECT_EQ(PrioriteDuFil(), prioriteFenetre);
}

// A share of nothing whose deleter does some work (removing a file) is handed over like an object: that work runs
// on the freeing thread, never on the caller's.
TEST(TacheFond, UnPartageSansObjetVaAussiSurLeFilDeLiberation)
{
    auto fil = std::make_shared<std::promise<std::thread::id>>();
    std::future<std::thread::id> ou = fil->get_future();
    TacheFond::Liberer(
        std::shared_ptr<void>(nullptr, [fil](void *) { fil->set_value(std::this_thread::get_id()); }));
    ASSERT_EQ(ou.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_NE(ou.get(), std::this_thread::get_id());
}

// A work left once its window has closed, waiting for a lock that another workstation holds, stops waiting at once:
// nothing keeps the program alive until the lock goes. A work still wanted waits as ever.
TEST(TacheFond, UnTravailDelaisseNAttendPlusLeVerrou)
{
    TestSupport::BaseTemporaire base;
    TestSupport::BaseTenueAilleurs ailleurs(base.Chemin());
    ailleurs.Tenir();
    QObject fenetre;
    TacheFond tache(&fenetre);
    std::atomic<bool> commence = false;
    std::atomic<bool> echoue = false;
    ASSERT_TRUE(tache.Lancer(
        [connexion = base.Base(), &commence, &echoue] {
            commence = true;
            try {
                connexion->Executer("SELECT COUNT(*) FROM sqlite_master");
            } catch (...) {
                echoue = true;
            }
        },
        [](std::exception_ptr) {}));
    ASSERT_TRUE(QTest::qWaitFor([&commence] { return commence.load(); }));
    // Still waiting for the lock a while later.
    QTest::qWait(200);
    EXPECT_FALSE(echoue.load());
    const std::shared_future<void> laisse = tache.Delaisser();
    // Well within the busy wait's 5 s, the lock still held.
    EXPECT_EQ(laisse.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_TRUE(echoue.load());
    EXPECT_TRUE(ailleurs.Tenue());
}
