#include "ui/main/FenetresPrincipales.h"

#include <QWidget>

namespace FenetresPrincipales {

std::unique_ptr<QWidget> CreerFenetrePrincipale()
{
    return nullptr;
}

} // namespace FenetresPrincipales
