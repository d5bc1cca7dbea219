#include "ui/settings/FenetresParametres.h"

namespace FenetresParametres {

bool DemanderMotDePasse(QWidget *, const Parametre &)
{
    return false;
}

void OuvrirParametres(QWidget *) { }

void OuvrirPremierLancement(QWidget *) { }

} // namespace FenetresParametres
