#include "ui/main/FenetresPrincipales.h"

#include "ui/main/WndMain.h"

#include <QFontDatabase>

namespace FenetresPrincipales {

std::unique_ptr<QWidget> CreerFenetrePrincipale()
{
    auto fenetre = std::make_unique<WndMain>();
    fenetre->show();
    return fenetre;
}

PreparationPolices::PreparationPolices()
    // The font database's functions may be called from any thread; the window's thread, if it needs the database
    // before this one has built it, waits for it rather than building it a second time.
    : mFil([] { (void)QFontDatabase::families(); })
{
}

PreparationPolices::~PreparationPolices()
{
    if (mFil.joinable())
        mFil.join();
}

} // namespace FenetresPrincipales
