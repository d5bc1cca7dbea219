#include "ui/common/accessibilite/OrdreTouches.h"

#include "ui/common/accessibilite/CoucheAccessibilite.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <utility>

namespace {

// The bridge posts a key again at the latest 100 ms after it was pressed; the window's thread may take a while
// more to hand it over on a loaded machine. A press is kept that long at the most for the one before it; one not
// handed over within the second bound is taken as kept by the reader, and waited for no more.
constexpr int BorneAttenteMs = 500;
constexpr int AgeTouchePerdueMs = 2000;

bool EstModificateur(int cle)
{
    return cle == Qt::Key_Shift || cle == Qt::Key_Control || cle == Qt::Key_Alt || cle == Qt::Key_AltGr
        || cle == Qt::Key_Meta;
}

constexpr Qt::KeyboardModifiers ModificateursRaccourcis
    = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// What tells one key press from another, at its window and at its control: its key, its text and, but for a
// modifier key (whose own modifier the toolkit flips in the events it makes of it), Ctrl, Alt and Meta, so that B is
// no Alt+B (whose text is "b" too). Not the platform's key codes (the toolkit leaves them out as it offers a key
// sent by the program to the shortcuts).
struct Identite
{
    int Cle = 0;
    QString Texte;
    Qt::KeyboardModifiers Modificateurs;

    static Identite De(const QKeyEvent &touche)
    {
        return {touche.key(), touche.text(),
            EstModificateur(touche.key()) ? Qt::KeyboardModifiers()
                                          : touche.modifiers() & ModificateursRaccourcis};
    }
    bool operator==(const Identite &autre) const = default;
};

// Follows each key press from the moment the shortcuts are offered it (the toolkit then asks its control whether it
// takes it for itself, before the bridge sees it) to the moment it reaches a control, given by the bridge or not.
// A press that may be a shortcut, offered while the press before it is still on its way, is kept from the
// shortcuts: it goes on to its window as a plain key, is taken there, and is sent again to the window's focused
// control once the press before it has arrived (or its bound has passed), when the toolkit offers it to the
// shortcuts again. The keys that reach the window meanwhile are kept behind it, in order. Nothing else waits.
class OrdreTouches : public QObject
{
public:
    explicit OrdreTouches(QObject *parent)
        : QObject(parent)
    {
        mBorne.setSingleShot(true);
        connect(&mBorne, &QTimer::timeout, this, [this] { BornePassee(); });
    }

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        switch (evenement->type()) {
        case QEvent::ShortcutOverride:
            // Asked of the focused control first, then of its parents: the press is counted once, there.
            if (objet == QGuiApplication::focusObject())
                return Offerte(*static_cast<QKeyEvent *>(evenement));
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto &touche = *static_cast<QKeyEvent *>(evenement);
            if (objet->isWindowType())
                return AuxPortesDeLaFenetre(objet, touche);
            // A control's, whether the bridge held it or not: the bridge holds it at its window, before that.
            if (evenement->type() == QEvent::KeyPress)
                Arrivee(Identite::De(touche));
            break;
        }
        case QEvent::Shortcut:
            // The press went to a shortcut: no control will have it.
            Arrivee(std::nullopt);
            break;
        default:
            break;
        }
        return false;
    }

