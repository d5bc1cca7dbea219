#pragma once

#include <QString>

class IniFile;

// The keys of section [CHEMINS] of quillmare.ini that say where this workstation keeps its data:
//   DONNEES              the data directory;
//   NOUVELLE_BASE        a folder named on purpose although it held no database (the settings or the first-run
//                        wizard), so that the next start creates an empty database there without asking; any other
//                        configured folder without a database makes the start-up ask;
//   DEPLACEMENT_DEMANDE  the folder that the first-run wizard is moving the database into, until the move names it
//                        or fails: when the program starts with it still set, the move was interrupted;
//   DONNEES_PRECEDENTES  the folder that DONNEES named before it last changed, until the start-up has opened the new
//                        one: a database move that this workstation made names its source folder there, so that the
//                        next start removes the source that the move had set aside should it have stopped before;
//   DONNEES_SANS_NUMERO  the data directory whose log this workstation last told that it keeps no folder numbers
//                        (a copy of it made by hand is not told apart), so that the log says it once, not at every
//                        start.
// Writing functions save the file and raise ErreurEntreeSortie (IniFile's) when it cannot be written.
namespace ConfigurationDonnees {

QString Section();
QString CleDonnees();

// The configured data directory, as written (empty when none).
QString Donnees(IniFile &ini);
// Names `chemin` as the data directory. `baseVideVoulue`: the folder was chosen knowing it holds no database.
// Clears DEPLACEMENT_DEMANDE; notes in DONNEES_PRECEDENTES the folder a database move leaves (`quitte`), else the
// folder named before, when it differs from `chemin`. Saves.
void NommerDonnees(IniFile &ini, const QString &chemin, bool baseVideVoulue, const QString &quitte = {});

// The folder that DONNEES named before its last change (empty when none), then forgotten once the start-up has
// dealt with it. Forgetting saves.
QString DonneesPrecedentes(IniFile &ini);
void OublierDonneesPrecedentes(IniFile &ini);

// The folder where an empty database was asked for (empty when none).
QString BaseVideVoulue(IniFile &ini);
// Forgets that wish once the database exists. Saves.
void OublierBaseVideVoulue(IniFile &ini);

// Whether the log of `dossier` is to be told that it keeps no folder numbers (`sansNumero`): true the first time this
// workstation starts in such a folder, which is noted then; false afterwards, and for a folder that keeps them
// (whose note is forgotten, so that a later loss of its numbers is told again). True at every start while the note
// cannot be written (a read-only configuration): said rather than never. Never raises.
bool DireSansNumero(IniFile &ini, const QString &dossier, bool sansNumero);

// A database move from `dossierSource` into `cible` begins. Until the move itself names `cible`, DONNEES names the
// folder where the data is: a folder saved earlier without a relaunch (with its wish of an empty database) gives way
// to the source's folder again, so that a start after a move stopped at any step finds every record there, or
// follows the move's marker; a wish of an empty database in `cible` is dropped. An empty DONNEES (the start-up
// chooses the folder) stays empty. Saves when it changed something.
void CommencerDeplacement(IniFile &ini, const QString &dossierSource, const QString &cible);

// Notes, then reads and forgets, the folder of a move in progress from the first-run wizard. Each saves.
void NoterDeplacementDemande(IniFile &ini, const QString &chemin);
QString DeplacementDemande(IniFile &ini);
void OublierDeplacementDemande(IniFile &ini);

} // namespace ConfigurationDonnees
