#pragma once

#include "records/LignesLot.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QMimeData;

// How an entry line leaves the program: eight text fields in a fixed order (date, journal, account, piece,
// label, debit, credit, currency), their column titles, and the tab-separated text that Coala imports from the
// clipboard. The functions keep no state; all but CopierEcrituresPressePapiers are pure and never fail.
namespace ExportEcritures {

// The eight column titles, in field order: "Date", "Journal", "Compte", "Pièce", "Écriture", "Débit",
// "Crédit", "Monnaie".
QStringList EntetesColonnes();

// The eight export fields of the line, in the order of EntetesColonnes. Texts are taken as they are (the piece
// cut to 50 characters, the label to 100); both amounts are always written, the empty side as 0,00.
QStringList ChampsLigne(const LigneEcriture &ligne);

// "2024-03-05" becomes "05/03/2024"; a text shorter than 10 characters is returned unchanged and characters
// after the tenth are dropped. Nothing is validated.
QString DateFrancaise(const QString &date);

// At most the first n characters of the text. Characters are Unicode code points: a letter outside the
// 16-bit range counts as one and is never split in two.
QString CouperTexte(const QString &texte, qsizetype n);

// The line's fields joined by TAB, without line end. A TAB, CR or LF inside a field becomes a space, so that
// the columns of the pasted text never shift.
QString LigneTexte(const LigneEcriture &ligne);

// LigneTexte of every line in order, each followed by CR LF; the empty text for an empty list. A given
// `progression` is told the share of the lines done (0 to 1) every 10,000 lines.
QString TexteEcritures(const LignesLot &lignes, const std::function<void(double)> &progression = {});

// TexteEcritures in UTF-8, the bytes that the clipboard hands to other programs, built line by line without the
// whole text ever held in UTF-16 (half the memory for a text of ASCII, as an entry's text mostly is).
QByteArray TexteEcrituresUtf8(const LignesLot &lignes, const std::function<void(double)> &progression = {});

// Clipboard content whose plain text is `texteUtf8`, shared and not copied: another program that pastes it gets these
// very bytes (as UTF-8 text, or converted by the toolkit when it asks for another encoding), this program reads it
// back as the text they encode. The text is converted only when it is asked for.
std::unique_ptr<QMimeData> DonneesPressePapiers(const QByteArray &texteUtf8);

// Replaces the clipboard's content with TexteEcritures of the lines, as plain text (DonneesPressePapiers of
// TexteEcrituresUtf8). Answers false, leaving the clipboard as it was, for an empty list; false also when there is
// no GUI application, when called off the GUI thread, or when the clipboard does not hold the text afterwards.
// Reports nothing else. The text is made on the calling thread: a window with many lines makes it on a worker with
// TexteEcrituresUtf8 and places it with PlacerTextePressePapiers.
bool CopierEcrituresPressePapiers(const LignesLot &lignes);

// Replaces the clipboard's content with DonneesPressePapiers of `texteUtf8`, whose bytes are shared, not copied:
// this costs the same for a million lines as for one. Answers false, leaving the clipboard as it was, for an empty
// text, without a GUI application, off the GUI thread, or when the clipboard does not hold the text afterwards.
bool PlacerTextePressePapiers(const QByteArray &texteUtf8);

} // namespace ExportEcritures