private:
    static bool PeutEtreRaccourci(const QKeyEvent &touche)
    {
        if (EstModificateur(touche.key()))
            return false;
        return (touche.modifiers() & ModificateursRaccourcis)
            || (touche.key() >= Qt::Key_F1 && touche.key() <= Qt::Key_F35);
    }

    // The shortcuts are offered a press. Answers true to keep them from it.
    bool Offerte(QKeyEvent &touche)
    {
        // A press sent again here, or handed over again by the bridge: counted as it was typed, it is asked about
        // the shortcuts once more on its way to its control, and is no new press.
        const Identite identite = Identite::De(touche);
        if (mEnvoi == identite)
            return false;
        // The bridge's is told once, so that the keys of a dialog it opens are counted as ever.
        if (mRemise == identite) {
            mRemise.reset();
            return false;
        }
        const bool precedenteEnRoute = mEnRoute && mDepuis.elapsed() < AgeTouchePerdueMs;
        // Kept presses that never came to their window (the reader took them) are expected no more.
        if (!mAttendues.empty() && !mRetenue && mDepuisAttendue.elapsed() >= AgeTouchePerdueMs) {
            mAttendues.clear();
            mPrecedente.reset();
        }
        const std::optional<Identite> precedente = std::exchange(mEnRoute, identite);
        mDepuis.start();
        if (!PeutEtreRaccourci(touche))
            return false;
        // Behind a kept press, another one is kept too, so that it runs after it.
        const bool derriere = !mAttendues.empty() || mRetenue;
        if (!derriere && !precedenteEnRoute)
            return false;
        // Kept from the shortcuts: it goes on as a plain key to its window, where it is taken.
        if (!derriere) {
            mPrecedente = precedente;
            mBorne.start(BorneAttenteMs);
        }
        mAttendues.push_back(identite);
        mDepuisAttendue.start();
        touche.accept();
        return true;
    }

    // A press reached a control (`identite`), or went to a shortcut (none).
    void Arrivee(const std::optional<Identite> &identite)
    {
        const bool envoyee = mEnvoi && (!identite || identite == mEnvoi);
        if (mPrecedente && !envoyee && (!identite || identite == mPrecedente)) {
            // The press before the kept one: the kept one goes on once this one has been handled.
            mPrecedente.reset();
            if (mRetenue)
                QMetaObject::invokeMethod(
                    this, [this] { Relacher(); }, Qt::QueuedConnection);
            return;
        }
        if (!identite || identite == mEnRoute)
            mEnRoute.reset();
    }

    // A key on its way from the platform, or handed over again by the bridge, at its window.
    bool AuxPortesDeLaFenetre(QObject *fenetre, QKeyEvent &touche)
    {
        // Only the key being sent from here passes on: a dialog that a shortcut opened meanwhile runs its own
        // event loop inside that sending, and the keys it brings are judged as ever.
        if (mEnvoi || mRemise) {
            const Identite identite = Identite::De(touche);
            if (identite == mEnvoi || identite == mRemise)
                return false;
        }
        const auto attendue = touche.type() == QEvent::KeyPress
            ? std::ranges::find(mAttendues, Identite::De(touche))
            : mAttendues.end();
        if (attendue != mAttendues.end()) {
            // Those expected before it are not coming (the reader took them).
            mAttendues.erase(mAttendues.begin(), attendue + 1);
            // Handed over by the bridge, which hands the keys over in the order they were typed: the press before
            // it that has not reached its control by now never will (the reader took it), and is waited for no
            // more.
            if (!touche.spontaneous())
                mPrecedente.reset();
            Garder(fenetre, touche);
            // The press before it has arrived already, or is waited for no more: it goes on at once.
            Relacher();
            return true;
        }
        if (mRetenue) {
            // Behind the kept press, in order.
            Garder(fenetre, touche);
            return true;
        }
        // A press handed over again by the bridge (posted to its window; the platform's own are sent to it): it is
        // delivered from here, so that the shortcuts' offer made on its way to its control is known for its own,
        // within that delivery only, whether the press reaches the control or is dropped on its way.
        if (touche.type() == QEvent::KeyPress && !touche.spontaneous()) {
            std::optional<Identite> avant = std::exchange(mRemise, Identite::De(touche));
            QWidget *devant = DialogueDevant(qobject_cast<QWindow *>(fenetre));
            QCoreApplication::sendEvent(devant ? static_cast<QObject *>(devant) : fenetre, &touche);
            mRemise = std::move(avant);
            return true;
        }
        return false;
    }

    void Garder(QObject *fenetre, const QKeyEvent &touche)
    {
        auto copie = std::make_unique<QKeyEvent>(touche.type(), touche.key(), touche.modifiers(),
            touche.nativeScanCode(), touche.nativeVirtualKey(), touche.nativeModifiers(), touche.text(),
            touche.isAutoRepeat(), touche.count());
        copie->setTimestamp(touche.timestamp());
        mRetenue = true;
        mFile.emplace_back(QPointer<QObject>(fenetre), std::move(copie));
    }

    // The bound has passed: the press before the kept one is waited for no more.
    void BornePassee()
    {
        mPrecedente.reset();
        if (mRetenue)
            Relacher();
    }

    // The kept keys go on, in order, each to the focused control of its window as it is then, which offers a
    // press to the shortcuts first. One at a time, the next one posted: a shortcut may open a dialog whose own
    // event loop runs inside the sending, and the keys after it then reach that dialog from its loop, in order,
    // and no later key passes them meanwhile.
    void Relacher()
    {
        if (!mRetenue || mPrecedente)
            return;
        mBorne.stop();
        if (mFile.empty()) {
            mRetenue = false;
            return;
        }
        auto [fenetre, touche] = std::move(mFile.front());
        mFile.pop_front();
        if (mFile.empty())
            mRetenue = false;
        else
            QMetaObject::invokeMethod(
                this, [this] { Relacher(); }, Qt::QueuedConnection);
        QObject *cible = Cible(qobject_cast<QWindow *>(fenetre.data()));
        if (!cible)
            return;
        if (touche->type() == QEvent::KeyPress) {
            mEnRoute = Identite::De(*touche);
            mDepuis.start();
        }
        const QScopedValueRollback envoi(mEnvoi, std::optional<Identite>(Identite::De(*touche)));
        QCoreApplication::sendEvent(cible, touche.get());
    }

    // Where a key kept for `window` goes now: its focused control, or the dialog's in front of it (DialogueDevant).
    static QObject *Cible(QWindow *window)
    {
        if (!window)
            return nullptr;
        if (QWidget *devant = DialogueDevant(window))
            return devant;
        return window->focusObject() ? window->focusObject() : window;
    }

    // The focused control of a dialog that holds the input in front of `window` (opened since by a shortcut typed
    // before the key), null when none does: a key typed ahead goes to the window in front when it is read, as the
    // desktop gives it.
    static QWidget *DialogueDevant(const QWindow *window)
    {
        QWidget *modale = QApplication::activeModalWidget();
        if (!window || !modale || !modale->isVisible() || modale->windowHandle() == window)
            return nullptr;
        // A dialog modal for its own window alone holds no other window's keys.
        if (modale->windowModality() != Qt::ApplicationModal
            && (!modale->parentWidget() || modale->parentWidget()->window()->windowHandle() != window))
            return nullptr;
        return modale->focusWidget() ? modale->focusWidget() : modale;
    }

    // The last press counted, until it reaches a control, and since when.
    std::optional<Identite> mEnRoute;
    QElapsedTimer mDepuis;
    // The press before the kept one, still on its way.
    std::optional<Identite> mPrecedente;
    // Presses kept from the shortcuts, expected at their window, in order.
    std::deque<Identite> mAttendues;
    QElapsedTimer mDepuisAttendue;
    // Keys kept at their window: the kept press first, then those that came after it.
    std::deque<std::pair<QPointer<QObject>, std::unique_ptr<QKeyEvent>>> mFile;
    bool mRetenue = false;
    // The key kept here that is being sent again: no new press.
    std::optional<Identite> mEnvoi;
    // The press handed over by the bridge that is delivered from its window, until the shortcuts are offered it.
    std::optional<Identite> mRemise;
    QTimer mBorne;
};

} // namespace

namespace Accessibilite {

void GarderOrdreTouches()
{
    CoucheAccessibilite &couche = CoucheAccessibilite::Instance();
    if (!couche.Active(CoucheAccessibilite::Partie::OrdreTouches))
        couche.Activer(CoucheAccessibilite::Partie::OrdreTouches, new OrdreTouches(&couche));
}

} // namespace Accessibilite
