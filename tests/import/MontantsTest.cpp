/*
 * Checks the amount helpers of Montants against tables of inputs and expected results. LireMontant
 * turns text into a magnitude in cents plus a separate sign flag and reports whether it read
 * anything. FormaterMontant turns cents back into text with a comma and two decimals, and
 * ChiffresSeuls keeps only the ASCII digits of a text.
 */
#include "import/Montants.h"

#include <gtest/gtest.h>
#include <limits>

using namespace Qt::Literals::StringLiterals;
using namespace Montants;

TEST(Montants, LireMontantTable)
{
    // lu is LireMontant's expected return; montant is the magnitude in cents, never signed;
    // negatif carries the sign, so "-12,50" expects 1250 with negatif true.
    struct Cas
    {
        QString texte;
        bool lu;
        qint64 montant;
        bool negatif;
    };
    // Digits past the second decimal are dropped, not rounded: "  - 7,999 " gives 799 and "1.234"
    // gives 123. A trailing minus or an unclosed parenthesis leaves the amount positive, and "-"
    // fails yet still expects negatif true.
    const Cas cas[] = {
        {u"-12,50"_s, true, 1250, true},
        {u"12.5"_s, true, 1250, false},
        {u"+12"_s, true, 1200, false},
        {u"(1 234,56)"_s, true, 123456, true},
        {u"-(12,50)"_s, true, 1250, true},
        {u"(-12,50)"_s, true, 1250, true},
        {u"1.234,56"_s, true, 123456, false},
        {u"1,234.56"_s, true, 123456, false},
        {u"1.234"_s, true, 123, false},
        {u"1,234,567"_s, true, 123456, false},
        {u"12,345"_s, true, 1234, false},
        {u",5"_s, true, 50, false},
        {u"12,"_s, true, 1200, false},
        {u"12,50 EUR"_s, true, 1250, false},
        {u"12,50-"_s, true, 1250, false},
        {u"+-5"_s, true, 500, false},
        {u"(12,50"_s, true, 1250, false},
        {u"0,00"_s, true, 0, false},
        {u"0"_s, true, 0, false},
        {u"  - 7,999 "_s, true, 799, true},
        {QString(), false, 0, false},
        {u"   "_s, false, 0, false},
        {u","_s, false, 0, false},
        {u"-"_s, false, 0, true},
        {u"abc"_s, false, 0, false},
        // 64-bit limits: the largest magnitude is read exactly, one cent more is refused.
        {u"92233720368547757,99"_s, true, 9223372036854775799LL, false},
        {u"-92233720368547758,07"_s, true, 9223372036854775807LL, true},
        {u"92233720368547758,08"_s, false, 0, false},
        {u"92233720368547758"_s, true, 9223372036854775800LL, false},
        {u"922337203685477580"_s, false, 0, false},
        {u"123456789012345678901234567890,00"_s, false, 0, false},
        {u"1234567890123456,78"_s, true, 123456789012345678LL, false},
    };
    for (const Cas &c : cas) {
        // These start values differ from every expected result, so each case shows that
        // LireMontant writes both outputs, even when it refuses, as with "abc" giving 0.
        qint64 montant = -1;
        bool negatif = true;
        EXPECT_EQ(LireMontant(c.texte, montant, negatif), c.lu) << c.texte.toStdString();
        EXPECT_EQ(montant, c.montant) << c.texte.toStdString();
        EXPECT_EQ(negatif, c.negatif) << c.texte.toStdString();
    }
}

TEST(Montants, FormaterMontant)
{
    // There is no thousands grouping, and the minimum, whose magnitude exceeds qint64's maximum,
    // is expected as -92233720368547758,08.
    const std::pair<qint64, QString> cas[] = {
        {0, u"0,00"_s},
        {5, u"0,05"_s},
        {7, u"0,07"_s},
        {10, u"0,10"_s},
        {100, u"1,00"_s},
        {-1, u"-0,01"_s},
        {-5, u"-0,05"_s},
        {-250, u"-2,50"_s},
        {123456, u"1234,56"_s},
        {1234567, u"12345,67"_s},
        {std::numeric_limits<qint64>::max(), u"92233720368547758,07"_s},
        {std::numeric_limits<qint64>::min(), u"-92233720368547758,08"_s},
    };
    for (const auto &[montant, texte] : cas)
        EXPECT_EQ(FormaterMontant(montant), texte) << montant;
}

TEST(Montants, ChiffresSeuls)
{
    EXPECT_EQ(ChiffresSeuls(QString()), QString());
    EXPECT_EQ(ChiffresSeuls(u"1 234,56 €"_s), u"123456"_s);
    EXPECT_EQ(ChiffresSeuls(u"٣x9"_s), u"9"_s); // only ASCII digits count
}
