#pragma once

#include "support/BaseTenueAilleurs.h"

#include <QTest>
#include <QTimer>
#include <memory>

namespace TestSupport {

// True once a timer set now has fired: the windows' event loop turns.
inline bool BoucleTourne()
{
    auto tourne = std::make_shared<bool>(false);
    QTimer::singleShot(0, [tourne] { *tourne = true; });
    return QTest::qWaitFor([tourne] { return *tourne; });
}

// Lets go of a lock held elsewhere from a timer of the windows' thread, once it has ticked a few times: it ticks
// only while that thread's event loop turns. A write that the window runs on its own thread meanwhile would wait
// for the lock until its busy timeout, the timer still; one run off the thread ends once the timer has let go.
class RelacheSurLaBoucle
{
public:
    explicit RelacheSurLaBoucle(BaseTenueAilleurs &ailleurs, int tics = 3)
    {
        QObject::connect(&mMinuterie, &QTimer::timeout, [this, &ailleurs, tics] {
            if (++mTics < tics || !ailleurs.Tenue())
                return;
            ailleurs.Relacher();
            mMinuterie.stop();
        });
        mMinuterie.start(10);
    }
    RelacheSurLaBoucle(const RelacheSurLaBoucle &) = delete;
    RelacheSurLaBoucle &operator=(const RelacheSurLaBoucle &) = delete;

    // How many times the timer ticked.
    int Tics() const { return mTics; }

private:
    QTimer mMinuterie;
    int mTics = 0;
};

} // namespace TestSupport
