/*
 * Converts amount texts to and from signed 64-bit cents. LireMontant removes the sign markers,
 * splits the text at its last comma or point, and builds the integer and decimal parts digit by
 * digit with overflow checks. FormaterMontant writes a cents value back as units, a comma and two
 * decimals.
 */
#include "import/Montants.h"

namespace Montants {

namespace {

bool EstChiffre(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

} // namespace

QString ChiffresSeuls(const QString &texte)
{
    QString chiffres;
    chiffres.reserve(texte.size());
    for (const QChar c : texte) {
        if (EstChiffre(c))
            chiffres.append(c);
    }
    return chiffres;
}

bool LireMontant(const QString &texte, qint64 &montantCts, bool &negatif)
{
    montantCts = 0;
    negatif = false;

    QStringView reste = QStringView(texte).trimmed();
    if (reste.isEmpty())
        return false;

    if (reste.front() == u'-') {
        negatif = true;
        reste = reste.mid(1).trimmed();
    } else if (reste.front() == u'+') {
        reste = reste.mid(1).trimmed();
    }

    // A minus sign and parentheses do not cancel each other: "-(5)" stays negative.
    if (reste.size() >= 2 && reste.front() == u'(' && reste.back() == u')') {
        negatif = true;
        reste = reste.mid(1, reste.size() - 2).trimmed();
    }

    // Worked example: "1.234,56" has its last separator at the comma. The integer part "1.234"
    // gives 1234 because the point is skipped, and the decimal part is "56".
    const qsizetype separateur = std::max(reste.lastIndexOf(u','), reste.lastIndexOf(u'.'));
    const QStringView partieEntiere = separateur >= 0 ? reste.left(separateur) : reste;
    const QStringView partieDecimale = separateur >= 0 ? reste.mid(separateur + 1) : QStringView();

    // Digits are consumed as they come: no intermediate strings, and every step is checked against the
    // 64-bit range, so an amount is read exactly or not at all.
    qint64 unites = 0;
    bool chiffreVu = false;
    bool depassement = false;
    for (const QChar c : partieEntiere) {
        if (!EstChiffre(c))
            continue;
        chiffreVu = true;
        const int chiffre = c.unicode() - u'0';
        if (!depassement)
            depassement = __builtin_mul_overflow(unites, 10, &unites)
                || __builtin_add_overflow(unites, chiffre, &unites);
    }

    int centimes = 0;
    int nbDecimales = 0;
    for (const QChar c : partieDecimale) {
        if (!EstChiffre(c))
            continue;
        chiffreVu = true;
        // Only the first two decimal digits count, and later ones are dropped without rounding:
        // "1,239" gives 123 cents.
        if (nbDecimales < 2) {
            centimes = centimes * 10 + (c.unicode() - u'0');
            ++nbDecimales;
        }
    }
    if (!chiffreVu || depassement)
        return false;
    // A single decimal digit stands for tens of cents: "12.5" gives 50, for a total of 1250.
    if (nbDecimales == 1)
        centimes *= 10;

    qint64 total = 0;
    // A magnitude that fits in 64 bits may still overflow once multiplied by 100, so the scaling
    // is checked too.
    if (__builtin_mul_overflow(unites, 100, &total) || __builtin_add_overflow(total, centimes, &total))
        return false;
    montantCts = total;
    return true;
}

QString FormaterMontant(qint64 montantCts)
{
    // The magnitude is taken unsigned so that the most negative value has one too.
    const quint64 magnitude
        = montantCts < 0 ? 0 - static_cast<quint64>(montantCts) : static_cast<quint64>(montantCts);
    const quint64 centimes = magnitude % 100;
    QString texte;
    texte.reserve(24);
    if (montantCts < 0)
        texte.append(u'-');
    texte.append(QString::number(magnitude / 100));
    texte.append(u',');
    // Pads one-digit cents, so 5 prints as "0,05".
    if (centimes < 10)
        texte.append(u'0');
    texte.append(QString::number(centimes));
    return texte;
}

} // namespace Montants
