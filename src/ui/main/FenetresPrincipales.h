#pragma once

#include <memory>

class QWidget;

// How the main window is created: built, shown (non-modal) and handed to the application, which owns it.
namespace FenetresPrincipales {

std::unique_ptr<QWidget> CreerFenetrePrincipale();

} // namespace FenetresPrincipales
