/*
 * Opens the common windows: the print preview and the Coala help do nothing here, and the error
 * report is prepared, then run with its exec call before returning.
 */
#include "ui/common/FenetresCommunes.h"

#include "ui/common/WndRapportErreur.h"

namespace FenetresCommunes {

void OuvrirApercuImpression(QWidget *, std::shared_ptr<RapportPdf>, const QString &, const QString &) { }

void OuvrirAideImportCoala(QWidget *, const QList<LigneEcriture> &) { }

void OuvrirRapportErreur(const QString &message, const QString &rapport)
{
    WndRapportErreur fenetre;
    fenetre.Preparer(message, rapport);
    fenetre.exec();
}

} // namespace FenetresCommunes
