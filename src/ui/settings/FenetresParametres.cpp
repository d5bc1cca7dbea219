/*
 * Opens each settings window for one use: built on the stack, shown modally by exec, then
 * destroyed on return. DemanderMotDePasse reads Autorise only after exec has returned.
 */
#include "ui/settings/FenetresParametres.h"

#include "ui/settings/WndMotDePasse.h"
#include "ui/settings/WndParametres.h"
#include "ui/settings/WndPremierLancement.h"

namespace FenetresParametres {

bool DemanderMotDePasse(QWidget *parent, const Parametre &parametre)
{
    WndMotDePasse fenetre(parent);
    fenetre.Preparer(parametre);
    fenetre.exec();
    return fenetre.Autorise();
}

void OuvrirParametres(QWidget *parent)
{
    WndParametres fenetre(parent);
    fenetre.exec();
}

void OuvrirPremierLancement(QWidget *parent)
{
    WndPremierLancement fenetre(parent);
    fenetre.exec();
}

} // namespace FenetresParametres
