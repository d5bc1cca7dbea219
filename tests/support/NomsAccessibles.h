#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace TestSupport {

// What a screen reader could not name in a window, read from the window's accessibility tree as assistive
// technology reads it: every field, list, table, tree and menu, and every other control that takes the keyboard
// focus, whose accessible name is empty, as "objectName (class, role)". Hidden controls count too (a wizard's
// later pages). The items of a list or a menu are named by their content and are not read.
QStringList ControlesSansNom(QWidget *fenetre);

// The accessible name of the control that holds the keyboard focus (empty when none has it), with its role, as
// "name (role)".
QString NomDuFocus();

// The accessible name of one control.
QString NomAccessible(QWidget *controle);

} // namespace TestSupport
