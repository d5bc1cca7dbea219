#include "ui/common/accessibilite/ActivationFenetres.h"

#include "ui/common/accessibilite/SuiviControle.h"
#include "ui/common/accessibilite/VersionQt.h"

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QVersionNumber>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Where the window system's keyboard focus is, for the program: on one of its own windows, on no window of any
// program, or on another program's window (the user switched to it).
enum class FocusSysteme { Programme, Personne, Autre };

FocusSysteme OuEstLeFocus()
{
    auto *application = qGuiApp;
    auto *x11 = application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connexion = x11 ? x11->connection() : nullptr;
    if (!connexion)
        return QGuiApplication::focusWindow() ? FocusSysteme::Programme : FocusSysteme::Personne;
    const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reponse(
        xcb_get_input_focus_reply(connexion, xcb_get_input_focus(connexion), nullptr), &std::free);
    // Not known: taken as another program's, so that nothing is taken from it.
    if (!reponse)
        return FocusSysteme::Autre;
    const xcb_window_t focus = reponse->focus;
    if (focus == XCB_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return FocusSysteme::Personne;
    for (auto ecrans = xcb_setup_roots_iterator(xcb_get_setup(connexion)); ecrans.rem;
         xcb_screen_next(&ecrans))
        if (ecrans.data->root == focus)
            return FocusSysteme::Personne;
    for (QWindow *fenetre : QGuiApplication::allWindows())
        if (fenetre->handle() && fenetre->winId() == focus)
            return FocusSysteme::Programme;
    return FocusSysteme::Autre;
}

// Gives a window the activation back after a dialog of its own (a file, folder or message dialog, a print
// dialog, a window of the program) has closed, however it closed. As the dialog's window goes, the display may give
// the input focus to no window at all (without a window manager, or when the manager's own choice comes after the
// dialog's return): the window would stay inactive, its focused control unsaid by a screen reader, which then says
// nothing of Tab, of a page changed or of a run's end. So the window is made active when none of the program's
// windows is, at once or as the window manager acts, for a while: once, and only while the window system's focus
// is on one of the program's windows or on none. The user who has gone to another program meanwhile leaves the
// program with no active window too, and keeps the focus there: taking it back would make the window jump to the
// front, or a taskbar call for attention. It leaves the activation alone while another window of the program (a
// new dialog, a pop-up) has it, and gives up after that while.
class RetourActivation : public Suivant<RetourActivation>
{
    friend Suivant;

public:
    static void Suivre(QWidget *fenetre)
    {
        if (!fenetre || !fenetre->isVisible())
            return;
        delete De(fenetre);
        Pour(fenetre);
    }

private:
    static constexpr QLatin1StringView NomObjet = "RetourActivation"_L1;
    // Long enough for a window manager slowed by a loaded machine to have made its own choice.
    static constexpr int DureeSuiviMs = 4000;

    explicit RetourActivation(QWidget *fenetre)
        : Suivant(fenetre)
    {
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { Verifier(); });
        for (int delai : {0, 100, 300, 700, 1500, 2500})
            QTimer::singleShot(delai, this, [this] { Verifier(); });
        QTimer::singleShot(DureeSuiviMs, this, [this] { deleteLater(); });
        Verifier();
    }

    void Verifier()
    {
        if (!mControle || !mControle->isVisible()) {
            deleteLater();
            return;
        }
        // Active, or another window of the program is (a dialog opened since, a pop-up): it keeps it.
        if (QApplication::activeWindow() || QApplication::activePopupWidget())
            return;
        QWidget *modale = QApplication::activeModalWidget();
        if (modale && modale != mControle)
            return;
        const FocusSysteme focus = OuEstLeFocus();
        // Another program has the focus: from now on the user is there.
        if (focus == FocusSysteme::Autre) {
            deleteLater();
            return;
        }
        mControle->activateWindow();
        deleteLater();
    }
};

// How long the program may be left without an active window, its window focused, before it is given it.
constexpr int DelaiActivationOublieeMs = 200;

// The visible window of the program whose window has the window system's focus, if any.
QWidget *FenetreDuFocus()
{
    QWindow *focus = QGuiApplication::focusWindow();
    if (!focus)
        return nullptr;
    for (QWidget *fenetre : QApplication::topLevelWidgets())
        if (fenetre->isVisible() && fenetre->windowHandle() == focus)
            return fenetre;
    return nullptr;
}

} // namespace

