#pragma once

#include <QString>

// Questions about a folder that the data folder's checks, the database move and the windows all ask: the write
// probe, whether a folder is full, the system's text for an error, a reason made into a sentence, path comparison
// and a path as a message quotes it. (What a folder holds of the database is DossierDonnees, in the storage layer.)
// Paths are absolute; an empty path stands for "no folder".
namespace OutilsDonnees {

// Name of the probe file that the write test creates and removes.
QString NomTemoin();

// True when a file can be created in the folder: the probe is created, given "x", closed, then removed (a probe
// that cannot be removed is left and the folder still counts as writable). False for an empty path, a missing
// folder, and, when `exigerDossier` is set, for a path that is not a folder. `erreur`, when given, receives the
// errno of a failed probe (ENOSPC for a full folder), 0 otherwise.
bool AccessibleEnEcriture(const QString &dossier, bool exigerDossier, int *erreur = nullptr);
// True for the errno of a folder with no room left (no free bytes, or the user's quota reached).
bool EstPlein(int erreur);
// The system's text for an errno.
QString MessageSysteme(int erreur);
// A path as a message quotes it: native separators, and the line separators and direction controls that a folder
// name may hold shown as spaces (the display form of the lists), so that it reads as it is and on one line.
QString CheminAffiche(const QString &chemin);
// A reason as a sentence of its own: its first letter in capitals.
QString EnPhrase(const QString &raison);
// The same, ending with a full stop when it has no final punctuation.
QString PhraseComplete(const QString &raison);
// A size in mebibytes as the messages give it, one decimal in the French way: "12,3 Mo".
QString Megaoctets(qint64 octets);
// The absolute path with "." and ".." resolved and no trailing separator; empty for an empty path.
QString CheminNettoye(const QString &chemin);
// Whether two paths name the same folder: their cleaned forms compared exactly (folder names are case-sensitive
// here). Two empty paths are the same.
bool MemeChemin(const QString &a, const QString &b);

} // namespace OutilsDonnees
