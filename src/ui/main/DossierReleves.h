#pragma once

#include <QString>

// The folder where the statement file dialog opens: the folder of the last statement chosen on this workstation,
// kept in the configuration file (section CHEMINS, key RELEVES) so that it survives a restart; the user's
// documents folder until a statement has been chosen or when the remembered folder is gone.
namespace DossierReleves {

// The folder to open the dialog in: the remembered one when it still exists, else the documents folder, else the
// home folder.
QString DossierInitial();
// Remembers the folder of the chosen statement file. A configuration that cannot be written only costs the
// memory of the folder: the failure is logged, nothing is shown.
void Retenir(const QString &fichier);

} // namespace DossierReleves
