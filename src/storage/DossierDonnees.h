#pragma once

#include <QString>

// What a data folder holds of the database and whether a folder can become one, as the settings window, the
// first-run wizard and the start-up ask it. Paths are absolute; an empty path stands for "no folder".
namespace DossierDonnees {

// True when the folder has an entry "quillmare.sqlite" (file or folder).
bool ContientBase(const QString &dossier);
// The diagnosis of a folder that refused the write probe because it is full, ending with the system's reason.
QString TextePlein(int erreur);
// Why a path cannot be written into quillmare.ini (a control character, or blanks at either end); empty when it can.
QString RaisonCheminRefuse(const QString &chemin);

} // namespace DossierDonnees
