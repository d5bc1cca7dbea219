#pragma once

#include "records/Parametre.h"

#include <QString>

// Names and folder of the documents exported for a processing batch. The functions keep no state and raise
// nothing; a folder or file "none" is the empty text.
namespace ExportFichiers {

// The text made usable inside a file name: control characters, \ / : * ? " < > |, line and paragraph
// separators, bidirectional controls and marks (NormalisationTexte::EstControleDeMiseEnForme) and lone surrogates
// become spaces, runs of blanks collapse to one space, trailing dots go, and the result is trimmed. May answer the
// empty text.
QString NettoyerNomFichier(const QString &texte);

// "quillmare " + the cleaned company name + " " + the cleaned reference, trimmed and cut to 120 characters (and
// further, on a character boundary, so that the whole name holds in 255 bytes of UTF-8), then "." and the
// extension (trimmed, one leading dot removed, "xlsx" when empty). Always a non-empty name.
QString NomFichierExport(const QString &raisonSociale, const QString &reference, const QString &extension);

// The export folder: RepertoireExport of the settings (trimmed), created with its missing parents when absent.
// An empty, relative or unusable path, a path naming a file, or a folder that cannot be created falls back
// silently to the user's documents folder (created when missing). Answers the absolute path, or the empty text
// when even the documents folder is unavailable. A null settings row means the documents folder.
QString DossierExport(const Parametre *parametre);

// The path of NomFichierExport inside DossierExport; the empty text when there is no folder. The file itself
// is neither tested nor created.
QString FichierExport(const Parametre *parametre, const QString &raisonSociale, const QString &reference,
    const QString &extension);

} // namespace ExportFichiers
