#include "ui/common/attente/PassationTravail.h"

#include <QCoreApplication>
#include <QWidget>
#include <gtest/gtest.h>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Dits = std::vector<std::pair<QWidget *, int>>;

// A work whose outcome is a number, written down where it is said.
struct Travail : PassationTravail
{
    explicit Travail(Dits &dits)
        : mDits(dits)
    {
    }
    int Resultat = 0;

protected:
    void Dire(QWidget *dessous) override { mDits.emplace_back(dessous, Resultat); }

private:
    Dits &mDits;
};

void TraiterMessages()
{
    QCoreApplication::sendPostedEvents();
}

} // namespace

// Whatever the order of the close and the work's end, the outcome is said once, after both, over the window
// beneath, with the result the worker stored; nothing is said while either is missing, nor in the same call as
// the second (the caller may hold a lock or be on the worker).
TEST(PassationTravail, LOrdreDeLaFermetureEtDeLaFinNeChangeRien)
{
    struct Cas
    {
        bool Laisser;
        bool Finir;
        bool LaisserDAbord;
    };
    for (const Cas cas : {Cas {true, true, true}, Cas {true, true, false}, Cas {true, false, true},
             Cas {false, true, false}}) {
        SCOPED_TRACE(testing::Message() << cas.Laisser << cas.Finir << cas.LaisserDAbord);
        QWidget dessous;
        Dits dits;
        auto travail = std::make_shared<Travail>(dits);
        const auto laisser = [&] {
            if (cas.Laisser)
                travail->Laisser(&dessous);
        };
        const auto finir = [&] {
            if (cas.Finir)
                travail->Finir([&] { travail->Resultat = 42; });
        };
        if (cas.LaisserDAbord) {
            laisser();
            finir();
        } else {
            finir();
            laisser();
        }
        EXPECT_TRUE(dits.empty());
        TraiterMessages();
        if (cas.Laisser && cas.Finir)
            EXPECT_EQ(dits, Dits({{&dessous, 42}}));
        else
            EXPECT_TRUE(dits.empty());
    }
}

// A window beneath that is gone by the time the outcome is said gives no window, never a dangling one.
TEST(PassationTravail, LaFenetreDessousDisparueNEstPlusDonnee)
{
    Dits dits;
    auto travail = std::make_shared<Travail>(dits);
    {
        QWidget dessous;
        travail->Laisser(&dessous);
        travail->Finir([&] { travail->Resultat = 7; });
    }
    TraiterMessages();
    EXPECT_EQ(dits, Dits({{nullptr, 7}}));
}

// The close and the worker's end racing on two threads: each time the outcome is said exactly once, with the
// result, the state living until then though neither side holds it any more.
TEST(PassationTravail, UneCourseEntreLaFermetureEtLaFinDitLIssueUneFois)
{
    constexpr int kCourses = 300;
    QWidget dessous;
    std::vector<Dits> dits(kCourses);
    for (int i = 0; i < kCourses; ++i) {
        auto travail = std::make_shared<Travail>(dits[i]);
        std::latch depart(2);
        std::thread fil([&depart, travail, i]() mutable {
            depart.arrive_and_wait();
            travail->Finir([&] { travail->Resultat = i; });
            travail.reset();
        });
        depart.arrive_and_wait();
        travail->Laisser(&dessous);
        travail.reset();
        fil.join();
    }
    TraiterMessages();
    for (int i = 0; i < kCourses; ++i)
        EXPECT_EQ(dits[i], Dits({{&dessous, i}})) << i;
}
