#include "ui/rules/FenetresRegles.h"

namespace FenetresRegles {

void OuvrirVentilations(QWidget *) { }

void OuvrirCopieVentilations(QWidget *, qint64) { }

} // namespace FenetresRegles
