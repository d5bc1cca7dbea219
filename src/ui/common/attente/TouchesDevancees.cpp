#include "ui/common/attente/TouchesDevancees.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

bool TouchesDevancees::Recue(const Evenement &evenement, bool renvoyee, bool retenue, qint64 maintenant)
{
    // Sent keys that never came back (their window went meanwhile) are waited for no more.
    if (mEnRoute > 0 && maintenant - mEnvoi >= BorneMs)
        mEnRoute = 0;
    if (renvoyee) {
        if (mEnRoute > 0)
            --mEnRoute;
        return false;
    }
    // Behind kept keys, or keys on their way back, a key waits its turn.
    if (!retenue && mFile.empty() && mEnRoute == 0)
        return false;
    if (mFile.empty())
        mDepuis = maintenant;
    mFile.push_back(evenement);
    return true;
}

std::vector<TouchesDevancees::Evenement> TouchesDevancees::Prendre(qint64 maintenant)
{
    std::vector<Evenement> envoyees(mFile.begin(), mFile.end());
    mFile.clear();
    if (!envoyees.empty()) {
        mEnRoute += static_cast<int>(envoyees.size());
        mEnvoi = maintenant;
    }
    return envoyees;
}

namespace {

QWindow *FenetreDe(xcb_window_t id)
{
    for (QWindow *fenetre : QGuiApplication::topLevelWindows())
        if (fenetre->handle() && fenetre->winId() == id)
            return fenetre;
    return nullptr;
}

// True when a dialog holds the input of `fenetre`: the toolkit drops the keys given to it.
bool Retenue(const QWindow *fenetre)
{
    const QWindow *modale = QGuiApplication::modalWindow();
    if (!fenetre || !modale || !modale->isVisible())
        return false;
    // A list or a tip shown over a window is held by no dialog.
    if (fenetre->type() == Qt::Popup || fenetre->type() == Qt::ToolTip)
        return false;
    // The dialog's own window, or one it opened (a list it shows), takes its keys.
    for (const QWindow *f = fenetre; f; f = f->transientParent())
        if (f == modale)
            return false;
    if (modale->modality() == Qt::ApplicationModal)
        return true;
    for (const QWindow *f = modale->transientParent(); f; f = f->transientParent())
        if (f == fenetre)
            return true;
    return false;
}

// The display's key events for every window of the program, read before the toolkit makes keys of them.
class Filtre : public QObject, public QAbstractNativeEventFilter
{
public:
    Filtre(xcb_connection_t *connexion, QObject *parent)
        : QObject(parent)
        , mConnexion(connexion)
    {
        mHorloge.start();
        mBorne.setSingleShot(true);
        connect(&mBorne, &QTimer::timeout, this, [this] { Envoyer(); });
    }

    ~Filtre() override
    {
        if (QCoreApplication *application = QCoreApplication::instance())
            application->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *evenement = static_cast<const xcb_generic_event_t *>(message);
        const quint8 nature = evenement->response_type & 0x7f;
        if (nature == XCB_FOCUS_IN) {
            // The keyboard may now be at a window that takes the kept keys.
            if (mTouches.Gardees())
                EnvoyerBientot();
            return false;
        }
        if (nature != XCB_KEY_PRESS && nature != XCB_KEY_RELEASE)
            return false;
        // Both kinds share one layout, of the size of every event of the display.
        const auto *touche = static_cast<const xcb_key_press_event_t *>(message);
        TouchesDevancees::Evenement copie;
        static_assert(sizeof(xcb_key_press_event_t) == sizeof(copie));
        std::memcpy(copie.data(), touche, sizeof(copie));
        const bool renvoyee = (evenement->response_type & 0x80) != 0;
        const bool retenue = !renvoyee && Retenue(FenetreDe(touche->event));
        if (!mTouches.Recue(copie, renvoyee, retenue, mHorloge.elapsed()))
            return false;
        if (!mBorne.isActive())
            mBorne.start(TouchesDevancees::BorneMs);
        EnvoyerBientot();
        return true;
    }

private:
    // Once the toolkit has read what the display sent with the key (the new focus among it).
    void EnvoyerBientot()
    {
        if (mPrevu)
            return;
        mPrevu = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                mPrevu = false;
                Envoyer();
            },
            Qt::QueuedConnection);
    }

    void Envoyer()
    {
        if (!mTouches.Gardees()) {
            mBorne.stop();
            return;
        }
        QWindow *cible = FenetreAuClavier();
        if (!cible || Retenue(cible)) {
            // The dialog never got the keyboard: given to it all the same once the bound has passed.
            if (!mTouches.Echues(mHorloge.elapsed()))
                return;
            cible = QGuiApplication::modalWindow();
        }
        const auto envoyees = mTouches.Prendre(mHorloge.elapsed());
        mBorne.stop();
        if (!cible || !cible->handle())
            return;
        const auto fenetre = static_cast<xcb_window_t>(cible->winId());
        for (TouchesDevancees::Evenement evenement : envoyees) {
            auto *touche = reinterpret_cast<xcb_key_press_event_t *>(evenement.data());
            touche->event = fenetre;
            touche->child = XCB_NONE;
            const quint32 masque = (touche->response_type & 0x7f) == XCB_KEY_PRESS
                ? XCB_EVENT_MASK_KEY_PRESS
                : XCB_EVENT_MASK_KEY_RELEASE;
            xcb_send_event(mConnexion, 0, fenetre, masque, evenement.data());
        }
        xcb_flush(mConnexion);
    }

    // The program's window that has the display's keyboard focus, asked of the display (only while keys are kept).
    QWindow *FenetreAuClavier() const
    {
        const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reponse(
            xcb_get_input_focus_reply(mConnexion, xcb_get_input_focus(mConnexion), nullptr), &std::free);
        return reponse ? FenetreDe(reponse->focus) : nullptr;
    }

    xcb_connection_t *mConnexion;
    TouchesDevancees mTouches;
    QElapsedTimer mHorloge;
    QTimer mBorne;
    bool mPrevu = false;
};
} // namespace

namespace TouchesDevanceesX {

void Installer()
{
    static bool installe = false;
    auto *application = qGuiApp;
    auto *x11 = application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (installe || !x11 || !x11->connection())
        return;
    installe = true;
    application->installNativeEventFilter(new Filtre(x11->connection(), application));
}

} // namespace TouchesDevanceesX
