#include "ui/common/TacheFond.h"

#include <QObject>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/resource.h>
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
    EXPECT_GT(prioriteTravail, prioriteFenetre);
    EXPECT_EQ(PrioriteDuFil(), prioriteFenetre);
}
