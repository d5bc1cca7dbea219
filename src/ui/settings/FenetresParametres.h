#pragma once

#include "records/Parametre.h"

class QWidget;

// How the settings windows are opened for one use: created, prepared, shown modally, read back and discarded.
// The application's window factory calls these.
namespace FenetresParametres {

bool DemanderMotDePasse(QWidget *parent, const Parametre &parametre);
void OuvrirParametres(QWidget *parent);
void OuvrirPremierLancement(QWidget *parent);

} // namespace FenetresParametres
