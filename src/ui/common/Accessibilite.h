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

// Menus (combo boxes) are named like the other controls: by their accessible name, else by their label, and not
// by the choice they show, which stays their value (the toolkit names them by their value on this platform).
// Installed once for the application; does nothing when already installed.
void Installer();

} // namespace Accessibilite
