#pragma once

#include <QtGlobal>

class QWidget;

// How the keyword-rule windows are opened for one use: created, prepared, shown modally and discarded. The
// application's window factory calls these.
namespace FenetresRegles {

void OuvrirVentilations(QWidget *parent, qint64 dossierId);
void OuvrirCopieVentilations(QWidget *parent, qint64 dossierId);

} // namespace FenetresRegles
