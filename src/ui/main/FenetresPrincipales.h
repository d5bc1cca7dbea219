#pragma once

#include <QtGlobal>
#include <memory>
#include <thread>

class QWidget;

// How the main window is created: built, shown (non-modal) and handed to the application, which owns it.
namespace FenetresPrincipales {

std::unique_ptr<QWidget> CreerFenetrePrincipale();

// Reads the system's font configuration and lists the installed fonts (the toolkit's font database, which the
// first text laid out in the process needs) on a thread of its own, from its making: made before the start-up's
// steps, it does this while they run, and the main window's first making finds the database ready instead of
// building it on the window's thread. Waits for its thread when it goes, which must be before the application
// object goes.
class PreparationPolices
{
public:
    PreparationPolices();
    ~PreparationPolices();
    Q_DISABLE_COPY(PreparationPolices)

private:
    std::thread mFil;
};

} // namespace FenetresPrincipales
