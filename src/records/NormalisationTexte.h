#pragma once

#include <QString>

// The one normal form in which keywords, bank labels and search texts are compared: trimmed, lower-cased,
// and (on request) with the accented Latin letters and ligatures folded to plain letters; and the form in which a
// stored text is shown. Pure functions, safe on any thread.
namespace NormalisationTexte {

// Trims, lower-cases and folds à..å, æ, ç, è..ë, ì..ï, ñ, ò..ö, ø, ù..ü, ý, ÿ, ß, œ to a, ae, c, e, i, n, o,
// u, y, ss, oe. Every other character (ð, þ, combining marks, other scripts) is kept.
QString NormaliserTexte(const QString &texte);

// NormaliserTexte when ignorerAccents is true; otherwise trims and lower-cases only.
QString NormaliserSelonOption(const QString &texte, bool ignorerAccents);

// The invisible characters that break a text into lines or change the order in which the text around them reads:
// the line and paragraph separators (U+2028, U+2029), the bidirectional embeddings, overrides and isolates
// (U+202A to U+202E, U+2066 to U+2069) and the direction marks (U+200E, U+200F, U+061C). A name written
// U+202E "exe.pdf7" would read "7fdp.exe".
bool EstControleDeMiseEnForme(char16_t c);

// The text as lists, choices, printed reports and the log show it: every control character but TAB (C0, DEL, C1)
// and every character of EstControleDeMiseEnForme becomes one space, so that what is shown is what the text holds,
// in its order and on one line. Only the display changes, never the stored text. A text with none of them is
// answered as it is (shared, not copied).
QString TexteAffichable(const QString &texte);

} // namespace NormalisationTexte