void ActivationFenetres::DireFocus(QWidget *controle)
{
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(controle);
    if (!interface)
        return;
    QAccessibleInterface *enfant = interface->focusChild();
    QAccessibleEvent focus(enfant ? enfant : interface, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

void ActivationFenetres::RendreApresDialogue(QWidget *fenetre)
{
    RetourActivation::Suivre(fenetre);
}

// At the next turn of the event loop, once the toolkit has done with the change under way.
void ActivationFenetres::Verifier()
{
    if (mVerificationPrevue)
        return;
    mVerificationPrevue = true;
    QTimer::singleShot(0, this, [this] {
        mVerificationPrevue = false;
        DireActivationManquee();
    });
}

void ActivationFenetres::Noter(QAccessibleEvent *evenement)
{
    QObject *objet = evenement->object();
    auto *fenetre = qobject_cast<QWidget *>(objet);
    QAccessibleInterface *interface = evenement->accessibleInterface();
    if (!fenetre || !fenetre->isWindow() || !interface)
        return;
    // What the bridge read as it told the change.
    const bool active = interface->state().active;
    if (!mDites.contains(fenetre))
        connect(fenetre, &QObject::destroyed, this, [this, fenetre] { mDites.remove(fenetre); });
    mDites.insert(fenetre, active);
    if (!active)
        Verifier();
}

bool ActivationFenetres::DejaDite(QAccessibleEvent *evenement) const
{
    const auto *fenetre = qobject_cast<const QWidget *>(evenement->object());
    QAccessibleInterface *interface = evenement->accessibleInterface();
    if (!fenetre || !fenetre->isWindow() || !interface)
        return false;
    const auto dite = mDites.constFind(fenetre);
    return dite != mDites.cend() && *dite == interface->state().active;
}

bool ActivationFenetres::DiteInactive(const QWidget *fenetre) const
{
    const auto dite = mDites.constFind(fenetre);
    return dite != mDites.cend() && !*dite;
}

// What the bridge to the accessibility bus last told of a window's activation. The toolkit tells it as its
// window system's focus reaches or leaves the window, reading then whether the window is the program's active
// one; but as the focus reaches a window, the program makes it its active window only after it has told it. So
// a window that the focus reaches while the program has no active window (a dialog of the program just closed,
// which left it none) is told deactivated, and then made active with nothing more told: a screen reader, which
// takes the window for inactive, says nothing of its focus, of Tab or of anything in it, and the window manager,
// which counts the window active, gives no new activation that would tell it again. The activation the program
// made is told here once it is made, and the focused control after it, as the reader expects them.
void ActivationFenetres::DireActivationManquee()
{
    // Read from the toolkit that runs, not the one built against: the toolkit's own handling came with 6.5, and
    // a program built against 6.4 runs on any later 6.x the system has.
    const bool activationIgnoree = Accessibilite::VersionQt() < QVersionNumber(6, 5);
    // The window system's focus reached a window of the program while a pop-up was still open (the file dialog's
    // list of names completing the one typed, a menu closing): the toolkit takes such an activation for a late
    // one of the pop-up's and ignores it, and the program is left without an active window, its window focused
    // for the window system and the window manager, which gives no new activation. Once that has lasted beyond
    // the toolkit's own moves between windows, the window is made the active one, as the toolkit does for any
    // other activation.
    const auto sansActive = [] {
        QWidget *focus = FenetreDuFocus();
        const bool seule = !QApplication::activeWindow() && !QApplication::activePopupWidget() && focus
            && (!QApplication::activeModalWidget() || QApplication::activeModalWidget() == focus);
        return seule ? focus : nullptr;
    };
    if (QWidget *focus = activationIgnoree ? sansActive() : nullptr) {
        QTimer::singleShot(DelaiActivationOublieeMs, focus, [sansActive, fenetre = QPointer<QWidget>(focus)] {
            if (fenetre && sansActive() == fenetre)
                QApplication::setActiveWindow(fenetre);
        });
        return;
    }
    QWidget *fenetre = QApplication::activeWindow();
    if (!fenetre || QApplication::activePopupWidget() || !fenetre->isVisible())
        return;
    if (!DiteInactive(fenetre))
        return;
    QAccessible::State active;
    active.active = true;
    QAccessibleStateChangeEvent activation(fenetre, active);
    QAccessible::updateAccessibility(&activation);
    if (QWidget *focus = QApplication::focusWidget(); focus && focus->window() == fenetre)
        DireFocus(focus);
}
