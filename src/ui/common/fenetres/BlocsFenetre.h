#pragma once

#include <QString>

class QPushButton;
class QWidget;

// What the shared auxiliary windows (print preview, import help, error report) do alike: their buttons and their
// place on the screen.
namespace BlocsFenetre {

// A push button named `nom` (the name tests and accessors find it by) that Enter presses while it has the focus;
// the window names its own default button and places it.
QPushButton *NouveauBouton(const QString &nom, const QString &texte, QWidget *parent);
// Places the window, frame included, at the centre of the primary screen's available area (nowhere else when there
// is no screen).
void CentrerSurEcran(QWidget *fenetre);

} // namespace BlocsFenetre
