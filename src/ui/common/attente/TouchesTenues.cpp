#include "ui/common/attente/TouchesTenues.h"

#include "ui/common/attente/TouchesDevancees.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTextEdit>
#include <QWidget>
#include <xcb/xcb.h>

bool TouchesTenues::Appui(quint32 code, quint64 temps, bool repetitionDite)
{
    const bool enfoncee = mEnfoncees.contains(code);
    const quint64 precedent = mAppuis.value(code, 0);
    mEnfoncees.insert(code);
    mAppuis.insert(code, temps);
    if (!mEcartees.contains(code))
        return false;
    const bool repetition = repetitionDite
        // A press alone while the key is down (detectable auto-repeat), unless the release was missed long ago.
        || (enfoncee && (temps == 0 || precedent == 0 || temps - precedent <= IntervalleRepetitionMaxMs))
        // A release and a press sent together.
        || (temps != 0 && mRelachees.contains(code) && mRelachees.value(code) == temps);
    if (repetition)
        return true;
    // A new press: the key was released (and that release seen, or given to another program).
    mEcartees.remove(code);
    mRelachees.remove(code);
    return false;
}

bool TouchesTenues::Relache(quint32 code, quint64 temps, bool repetitionDite)
{
    mEnfoncees.remove(code);
    if (!mEcartees.contains(code))
        return false;
    // Whether a press follows at the same time tells a repeat from the end of the hold: the key stays set aside
    // until a press that is no repeat comes.
    mRelachees.insert(code, temps);
    return repetitionDite;
}

namespace {

constexpr Qt::KeyboardModifiers ModificateursRaccourcis
    = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

bool EstModificateur(int cle)
{
    return cle == Qt::Key_Shift || cle == Qt::Key_Control || cle == Qt::Key_Alt || cle == Qt::Key_AltGr
        || cle == Qt::Key_Meta || cle == Qt::Key_Super_L || cle == Qt::Key_Super_R;
}

// True for a control that takes the key as text: Space in a field, Return and Space in a text of several lines.
bool TapeLaTouche(const QObject *cible, int cle)
{
    if (const auto *ligne = qobject_cast<const QLineEdit *>(cible))
        return cle == Qt::Key_Space && !ligne->isReadOnly();
    if (const auto *texte = qobject_cast<const QPlainTextEdit *>(cible))
        return !texte->isReadOnly();
    if (const auto *texte = qobject_cast<const QTextEdit *>(cible))
        return !texte->isReadOnly();
    return false;
}

// True for a key that acts on its press (a button, a dialog's answer, a shortcut) rather than only typing or moving
// the cursor, at `cible`, the control that has the focus.
bool Agit(const QKeyEvent &touche, const QObject *cible)
{
    const int cle = touche.key();
    if (EstModificateur(cle))
        return false;
    const Qt::KeyboardModifiers modificateurs = touche.modifiers() & ModificateursRaccourcis;
    switch (cle) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // Moving or erasing in a text by words (Ctrl) repeats as ever.
        return (modificateurs & ~Qt::ControlModifier) != Qt::NoModifier;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        return modificateurs != Qt::NoModifier || !TapeLaTouche(cible, cle);
    case Qt::Key_Escape:
    case Qt::Key_Select:
    case Qt::Key_Menu:
        return true;
    default:
        return modificateurs != Qt::NoModifier || (cle >= Qt::Key_F1 && cle <= Qt::Key_F35);
    }
}

// Alt with a key that types a character: what reaches a control has been taken by no shortcut or menu.
bool AltSansRaccourci(const QKeyEvent &touche)
{
    const Qt::KeyboardModifiers modificateurs = touche.modifiers() & ModificateursRaccourcis;
    return modificateurs == Qt::AltModifier && !touche.text().isEmpty() && touche.text().at(0).isPrint();
}

// True when `widget`, as it is shown or made active, comes in front of the user: a window (not a tip, nor a popup
// that a key or the typing opens) or a page of a window's stack of pages.
bool EnDevant(const QWidget &widget, QEvent::Type type)
{
    if (widget.isWindow()) {
        const Qt::WindowType nature = widget.windowType();
        return nature != Qt::ToolTip && nature != Qt::Popup;
    }
    return type == QEvent::Show && qobject_cast<const QStackedWidget *>(widget.parentWidget()) != nullptr;
}

