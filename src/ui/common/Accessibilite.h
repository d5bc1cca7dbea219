#pragma once

#include <QString>

class QLabel;
class QWidget;

// What assistive technology (a screen reader, over the accessibility bus) says of a control: its name, the text
// the user sees beside it.
namespace Accessibilite {

// Ties a label to the control it describes: the label's buddy is the control, and the control's accessible name
// is the label's text without its '&' and its closing colon ("Mot de passe :" names the field "Mot de passe").
void LierLibelle(QLabel *libelle, QWidget *controle);
// The same, answering the control, so that it is tied where it is made.
template <typename T> T *Lier(QLabel *libelle, T *controle)
{
    LierLibelle(libelle, controle);
    return controle;
}

// The label's text as a name: '&' marks removed ("&&" kept as one '&'), spaces and a closing colon trimmed.
QString NomDuLibelle(const QString &texte);

// Menus (combo boxes) keep the toolkit's own accessibility, as screen readers expect it on this platform: a menu is
// named by the choice it shows, its label reaches the reader through its relations (LierLibelle ties it), and a
// change of choice sends its event, so that the reader says the new choice as the user moves through the menu.

// Says `texte` to assistive technology through `porteur`, the named control that has (or is given) the keyboard
// focus, for what a window only paints and the user must know: a run's outcome, a refusal. The text becomes the
// control's description, whose change a screen reader says of the control it is on, and an alert is sent on the
// control for the platforms that present alerts. No focus event: the focus stays where it is.
void Annoncer(QWidget *porteur, const QString &texte);

} // namespace Accessibilite
