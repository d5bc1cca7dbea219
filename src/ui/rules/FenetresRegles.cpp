#include "ui/rules/FenetresRegles.h"

#include "ui/rules/WndImportVentilations.h"
#include "ui/rules/WndVentilations.h"

namespace FenetresRegles {

void OuvrirVentilations(QWidget *parent, qint64 dossierId)
{
    WndVentilations fenetre(parent, dossierId);
    fenetre.exec();
}

void OuvrirCopieVentilations(QWidget *parent, qint64)
{
    // The copy window chooses its own source and target; the client file shown by the rules window is not
    // carried over.
    WndImportVentilations fenetre(parent);
    fenetre.exec();
}

} // namespace FenetresRegles
