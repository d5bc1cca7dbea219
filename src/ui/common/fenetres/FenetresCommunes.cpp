/*
 * Opens each shared auxiliary window for one use: it is built on the stack, prepared, run modally
 * with exec, and destroyed when the call returns. Preparation always comes before exec, so the
 * first painting has the content.
 */
#include "ui/common/fenetres/FenetresCommunes.h"

#include "outputs/RapportPdf.h"
#include "ui/common/fenetres/WndAideImportCoala.h"
#include "ui/common/fenetres/WndApercuImpression.h"
#include "ui/common/fenetres/WndRapportErreur.h"

namespace FenetresCommunes {

void OuvrirApercuImpression(
    QWidget *parent, std::shared_ptr<RapportPdf> rapport, const QString &titre, const QString &nomPropose)
{
    WndApercuImpression fenetre(parent);
    fenetre.Preparer(std::move(rapport), titre, nomPropose);
    fenetre.exec();
}

void OuvrirAideImportCoala(QWidget *parent, const LignesLot &ecritures)
{
    WndAideImportCoala fenetre(parent);
    fenetre.Preparer(ecritures);
    fenetre.exec();
}

void OuvrirRapportErreur(const QString &message, const QString &rapport)
{
    // The error report is built without a parent window, unlike the two other windows.
    WndRapportErreur fenetre;
    fenetre.Preparer(message, rapport);
    fenetre.exec();
}

} // namespace FenetresCommunes
