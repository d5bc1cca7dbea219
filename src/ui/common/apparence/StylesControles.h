#pragma once

class QAbstractButton;
class QColor;
class QLabel;
class QWidget;

// The control styles that several windows share, each with one behaviour wherever it is applied. A style sets
// the font (family and size) and, for labels, the text colour of the moment; nothing else of the control changes.
namespace StylesControles {

// Interface font, 14 points, secondary text colour: captions of input fields.
void AppliquerLibelle14(QLabel *libelle);
// Interface font, 12 points, secondary text colour: help notes and the captions of the denser windows.
void AppliquerAide12(QLabel *libelle);
// Interface font, 12 points, error colour: inline error lines under input fields.
void AppliquerErreur12(QLabel *libelle);
// Interface font, 14 points: push buttons.
void AppliquerBouton(QAbstractButton *bouton);
// Sets a widget's text colour (its WindowText, Text and ButtonText roles) without touching anything else.
void DefinirCouleurTexte(QWidget *controle, const QColor &couleur);
// Sets a window's background colour (its Window role), filled automatically.
void DefinirCouleurFond(QWidget *fenetre, const QColor &couleur);

} // namespace StylesControles
