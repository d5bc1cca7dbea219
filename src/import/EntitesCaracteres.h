#pragma once

#include <QString>
#include <QStringView>

// Character references as OFX files write them, in SGML (OFX 1) and in XML (OFX 2): the five entities
// "&amp;", "&lt;", "&gt;", "&quot;" and "&apos;", and the numeric references "&#233;" and "&#xE9;". Names,
// the "x" and hexadecimal digits are read without regard to case. A reference stands for a Unicode code point,
// whatever the file's charset, except "&#128;" to "&#159;", which banks write for the Windows-1252 character of
// that byte ("&#128;" is "€"). A reference to TAB, LF or CR reads as a space (a value is one line of text); a
// reference to any other control character, to a byte Windows-1252 leaves undefined, to a noncharacter
// (U+FFFF, U+FDD0...), to a surrogate or beyond U+10FFFF, an unknown entity
// ("&nbsp;"), an "&" that starts no reference ("H&M") or one without its ";" is kept as written. The decoded
// text is never decoded again: "&amp;lt;" reads "&lt;". Pure functions, in time linear in the text's length.
namespace EntitesCaracteres {

// The text with its references decoded. When nonDecodee is given, it receives the first reference kept as
// written ("&nbsp;", "&#xZZ;", or "&" alone when no ";" closes a short run of letters, digits and "#"), empty
// when there is none; it views the given text.
QString Decoder(QStringView texte, QStringView *nonDecodee = nullptr);

// True when the text holds an "&", the only character that can start a reference.
inline bool PeutContenir(QStringView texte)
{
    return texte.contains(u'&');
}

// The text decoded, or the text itself, without a copy, when it holds no "&".
inline QString DecoderSiBesoin(const QString &texte)
{
    return PeutContenir(texte) ? Decoder(texte) : texte;
}

} // namespace EntitesCaracteres
