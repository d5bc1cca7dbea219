#pragma once

#include <functional>

class QKeyEvent;
class QLineEdit;
class QPushButton;
class QWidget;

// How Enter works in every window: on a focused push button it presses that button; on any other control (a
// field, a list, a check box) it presses the window's default button. A focused "Annuler" therefore cancels and
// never saves. Space presses the focused button, as the toolkit always does.
namespace ToucheEntree {

// Lets Return and the keypad's Enter press `bouton` while it has the focus, in a dialog or in any other window.
// In a dialog the focused button stands in for the default button until the focus leaves it (and is drawn so);
// the default button takes Enter back as soon as a control that is not a push button has the focus.
void PreparerBouton(QPushButton *bouton);
// True for Return and for the keypad's Enter pressed without Shift, Control, Alt or Meta: the key that a window
// without a dialog's own handling (the main window) passes to its default button.
bool EstEntree(const QKeyEvent *evenement);
// A search, filter or test field whose Return must not press `fermer`, the window's default button that closes it
// and would drop what the field holds: while `fermer` is the default, Return and Enter in the field run `entree`
// instead (nothing when it is empty), and `fermer` is not drawn as the default while the field has the focus.
// When another button is the default (one that saves typed work), Return presses it as from any other field.
void ProtegerChamp(QLineEdit *champ, QPushButton *fermer, std::function<void()> entree);

// A control that would keep Return for itself though it acts on nothing (a text the keyboard selects, a summary):
// Return and Enter there press the window's default button, as from a field.
void PasserAuBoutonParDefaut(QWidget *controle);

} // namespace ToucheEntree
