#pragma once

#include <QString>
#include <memory>

class Connexion;
class IniFile;
class Logger;

// The process-wide environment: the four globals that the start-up sequence sets once, in the order
// Configuration, RepertoireDonnees, Journal, Base, and that the rest of the application only reads; where the
// configuration file and the data directories live; the version strings; two logging shortcuts usable before the
// log exists. Locations are paths; an empty text stands for "none".
namespace Environnement {

extern std::shared_ptr<Connexion> Base;
extern std::shared_ptr<IniFile> Configuration;
extern std::shared_ptr<Logger> Journal;
extern QString RepertoireDonnees;

// "quillmare.ini" in the executable's folder (the file need not exist); empty when that folder is unknown.
QString FichierConfiguration();
// <root of the system volume>/MARBELOT/QUILLMARE/DATA, not tested; empty when there is no root.
QString RepertoireDonneesHabituel();
// <shared application-data folder>/MARBELOT/Quillmare, not tested; empty when the shared folder is missing.
QString RepertoireDonneesSecours();
// The root of the volume of the first existing folder among the system folder, the user's application-data
// folder, the documents folder and the executable's folder, at most 64 levels above it; empty when none exists.
QString RacineVolumeSysteme();

// VersionApplication::Courte ("2.0.0") and VersionApplication::Complete ("2.0.0.1").
QString VersionCourte();
QString VersionComplete();
// VersionApplication::Construction: the version and the source revision ("2.0.0 (révision 3cd0665a1b2c)").
QString VersionConstruction();

// Write to Journal at level Info / Erreur; do nothing while Journal is null.
void JournaliserInfo(const QString &message);
void JournaliserErreur(const QString &message);

// SystemeFichiers::CreerDossierRecursif: the folder with its missing parents; ErreurEntreeSortie on failure.
void CreerDossierRecursif(const QString &dossier);

} // namespace Environnement
