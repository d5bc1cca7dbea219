#pragma once

#include <QString>
#include <functional>

// What the settings window and the first-run wizard share about a data directory, without widgets: the write
// probe, the questions about a database file in a folder, path comparison, the check of a path before it goes into
// quillmare.ini, and the move of the database file with its verifications. Paths are absolute; an empty path
// stands for "no folder".
namespace OutilsDonnees {

// Name of the probe file that the write test creates and removes.
QString NomTemoin();

// True when a file can be created in the folder: the probe is created, given "x", closed, then removed (a probe
// that cannot be removed is left and the folder still counts as writable). False for an empty path, a missing
// folder, and, when `exigerDossier` is set, for a path that is not a folder.
bool AccessibleEnEcriture(const QString &dossier, bool exigerDossier);
// True when the folder has an entry "quillmare.sqlite" (file or folder).
bool ContientBase(const QString &dossier);
// The absolute path with "." and ".." resolved and no trailing separator; empty for an empty path.
QString CheminNettoye(const QString &chemin);
// Whether two paths name the same folder: their cleaned forms compared exactly (folder names are case-sensitive
// here). Two empty paths are the same.
bool MemeChemin(const QString &a, const QString &b);
// Why a path cannot be written into quillmare.ini (a control character, or blanks at either end); empty when it can.
QString RaisonCheminRefuse(const QString &chemin);

// Outcome of DeplacerBase.
enum class Deplacement {
    Deplacee,            // copy verified, configuration written, source removed
    SourceConservee,     // as Deplacee, but the source could not be removed
    CibleExistante,      // a database file already stands in the target folder: nothing done
    FermetureIncomplete, // a rollback journal or write-ahead log stands beside the source: nothing done
    EchecCopie,          // the copy failed: no target left, source untouched
    CopieIncomplete,     // the copy differs from the source: removed, source untouched
    EchecConfiguration,  // the configuration could not be written: copy removed, source untouched
};

// Moves the database file `source` (closed by the caller beforehand) into `dossierCible` under the same name:
// copy, verification of size and content, then `ecrireConfiguration` (which answers false with a reason to stop
// the move), then removal of the source. `raison` receives the system's message of a failed step.
Deplacement DeplacerBase(const QString &source, const QString &dossierCible,
    const std::function<bool(QString &raison)> &ecrireConfiguration, QString &raison);

// For tests: the file copy used by DeplacerBase (nullptr puts back the real one). It answers false with the
// system's reason when the copy failed.
void RemplacerCopie(std::function<bool(const QString &source, const QString &cible, QString &raison)> copie);

} // namespace OutilsDonnees
