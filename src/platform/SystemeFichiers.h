#pragma once

#include <QString>

// Operations on the file system that several layers share.
namespace SystemeFichiers {

// The parent of a path, computed on the text alone (cleaned, made absolute); empty for a root.
QString Parent(const QString &chemin);

// Creates the folder with its missing parents, top down; nothing for an empty path or an existing one.
// Raises ErreurEntreeSortie with the system's message when a folder cannot be created (the parents made before
// remain).
void CreerDossierRecursif(const QString &dossier);

} // namespace SystemeFichiers
