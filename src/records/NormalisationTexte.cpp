/*
 * Normalizes text for comparison by trimming, lower-casing and folding accented Latin letters and
 * œ through a lookup table, and makes text displayable by turning control and layout characters
 * into spaces. Both main functions first scan for the first character that needs a change and,
 * when there is none, answer the text they already hold without building a new one.
 */
#include "records/NormalisationTexte.h"

#include <algorithm>

namespace NormalisationTexte {

namespace {

// Replacement of each lower-case letter from U+00DF to U+00FF; null where the letter is kept.
constexpr const char16_t *kPliage[0x100 - 0xDF] = {
    u"ss",                              // ß
    u"a", u"a", u"a", u"a", u"a", u"a", // à á â ã ä å
    u"ae",                              // æ
    u"c",                               // ç
    u"e", u"e", u"e", u"e",             // è é ê ë
    u"i", u"i", u"i", u"i",             // ì í î ï
    nullptr,                            // ð
    u"n",                               // ñ
    u"o", u"o", u"o", u"o", u"o",       // ò ó ô õ ö
    nullptr,                            // ÷
    u"o",                               // ø
    u"u", u"u", u"u", u"u",             // ù ú û ü
    u"y",                               // ý
    nullptr,                            // þ
    u"y",                               // ÿ
};

const char16_t *Pliage(char16_t c)
{
    // Only lower-case letters need an entry, since the text is lower-cased first. Example: é is
    // U+00E9, index 0xE9 - 0xDF = 10, giving "e".
    if (c >= 0xDF && c <= 0xFF)
        return kPliage[c - 0xDF];
    // œ, U+0153, lies outside the table's range and is folded on its own.
    if (c == 0x0153)
        return u"oe";
    return nullptr;
}

QString EnMinusculesSansBlancsExterieurs(const QString &texte)
{
    return texte.trimmed().toLower();
}

} // namespace

QString NormaliserTexte(const QString &texte)
{
    QString bas = EnMinusculesSansBlancsExterieurs(texte);
    // The prefix before the first foldable character is copied in one piece below.
    qsizetype premier = 0;
    const qsizetype n = bas.size();
    while (premier < n && !Pliage(bas.at(premier).unicode()))
        ++premier;
    if (premier == n)
        return bas;

    QString resultat;
    // The eight spare units cover the two-unit replacements (ss, ae, oe), each adding one; a text
    // with more of them only makes the string grow.
    resultat.reserve(n + 8);
    resultat.append(QStringView(bas).left(premier));
    for (qsizetype i = premier; i < n; ++i) {
        const QChar c = bas.at(i);
        if (const char16_t *remplacement = Pliage(c.unicode()))
            resultat.append(QStringView(remplacement));
        else
            resultat.append(c);
    }
    return resultat;
}

QString NormaliserSelonOption(const QString &texte, bool ignorerAccents)
{
    return ignorerAccents ? NormaliserTexte(texte) : EnMinusculesSansBlancsExterieurs(texte);
}

bool EstControleDeMiseEnForme(char16_t c)
{
    return c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069)
        || c == 0x200E || c == 0x200F || c == 0x061C;
}

QString TexteAffichable(const QString &texte)
{
    const auto aRemplacer = [](char16_t c) {
        return (c < 0x20 && c != u'\t') || (c >= 0x7F && c <= 0x9F) || EstControleDeMiseEnForme(c);
    };
    const qsizetype premier = std::find_if(texte.cbegin(), texte.cend(), [&](QChar c) {
        return aRemplacer(c.unicode());
    }) - texte.cbegin();
    if (premier == texte.size())
        return texte;
    // The copy shares its data with texte until the first write below detaches it, so the caller's
    // string is unchanged: "a\nb" gives "a b".
    QString affichable = texte;
    for (qsizetype i = premier; i < affichable.size(); ++i) {
        if (aRemplacer(affichable.at(i).unicode()))
            affichable[i] = u' ';
    }
    return affichable;
}

} // namespace NormalisationTexte
