#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

// What every statement reader and every caller of a reader needs: reading a statement file into text
// (byte-order mark, UTF-8 or Windows-1252, uniform CR LF line ends), splitting it into lines, collapsing
// spaces, recognising a file's format from its first bytes and then from its name, and the display name and
// stored code of a format. A file is named by its path; the empty path stands for "no file". Stateless
// functions, safe on any thread.
namespace FormatReleve {

// Statement formats. Ofx and Ofx2 are read by the same reader and differ only by their display name.
enum class Formats : qint64 {
    Inconnu = 0, // not recognised: the callers refuse the file
    Qif = 1,
    Ofx = 2,  // OFX 1.x with an SGML header
    Ofx2 = 3, // OFX 2 in XML
};

// The format of a statement file, from markers in its first 512 bytes, else from its extension. Inconnu for
// an empty path, a missing file or a file whose first bytes cannot be read; never raises for those.
Formats DetecterFormat(const QString &fichier);

// "QIF", "OFX", "OFX 2"; "inconnu" for any other value.
QString LibelleFormat(Formats format);

// The code stored in a processing batch: "QIF", "OFX" for both OFX formats, "CSV" for any other value.
QString CodeFormatSource(Formats format);

// The whole file decoded, every line end made CR LF. Raises ErreurEntreeSortie "Fichier introuvable." for an
// empty path or a missing file, and ErreurEntreeSortie with the system's message when opening or reading
// fails.
QString LireFichierTexte(const QString &fichier);

// The text split at every CR LF: k separators give k + 1 pieces (so the empty text gives one empty piece).
QStringList DecouperLignes(const QString &texte);

// The same pieces one at a time, as views into the text, without copying it. Start with position 0; each call
// gives the next piece and moves the position past its CR LF; after the last piece the position is -1 and the
// call answers false.
bool LigneSuivante(QStringView texte, qsizetype &position, QStringView &ligne);

// Runs of spaces and tabs become one space; white space is removed at both ends. Other characters, line
// breaks and non-breaking spaces inside included, are kept.
QString NormaliserEspaces(QStringView texte);

// The 0-based position of the last occurrence of the searched text, case ignored; -1 when absent, when the
// searched text is empty or when it is longer than the text.
qint64 DernierePosition(QStringView texte, QStringView cherche);

// The building blocks of the functions above, public so that they can be checked on their own.

// The bytes decoded: UTF-8 after a byte-order mark (dropped), else UTF-8 when valid, else Windows-1252.
QString DecoderTexte(const QByteArray &octets);
// Every CR LF, lone CR and lone LF becomes CR LF.
QString NormaliserFinsDeLigne(const QString &texte);
// The first octets of the file (all of it when shorter), decoded, line ends unchanged. Raises
// ErreurEntreeSortie when the file cannot be opened or read.
QString LireDebutFichier(const QString &fichier, qint64 nbOctets);
// The part of the file's name after its last ".", lower-cased; empty for an empty path, a name without "." or
// a name ending with it.
QString ExtensionFichier(const QString &fichier);
// The format given by the markers of a file's head, else by its extension (see DetecterFormat).
Formats DetecterFormatContenu(const QString &tete, const QString &extension);

} // namespace FormatReleve
