#pragma once

#include "records/LignesLot.h"

#include <QList>
#include <QString>
#include <memory>

class QWidget;
class RapportPdf;

// How the shared auxiliary windows are opened for one use: created, prepared, shown modally, discarded.
// The application's window factory calls these.
namespace FenetresCommunes {

void OuvrirApercuImpression(
    QWidget *parent, std::shared_ptr<RapportPdf> rapport, const QString &titre, const QString &nomPropose);
void OuvrirAideImportCoala(QWidget *parent, const LignesLot &ecritures);
void OuvrirRapportErreur(const QString &message, const QString &rapport);

} // namespace FenetresCommunes
