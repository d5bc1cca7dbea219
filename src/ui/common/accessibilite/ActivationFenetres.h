#pragma once

class QAccessibleEvent;
class QWidget;

// A window's activation as assistive technology is told it: the activation given back to a window after a dialog
// of its own has closed, and the activations the toolkit left told as lost told again, with the focus after them.
namespace ActivationFenetres {

// The focus event of the control that has the focus, as the toolkit tells it (a list tells its current cell).
void DireFocus(QWidget *controle);
// Follows `fenetre`, a dialog of which has just closed, a while, making it active again whenever the program is left
// with no active window.
void RendreApresDialogue(QWidget *fenetre);
// Looks at the program's active window at the next turn of the event loop, and tells its activation when the bridge
// last told it inactive.
void Verifier();
// Notes what the bridge told of a window's activation, from the state change it sends.
void Noter(QAccessibleEvent *evenement);
// Whether the window's activation or deactivation that `evenement` tells is the one last told: the toolkit tells
// the same activation again as a dialog closes (the window system's focus back, the program's active window
// set), and a reader far behind says each one with the window's title.
bool DejaDite(QAccessibleEvent *evenement);
// Whether the bridge last told `fenetre` deactivated.
bool DiteInactive(const QWidget *fenetre);

} // namespace ActivationFenetres