// The keys held down, seen for the whole application from its start, and the rule that a key acts once, where it
// was pressed. The repeats are told as the display sends them (TouchesTenues): on X, from the display's own
// events, read before the toolkit makes keys of them; elsewhere, from the keys the platform gives each window.
class Filtre : public QObject, public QAbstractNativeEventFilter
{
public:
    static Filtre &Instance()
    {
        static QPointer<Filtre> instance;
        if (!instance) {
            instance = new Filtre(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(instance);
            QCoreApplication::instance()->installNativeEventFilter(instance);
        }
        return *instance;
    }

    ~Filtre() override
    {
        if (QCoreApplication *application = QCoreApplication::instance())
            application->removeNativeEventFilter(this);
    }

    void EcarterRepetitions()
    {
        mRepetitionsEcartees.unite(mEnfoncees);
        mAffichage.Ecarter();
    }
    bool RepetitionEcartee(const QKeyEvent &touche) const
    {
        return touche.isAutoRepeat() && mRepetitionsEcartees.contains(touche.key());
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *evenement = static_cast<const xcb_generic_event_t *>(message);
        const quint8 nature = evenement->response_type & 0x7f;
        if (nature != XCB_KEY_PRESS && nature != XCB_KEY_RELEASE)
            return false;
        mNatif = true;
        // Both kinds share one layout.
        const auto *touche = static_cast<const xcb_key_press_event_t *>(message);
        return nature == XCB_KEY_PRESS ? mAffichage.Appui(touche->detail, touche->time, false)
                                       : mAffichage.Relache(touche->detail, touche->time, false);
    }

    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        const QEvent::Type type = evenement->type();
        if (type == QEvent::Show || type == QEvent::WindowActivate) {
            if (objet->isWidgetType() && EnDevant(*static_cast<QWidget *>(objet), type)) {
                // A box that takes the input: its keys are the ones a wait's are.
                const auto *widget = static_cast<QWidget *>(objet);
                if (type == QEvent::Show && widget->isWindow() && widget->isModal())
                    EcarterRepetitions();
                else
                    EcarterRepetitionsVues();
            }
            return false;
        }
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
            return false;
        auto &touche = static_cast<QKeyEvent &>(*evenement);
        // The platform gives each key to its window first, once: without the display's own events, the repeats
        // are told there.
        if (objet->isWindowType() && type != QEvent::ShortcutOverride) {
            if (!mNatif) {
                const auto code = static_cast<quint32>(touche.key());
                const bool ecartee = type == QEvent::KeyPress
                    ? mAffichage.Appui(code, touche.timestamp(), touche.isAutoRepeat())
                    : mAffichage.Relache(code, touche.timestamp(), touche.isAutoRepeat());
                if (ecartee)
                    return Ecarte(touche);
            }
        }
        // Judged where the key is offered first: the shortcuts are offered it at the focused control, which then
        // gets it (the parents after it get what it leaves).
        bool auControle = type == QEvent::ShortcutOverride
            ? objet == QGuiApplication::focusObject()
            : objet->isWidgetType() && objet == ControleDeLaFenetre(static_cast<QWidget *>(objet));
        // Counted as the platform gives it, at its window and then at its control (or at the control alone).
        if (type != QEvent::ShortcutOverride && !touche.isAutoRepeat() && evenement->spontaneous()
            && (objet->isWindowType() || auControle))
            Compter(touche);
        if (type == QEvent::KeyRelease)
            auControle = false;
        if (auControle) {
            if (Agit(touche, objet)) {
                // A held key acts once: its repeats act on nothing, wherever they would land.
                if (touche.isAutoRepeat())
                    return Ecarte(touche);
                EcarterTouche(touche);
            }
            // No shortcut took it on its way: it would type its letter.
            if (type == QEvent::KeyPress && AltSansRaccourci(touche))
                return Ecarte(touche);
        }
        return touche.isAutoRepeat() && RepetitionEcartee(touche) && Ecarte(touche);
    }

private:
    using QObject::QObject;

    // The control that gets the keys of `widget`'s window first: the application's focus, or, while no window
    // is active, the window's own focused control.
    static const QWidget *ControleDeLaFenetre(const QWidget *widget)
    {
        if (const QWidget *focus = QApplication::focusWidget())
            return focus;
        return widget->window()->focusWidget();
    }

    // Accepted, so that no shortcut acts on the key either.
    static bool Ecarte(QKeyEvent &touche)
    {
        touche.accept();
        return true;
    }

    void Compter(const QKeyEvent &touche)
    {
        if (touche.type() == QEvent::KeyPress) {
            mEnfoncees.insert(touche.key());
            // A new press: the key was released somewhere unseen.
            mRepetitionsEcartees.remove(touche.key());
        } else {
            mEnfoncees.remove(touche.key());
            mRepetitionsEcartees.remove(touche.key());
        }
    }

    // The keys down now repeat nothing until released, told by the display's own events, or else by the
    // platform's mark alone: without the display's events, a release and the next press that share a millisecond
    // (keys sent by a program) would pass for a repeat.
    void EcarterRepetitionsVues()
    {
        mRepetitionsEcartees.unite(mEnfoncees);
        if (mNatif)
            mAffichage.Ecarter();
    }

    // The key that has just acted repeats nothing until it is released (told as EcarterRepetitionsVues tells it).
    void EcarterTouche(const QKeyEvent &touche)
    {
        if (mEnfoncees.contains(touche.key()))
            mRepetitionsEcartees.insert(touche.key());
        if (mNatif)
            mAffichage.Ecarter(touche.nativeScanCode());
    }

    QSet<int> mEnfoncees;
    QSet<int> mRepetitionsEcartees;
    TouchesTenues mAffichage;
    // The display's own key events are seen (X): the windows' keys are not read again.
    bool mNatif = false;
};

// Seen from the application's start, so that the key that starts the first wait is known to be down.
void SuivreDesLeDebut()
{
    Filtre::Instance();
    // Once the application's start is over, so that it comes after this one and reads each key first: the keys
    // typed while a dialog takes the keyboard are given to it, and are seen here as they come to it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { TouchesDevanceesX::Installer(); }, Qt::QueuedConnection);
}
Q_COREAPP_STARTUP_FUNCTION(SuivreDesLeDebut)

} // namespace

namespace TouchesEnfoncees {

void EcarterRepetitions()
{
    Filtre::Instance().EcarterRepetitions();
}

bool RepetitionEcartee(const QKeyEvent &touche)
{
    return Filtre::Instance().RepetitionEcartee(touche);
}

} // namespace TouchesEnfoncees
