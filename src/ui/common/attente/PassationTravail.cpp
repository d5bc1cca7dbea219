/*
 * The window's half of the hand-over: under the mutex, whichever of Laisser and Finir sees the
 * other done posts Dire.
 */
#include "ui/common/attente/PassationTravail.h"

#include <QCoreApplication>

void PassationTravail::Laisser(QWidget *dessous)
{
    bool dire = false;
    {
        const std::lock_guard verrou(mVerrou);
        mDessous = dessous;
        mLaissee = true;
        // Read under the same lock Finir takes, so only the second of the two sides sees both
        // flags set.
        dire = mFinie;
    }
    if (dire)
        DireApresFermeture();
}

void PassationTravail::DireApresFermeture()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    QMetaObject::invokeMethod(
        application,
        [passation = shared_from_this()] {
            // The lock, taken once, makes all that Finir stored under it visible here.
            {
                const std::lock_guard verrou(passation->mVerrou);
            }
            passation->Dire(passation->mDessous);
        },
        Qt::QueuedConnection);
}
