#include "ui/common/TacheFond.h"

#include <QObject>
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
