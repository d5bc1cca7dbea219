#include "app/App.h"
#include "platform/GestionnairePressePapiers.h"
#include "ui/main/FenetresPrincipales.h"

int main(int argc, char **argv)
{
    App application(argc, argv);
    // The fonts are made ready while the start-up's steps run, off the window's thread.
    const FenetresPrincipales::PreparationPolices polices;
    const int code = application.exec();
    // What the program put on the clipboard (the entries of a run) stays there after it quits when the desktop has
    // a clipboard manager to hand it to. Done once the event loop has ended, after everything that runs at quit
    // (a pending update check is dropped then), while the windows and the clipboard still exist; one second at
    // most.
    GestionnairePressePapiers::RemettreAuGestionnaire(std::chrono::seconds(1));
    return code;
}
