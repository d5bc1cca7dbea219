#include "records/NormalisationTexte.h"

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
    if (c >= 0xDF && c <= 0xFF)
        return kPliage[c - 0xDF];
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
    qsizetype premier = 0;
    const qsizetype n = bas.size();
    while (premier < n && !Pliage(bas.at(premier).unicode()))
        ++premier;
    if (premier == n)
        return bas;

    QString resultat;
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

} // namespace NormalisationTexte
