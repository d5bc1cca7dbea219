#pragma once

#include <QString>

// The one normal form in which keywords, bank labels and search texts are compared: trimmed, lower-cased,
// and (on request) with the accented Latin letters and ligatures folded to plain letters. Pure functions,
// safe on any thread.
namespace NormalisationTexte {

// Trims, lower-cases and folds à..å, æ, ç, è..ë, ì..ï, ñ, ò..ö, ø, ù..ü, ý, ÿ, ß, œ to a, ae, c, e, i, n, o,
// u, y, ss, oe. Every other character (ð, þ, combining marks, other scripts) is kept.
QString NormaliserTexte(const QString &texte);

// NormaliserTexte when ignorerAccents is true; otherwise trims and lower-cases only.
QString NormaliserSelonOption(const QString &texte, bool ignorerAccents);

} // namespace NormalisationTexte
