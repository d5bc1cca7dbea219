#pragma once

#include <QHash>
#include <QObject>

class QAccessibleEvent;
class QWidget;

// A window's activation as assistive technology is told it: the activation given back to a window after a dialog
// of its own has closed, and the activations the toolkit left told as lost told again, with the focus after them.
// One, owned by the accessibility layer (CoucheAccessibilite.h); it keeps what the bridge last told of each
// window.
class ActivationFenetres : public QObject
{
public:
    using QObject::QObject;

    // The focus event of the control that has the focus, as the toolkit tells it (a list tells its current cell).
    static void DireFocus(QWidget *controle);
    // Follows `fenetre`, a dialog of which has just closed, a while, making it active again whenever the program
    // is left with no active window.
    static void RendreApresDialogue(QWidget *fenetre);

    // Looks at the program's active window at the next turn of the event loop, and tells its activation when the
    // bridge last told it inactive: once for any number of asks meanwhile (a window's activation is followed both
    // by its event and by what the bridge tells of it).
    void Verifier();
    // Notes what the bridge told of a window's activation, from the state change it sends.
    void Noter(QAccessibleEvent *evenement);
    // Whether the window's activation or deactivation that `evenement` tells is the one last told: the toolkit
    // tells the same activation again as a dialog closes (the window system's focus back, the program's active
    // window set), and a reader far behind says each one with the window's title.
    bool DejaDite(QAccessibleEvent *evenement) const;
    // Whether the bridge last told `fenetre` deactivated.
    bool DiteInactive(const QWidget *fenetre) const;

private:
    void DireActivationManquee();

    // What the bridge last told of each window's activation (true: active), while the window lives.
    QHash<const QObject *, bool> mDites;
    bool mVerificationPrevue = false;
};
