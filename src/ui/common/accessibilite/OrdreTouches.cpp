#include "ui/common/accessibilite/OrdreTouches.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QList>
#include <QPointer>
#include <QTimer>

namespace {

// The bridge posts a key again at the latest 100 ms after it was pressed; the window's thread may take a while
// more to hand it over on a loaded machine. A press waits that long at the most for the one before it; one not
// handed over within the second bound is taken as kept by the reader, and waited for no more.
constexpr int BorneAttenteMs = 500;
constexpr int AgeTouchePerdueMs = 2000;

// Follows each key press from the moment the shortcuts are offered it (the toolkit then asks its control whether it
// takes it for itself, before the bridge sees it) to the moment it reaches a control, given by the bridge or not.
class OrdreTouches : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        switch (evenement->type()) {
        case QEvent::ShortcutOverride:
            // Asked of the focused control first, then of its parents: the press is counted once, there. A key
            // handed over again by the bridge is asked about the shortcuts again on its way: it is no new press.
            if (objet == QGuiApplication::focusObject() && !mRemise)
                Arrivee(*static_cast<QKeyEvent *>(evenement));
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (!objet->isWidgetType()) {
                // At the window, on its way to the focused control: one the bridge hands over again is posted
                // there, where the platform's own are sent.
                mRemise = !evenement->spontaneous();
                break;
            }
            mRemise = false;
            // A control's, whether the bridge held it or not: the bridge holds it at its window, before that.
            if (evenement->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(evenement)->key() == mCle)
                Livree();
            break;
        case QEvent::Shortcut:
            // The press went to a shortcut: no control will have it.
            Livree();
            break;
        case QEvent::DeferredDelete:
            // The press that waits still has its window to go to once the wait is over: nothing is deleted
            // meanwhile, and what was to be is deleted after it.
            if (mAttente) {
                mDiffere.append(objet);
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    static bool PeutEtreRaccourci(const QKeyEvent &touche)
    {
        switch (touche.key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
            return false;
        default:
            break;
        }
        return (touche.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            || (touche.key() >= Qt::Key_F1 && touche.key() <= Qt::Key_F35);
    }

    void Arrivee(const QKeyEvent &touche)
    {
        if (PeutEtreRaccourci(touche) && !mAttente)
            AttendrePrecedente();
        mCle = touche.key();
        mLivree = false;
        mDepuis.start();
    }

    void Livree()
    {
        mLivree = true;
        if (mAttente)
            mAttente->quit();
    }

    // Runs the window's events, but for the keyboard's and the mouse's, until the previous press has reached its
    // control or the bridge would have given it long ago.
    void AttendrePrecedente()
    {
        if (mLivree || !mDepuis.isValid() || mDepuis.elapsed() >= AgeTouchePerdueMs)
            return;
        QEventLoop attente;
        mAttente = &attente;
        QTimer::singleShot(BorneAttenteMs, &attente, &QEventLoop::quit);
        attente.exec(QEventLoop::ExcludeUserInputEvents);
        mAttente = nullptr;
        mLivree = true;
        const QList<QPointer<QObject>> differes = std::exchange(mDiffere, {});
        for (const QPointer<QObject> &objet : differes) {
            if (objet)
                QCoreApplication::postEvent(objet, new QDeferredDeleteEvent());
        }
    }

    int mCle = 0;
    bool mLivree = true;
    // A key handed over again is on its way from its window to its control.
    bool mRemise = false;
    QElapsedTimer mDepuis;
    QEventLoop *mAttente = nullptr;
    QList<QPointer<QObject>> mDiffere;
};

} // namespace

namespace Accessibilite {

void GarderOrdreTouches()
{
    static QPointer<OrdreTouches> filtre;
    if (!filtre) {
        filtre = new OrdreTouches(qApp);
        qApp->installEventFilter(filtre);
    }
}

} // namespace Accessibilite
