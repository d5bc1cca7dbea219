#pragma once

#include "ui/common/fenetres/BlocsFenetre.h"

#include <QString>

class QColor;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Building blocks of the fixed-size windows of this folder: each control is created at its place, under its name
// (the name tests and accessors find it by), with the colours it has before the window's theme is applied.
namespace ControlesFenetre {

// Fixed size (minimum = maximum), title, a close box and no minimise or maximise box, a white background that the
// window paints itself.
void PreparerCadre(QDialog *fenetre, int largeur, int hauteur, const QString &titre);
// Places the window at the centre of the screen it is on (the primary screen when none).
void Centrer(QWidget *fenetre);

// A plain-text label with black text; `multiligne` wraps it over its height.
QLabel *CreerLibelle(QWidget *parent, const QString &nom, const QString &texte, int x, int y, int largeur,
    int hauteur, bool multiligne = false);
// A single-line text field with a border, black text on white.
QLineEdit *CreerChamp(QWidget *parent, const QString &nom, int x, int y, int largeur, int hauteur);
// A push button that Enter presses while it has the focus; the window names its own default button.
using BlocsFenetre::CreerBouton;

// The text-field style of the settings window and the first-run wizard: interface font, 14 points, no colour set.
void AppliquerChamp(QLineEdit *champ);
// Sets the interface font at `points` (bold or not) on any control.
void AppliquerPolice(QWidget *controle, qreal points, bool gras = false);
// A label's text, then its colour.
void Ecrire(QLabel *libelle, const QString &texte, const QColor &couleur);

} // namespace ControlesFenetre
