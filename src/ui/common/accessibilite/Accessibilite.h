#pragma once

#include <QString>

class QLabel;
class QWidget;

// What assistive technology (a screen reader, over the accessibility bus) says of a control: its name, the text
// the user sees beside it.
namespace Accessibilite {

// Ties a label to the control it describes: the label's buddy is the control, and the control's accessible name
// is the label's text without its '&' and its closing colon ("Mot de passe :" names the field "Mot de passe").
// A menu keeps its name, its choice: a reader says its label through the tie and then its choice.
void LierLibelle(QLabel *libelle, QWidget *controle);
// The same, answering the control, so that it is tied where it is made.
template <typename T> T *Lier(QLabel *libelle, T *controle)
{
    LierLibelle(libelle, controle);
    return controle;
}

// The label's text as a name: '&' marks removed ("&&" kept as one '&'), spaces and a closing colon trimmed.
QString NomDuLibelle(const QString &texte);

// What a screen reader is told of menus (combo boxes that are not editable): their label, through LierLibelle's
// tie, and their current choice, on focus and at each new choice made with the menu closed (InterfaceMenu, for the
// toolkit versions that need it); of one-line fields, their whole text (InterfaceChamp); of panels of pages, a
// plain area; and of announcements (Annoncer). With it, the keys typed keep their order while the bridge to the bus
// holds them (OrdreTouches.h). The one installer of the layer's application-wide filters, each in the place
// CoucheAccessibilite.h gives it: called once, after the application is made.
void Installer();

// Puts the program's own rules on what the toolkit tells assistive technology, between the two. No character of a
// password field (a one-line field whose echo is not normal) reaches it: the toolkit's events of such a field (text
// inserted, removed or replaced as the user types, deletes or selects and deletes; a value changed) carry its
// characters, which a reader says aloud; they go on with as many mask characters as the text has. And a control's
// caret and selection are told only once its focus has been, while it has the focus; a one-line field's text
// changes only while it has the focus. Installed by Installer;
// installing it again after another handler of the toolkit's events was put in place (a test's) keeps that one,
// which then receives the events as filtered.
void FiltrerEvenements();

// Gives `fenetre`'s window the activation back, now and for a few seconds as the window manager acts, whenever the
// program is left with no active window: its focused control is then told to assistive technology. Done by itself
// (from Installer) for the parent of every dialog that closes; for a window that hid one of its own otherwise.
void RendreActivation(QWidget *fenetre);

// Makes `region`, a control that changes by itself while the user waits (a run's log), tell assistive technology
// of its changes (its value, its current row and selection) at most about twice a second, as it then stands, and
// nothing more once an announcement is made; its changes that answer a key are told at once. Progress bars are
// such regions by themselves.
void LimiterDebit(QWidget *region);

// Says `texte` to assistive technology through `porteur`, a named control, for what a window only paints and the
// user must know: a run's outcome, a refusal, a wizard step. The toolkit sends a change of name or description
// without its text, which the desktop's reader cannot say, so the text goes where a reader reads it. When
// `porteur` has the focus, the focus stays there and the text is shown to assistive technology as a notification
// told as the reader's focus, which a reader far behind still keeps; the control is told again as it changes (its
// text, caret, value or check), a one-line field with the text as its description until the focus leaves it, so
// that a reader that dropped the notification's focus for the field's still says it. The notification is gone again once the user
// acts (a key pressed after it appeared, a click), the window goes, or after a while. Otherwise the text becomes `porteur`'s description (for a label, whose description a reader does
// not say, the start of its name) and `porteur` is given the focus (one focus event): a reader says the control
// and its description as the focus reaches it. The control gets its own description and name back once the focus
// has left it, after the reader has moved on, so that the announcement is never read again later as if it
// described the control.
void Annoncer(QWidget *porteur, const QString &texte);
// The text of the last notification shown, while it is.
QString AnnonceEnCours();
// Ends the notification showing `texte`, if it still does (a wait's notice once the wait is over), once a reader
// has had the time to ask for it.
void Retirer(const QString &texte);

} // namespace Accessibilite
