#pragma once

#include "ui/common/attente/AttenteFenetre.h"
#include "ui/common/fenetres/BlocsFenetre.h"

#include <QString>
#include <tuple>

class QCheckBox;
class QColor;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Building blocks of the client-file and bank-journal windows, laid out at fixed pixel positions: each control is
// created as a child of `parent`, named (objectName) and placed at left, top, width, height.
namespace OutilsFenetres {

// A fixed-size modal window with a title bar and a close box, without minimise or maximise buttons.
void PreparerCadre(QDialog *fenetre, const QString &titre, int largeur, int hauteur);
// A label showing plain text (never read as markup), left-aligned, not selectable.
QLabel *CreerLibelle(QWidget *parent, const QString &nom, const QString &texte, int gauche, int haut,
    int largeur, int hauteur, bool multiligne = false);
// A single-line text field with a border, white background and black text in both light and dark modes.
QLineEdit *CreerChamp(QWidget *parent, const QString &nom, int gauche, int haut, int largeur, int hauteur);
// A field's rubric in an entry dialog, from its top `haut` down: its title "Libelle<nom>" (26 pixels high), the
// field "Champ<nom>" under it (30 high, `largeurChamp` wide, named by the title for a screen reader), with
// `aide` a help text "Aide<nom>" beside a narrow field (28 high, on two lines, up to the rubric's right end), and
// the error line "Erreur<nom>" under the field (22 high). The rubric is `largeur` wide from the left margin (16) and
// 90 pixels high; what it makes, in that order (the help text none without `aide`).
std::tuple<QLabel *, QLineEdit *, QLabel *, QLabel *> CreerRubrique(QWidget *parent, const QString &nom,
    const QString &titre, int haut, int largeur, int largeurChamp, const QString &aide = QString());
// A check box whose box is white with a black tick in both light and dark modes.
QCheckBox *CreerCase(QWidget *parent, const QString &nom, const QString &texte, int gauche, int haut,
    int largeur, int hauteur);
// A push button that Enter presses while it has the focus (ToucheEntree); the window's default button is set
// by the window.
using BlocsFenetre::CreerBouton;
// Shows a save failure's reason in the error label under a field, unchanged; when the reason does not fit there on
// one line (a database message, the two-line duplicate-code sentence), also shows it whole in a message box.
void AfficherRefus(QLabel *libelle, const QString &raison);
// After a save's check that a name or a code is free, before anything is written. The save stops there, nothing
// stored, and the answer is true:
// - when the program's end (the session's end, a signal) was asked during the check: the dialog closes unsaved
//   (rejected) and the log says what was not stored and why;
// - when the check could not be made (another workstation holding the database): the reason is shown under
//   `libelle` and logged as not stored, and the dialog stays with what was typed; a close asked during the check
//   is dropped with the save (AttenteFenetre::Enregistrement), never done after a write started without a check.
// `nonEnregistre` names what was not stored ("Dossier non enregistré"), `controle` the check ("de sa raison
// sociale"); `erreur` is the check's error, empty when it was made.
bool ArreterApresControle(QDialog *fenetre, const AttenteFenetre::Enregistrement &enregistrement,
    QLabel *libelle, const QString &erreur, const QString &nonEnregistre, const QString &controle);
// Text colour and font of a label in one call: the interface font at `points`.
void StylerLibelle(QLabel *libelle, qreal points, bool gras, const QColor &couleur);

} // namespace OutilsFenetres
