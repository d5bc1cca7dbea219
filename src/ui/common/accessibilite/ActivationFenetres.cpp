#include "ui/common/accessibilite/ActivationFenetres.h"

#include "ui/common/accessibilite/SuiviControle.h"

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

using namespace Qt::Literals::StringLiterals;

namespace {

// Gives a window the activation back after a dialog of its own (a file, folder or message dialog, a print
// dialog, a window of the program) has closed, however it closed. As the dialog's window goes, the display may give
// the input focus to no window at all (without a window manager, or when the manager's own choice comes after the
// dialog's return): the window would stay inactive, its focused control unsaid by a screen reader, which then says
// nothing of Tab, of a page changed or of a run's end. So the window is made active at once when none of the
// program's windows is, and looked at again each time the active window changes and for a while after, as the
// window manager acts: activated again whenever the program is left with no active window. It leaves the activation
// alone while another window of the program (a new dialog, a pop-up) has it, and gives up after that while.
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
        mControle->activateWindow();
    }
};

// What the bridge to the accessibility bus last told of a window's activation. The toolkit tells it as its
// window system's focus reaches or leaves the window, reading then whether the window is the program's active
// one; but as the focus reaches a window, the program makes it its active window only after it has told it. So
// a window that the focus reaches while the program has no active window (a dialog of the program just closed,
// which left it none) is told deactivated, and then made active with nothing more told: a screen reader, which
// takes the window for inactive, says nothing of its focus, of Tab or of anything in it, and the window manager,
// which counts the window active, gives no new activation that would tell it again. The activation the program
// made is told here once it is made, and the focused control after it, as the reader expects them.
constexpr const char *ProprieteActivationDite = "quillmareActivationDite";

void DireActivationManquee();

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

namespace ActivationFenetres {

// The focus event of the control that has the focus, as the toolkit tells it (a list tells its current cell).
void DireFocus(QWidget *controle)
{
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(controle);
    if (!interface)
        return;
    QAccessibleInterface *enfant = interface->focusChild();
    QAccessibleEvent focus(enfant ? enfant : interface, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

void RendreApresDialogue(QWidget *fenetre)
{
    RetourActivation::Suivre(fenetre);
}

// Looks at the program's active window at the next turn of the event loop, once the toolkit has done with the
// change under way; once for any number of asks meanwhile.
void Verifier()
{
    static bool prevue = false;
    if (prevue)
        return;
    prevue = true;
    QTimer::singleShot(0, qApp, [] {
        prevue = false;
        DireActivationManquee();
    });
}

void Noter(QAccessibleEvent *evenement)
{
    QObject *objet = evenement->object();
    auto *fenetre = qobject_cast<QWidget *>(objet);
    QAccessibleInterface *interface = evenement->accessibleInterface();
    if (!fenetre || !fenetre->isWindow() || !interface)
        return;
    // What the bridge read as it told the change.
    const bool active = interface->state().active;
    fenetre->setProperty(ProprieteActivationDite, active);
    if (!active)
        Verifier();
}

// Whether the bridge last told `fenetre` deactivated.
bool DiteInactive(const QWidget *fenetre)
{
    const QVariant dite = fenetre ? fenetre->property(ProprieteActivationDite) : QVariant();
    return dite.isValid() && !dite.toBool();
}

} // namespace ActivationFenetres

namespace {

void DireActivationManquee()
{
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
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
    if (QWidget *focus = sansActive()) {
        QTimer::singleShot(DelaiActivationOublieeMs, focus, [sansActive, fenetre = QPointer<QWidget>(focus)] {
            if (fenetre && sansActive() == fenetre)
                QApplication::setActiveWindow(fenetre);
        });
        return;
    }
#endif
    QWidget *fenetre = QApplication::activeWindow();
    if (!fenetre || QApplication::activePopupWidget() || !fenetre->isVisible())
        return;
    if (!ActivationFenetres::DiteInactive(fenetre))
        return;
    QAccessible::State active;
    active.active = true;
    QAccessibleStateChangeEvent activation(fenetre, active);
    QAccessible::updateAccessibility(&activation);
    if (QWidget *focus = QApplication::focusWidget(); focus && focus->window() == fenetre)
        ActivationFenetres::DireFocus(focus);
}

} // namespace
