#pragma once

#include <QString>

// What the settings window and the first-run wizard share about a data directory, without widgets: the write
// probe, the questions about a database file in a folder, path comparison, the check of a path before it goes into
// quillmare.ini. (The move of the database file itself is DeplacementBase, in the storage layer.) Paths are
// absolute; an empty path stands for "no folder".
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
// The diagnosis of a folder that refused the write probe because it is full, ending with the system's reason.
QString TextePlein(int erreur);
// A path as a message quotes it: native separators, and the line separators and direction controls that a folder
// name may hold shown as spaces (the display form of the lists), so that it reads as it is and on one line.
QString CheminAffiche(const QString &chemin);
// A reason as a sentence of its own: its first letter in capitals.
QString EnPhrase(const QString &raison);
// The same, ending with a full stop when it has no final punctuation.
QString PhraseComplete(const QString &raison);
// True when the folder has an entry "quillmare.sqlite" (file or folder).
bool ContientBase(const QString &dossier);
// The absolute path with "." and ".." resolved and no trailing separator; empty for an empty path.
QString CheminNettoye(const QString &chemin);
// Whether two paths name the same folder: their cleaned forms compared exactly (folder names are case-sensitive
// here). Two empty paths are the same.
bool MemeChemin(const QString &a, const QString &b);
// Why a path cannot be written into quillmare.ini (a control character, or blanks at either end); empty when it can.
QString RaisonCheminRefuse(const QString &chemin);

} // namespace OutilsDonnees
