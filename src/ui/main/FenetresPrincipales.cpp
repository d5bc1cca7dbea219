#include "ui/main/FenetresPrincipales.h"

#include "ui/main/WndMain.h"

namespace FenetresPrincipales {

std::unique_ptr<QWidget> CreerFenetrePrincipale()
{
    auto fenetre = std::make_unique<WndMain>();
    fenetre->show();
    return fenetre;
}

} // namespace FenetresPrincipales
