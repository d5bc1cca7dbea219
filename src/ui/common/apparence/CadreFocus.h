#pragma once

class QWidget;

// Every window shows where its keyboard focus is from the moment it opens. The toolkit's styles draw the focus
// frame of a menu, a button or a check box only once the keyboard has moved the focus in that window (a first
// Tab); until then a user who types at once cannot see that the letters go to a menu. Installed once for the
// application, this marks each window as followed by the keyboard when it is shown, whether it was opened by the
// keyboard or by the mouse.
namespace CadreFocus {

// Marks every window shown from now on (main windows, dialogs, message boxes; not menus, pop-ups or tooltips).
// Does nothing when already installed or when the application has no widgets.
void Installer();
// Marks one window (the window of `controle`) at once.
void Marquer(QWidget *controle);
// For tests: windows shown from now on are no longer marked (those already marked stay so).
void Retirer();

} // namespace CadreFocus
