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

// What a screen reader says of the control that holds the keyboard focus (empty when none has it), as NomLu says
// it, with its role: "name (role)".
QString NomDuFocus();

// The accessible name of one control.
QString NomAccessible(QWidget *controle);

// What a screen reader says to tell one control: the label tied to it (its Label relation, without a closing
// colon), then its name when that is not the label's text, as "label : name". A field tied to its label is said
// "Mot de passe"; a menu, named by its choice, "Dossier : Atelier Martin"; a control without a label, its name.
QString NomLu(QWidget *controle);

} // namespace TestSupport
