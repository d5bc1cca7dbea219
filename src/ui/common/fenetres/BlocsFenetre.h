#pragma once

#include <QString>

class QPushButton;
class QWidget;

// What the windows do alike: their buttons (those of the shared auxiliary windows, and those of the windows laid
// out at fixed positions) and the auxiliary windows' place on the screen.
namespace BlocsFenetre {

// A push button named `nom` (the name tests and accessors find it by) that Enter presses while it has the focus;
// the window names its own default button and places it.
QPushButton *NouveauBouton(const QString &nom, const QString &texte, QWidget *parent);
// The same button, placed in `parent` at x, y with its width and height, for the windows laid out at fixed pixel
// positions.
QPushButton *CreerBouton(
    QWidget *parent, const QString &nom, const QString &texte, int x, int y, int largeur, int hauteur);
// Places the window, frame included, at the centre of the primary screen's available area (nowhere else when there
// is no screen).
void CentrerSurEcran(QWidget *fenetre);

} // namespace BlocsFenetre
