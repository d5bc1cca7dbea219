#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>
#include <utility>

namespace TestSupport {

// Acts once on the first window of class T that becomes the application's active modal window, looked for every
// 20 ms from the pilot's making until then: for a window that the code under test opens and waits on (exec()),
// out of the test's reach otherwise. Vu() turns true as the action starts.
template <typename T> class PiloteModal
{
public:
    explicit PiloteModal(std::function<void(T &)> action)
        : mAction(std::move(action))
    {
        mMinuterie.setInterval(20);
        QObject::connect(&mMinuterie, &QTimer::timeout, [this] {
            auto *fenetre = dynamic_cast<T *>(QApplication::activeModalWidget());
            if (!fenetre || mVu)
                return;
            mVu = true;
            mMinuterie.stop();
            mAction(*fenetre);
        });
        mMinuterie.start();
    }

    PiloteModal(const PiloteModal &) = delete;
    PiloteModal &operator=(const PiloteModal &) = delete;

    bool Vu() const { return mVu; }

private:
    std::function<void(T &)> mAction;
    QTimer mMinuterie;
    bool mVu = false;
};

} // namespace TestSupport
