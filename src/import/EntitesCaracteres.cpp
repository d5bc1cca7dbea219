#include "import/EntitesCaracteres.h"

#include "import/DecodageTexte.h"

#include <optional>

namespace EntitesCaracteres {

namespace {

// The longest reference read: "&#x" and six hexadecimal digits with a few leading zeros. Past it an "&" starts
// no reference, so every "&" costs a bounded look ahead.
constexpr qsizetype kLongueurMaximale = 16;

bool EstCaractereDeNom(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'#';
}

int ValeurChiffre(QChar c, int base)
{
    const char16_t u = c.unicode();
    int v = -1;
    if (u >= u'0' && u <= u'9')
        v = u - u'0';
    else if (u >= u'a' && u <= u'f')
        v = 10 + (u - u'a');
    else if (u >= u'A' && u <= u'F')
        v = 10 + (u - u'A');
    return v < base ? v : -1;
}

// The code point of a numeric reference's body ("#233", "#xE9"), nothing when it is malformed.
std::optional<char32_t> CodeNumerique(QStringView nom)
{
    QStringView chiffres = nom.sliced(1);
    int base = 10;
    if (!chiffres.isEmpty() && (chiffres.front() == u'x' || chiffres.front() == u'X')) {
        base = 16;
        chiffres = chiffres.sliced(1);
    }
    if (chiffres.isEmpty())
        return std::nullopt;
    char32_t code = 0;
    for (const QChar c : chiffres) {
        const int v = ValeurChiffre(c, base);
        if (v < 0)
            return std::nullopt;
        code = code * char32_t(base) + char32_t(v);
        if (code > 0x10FFFF)
            return std::nullopt;
    }
    return code;
}

// The text that a reference's body stands for, nothing when it is kept as written.
std::optional<QString> Remplacement(QStringView nom)
{
    static constexpr struct
    {
        QStringView nom;
        char16_t caractere;
    } kEntites[] = {{u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''}};
    if (nom.front() != u'#') {
        for (const auto &e : kEntites) {
            if (nom.compare(e.nom, Qt::CaseInsensitive) == 0)
                return QString(QChar(e.caractere));
        }
        return std::nullopt;
    }
    const std::optional<char32_t> code = CodeNumerique(nom);
    if (!code || (*code >= 0xD800 && *code <= 0xDFFF))
        return std::nullopt;
    if (*code == u'\t' || *code == u'\n' || *code == u'\r')
        return QString(QChar(u' '));
    // Banks write the Windows-1252 byte as its number: "&#128;" is the euro sign, not a control character.
    if (*code >= 0x80 && *code <= 0x9F) {
        const char16_t c = DecodageTexte::CaractereWindows1252(static_cast<unsigned char>(*code));
        if (c >= 0x80 && c <= 0x9F)
            return std::nullopt;
        return QString(QChar(c));
    }
    // Controls and noncharacters (U+FDD0 to U+FDEF, and the last two code points of every plane) are no text:
    // a workbook holding one is refused by spreadsheet programs.
    const bool nonCaractere = (*code >= 0xFDD0 && *code <= 0xFDEF) || (*code & 0xFFFE) == 0xFFFE;
    if (*code < 0x20 || *code == 0x7F || nonCaractere)
        return std::nullopt;
    return QString::fromUcs4(&*code, 1);
}

} // namespace

QString Decoder(QStringView texte, QStringView *nonDecodee)
{
    if (nonDecodee)
        *nonDecodee = QStringView();
    QString resultat;
    resultat.reserve(texte.size());
    qsizetype copie = 0; // start of the text not yet copied
    for (qsizetype i = texte.indexOf(u'&'); i >= 0; i = texte.indexOf(u'&', i + 1)) {
        // The body: letters, digits and "#" up to ";", within the longest reference.
        qsizetype fin = i + 1;
        const qsizetype limite = std::min(texte.size(), i + kLongueurMaximale);
        while (fin < limite && EstCaractereDeNom(texte[fin]))
            ++fin;
        const bool ferme = fin < texte.size() && fin > i + 1 && texte[fin] == u';';
        const std::optional<QString> remplacement
            = ferme ? Remplacement(texte.sliced(i + 1, fin - i - 1)) : std::nullopt;
        if (!remplacement) {
            if (nonDecodee && nonDecodee->isEmpty())
                *nonDecodee = ferme ? texte.sliced(i, fin + 1 - i) : texte.sliced(i, 1);
            continue;
        }
        resultat.append(texte.sliced(copie, i - copie));
        resultat.append(*remplacement);
        copie = fin + 1;
        i = fin;
    }
    resultat.append(texte.sliced(copie));
    return resultat;
}

} // namespace EntitesCaracteres
