/*
 * Tests the text normalisation helpers. NormaliserTexte and NormaliserSelonOption(true) must
 * agree, both trimming, lower-casing and folding accents, ligatures and ß; with false, only
 * trimming and lower-casing remain. TexteAffichable replaces control, line-break and direction
 * characters with spaces and keeps all other text.
 */
#include "records/NormalisationTexte.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace NormalisationTexte;

TEST(NormalisationTexte, FoldingTable)
{
    struct Cas
    {
        QString entree;
        QString plie;       // NormaliserTexte
        QString sansPliage; // NormaliserSelonOption(false)
    };
    // Folding covers precomposed Latin letters and œ, æ, ß, ø, but leaves ð, þ, ÷, ł and ź alone.
    // A combining accent after a plain e stays. Inner spaces are kept and only the ends are
    // trimmed, with a blank input giving an empty string.
    const Cas cas[] = {
        {QString(), QString(), QString()},
        {u"    "_s, QString(), QString()},
        {u"Crème Brûlée"_s, u"creme brulee"_s, u"crème brûlée"_s},
        {u"Œuvre"_s, u"oeuvre"_s, u"œuvre"_s},
        {u"Straße"_s, u"strasse"_s, u"straße"_s},
        {u"Ça"_s, u"ca"_s, u"ça"_s},
        {u"Ærø"_s, u"aero"_s, u"ærø"_s},
        {u"ÀÉÎÕÜ"_s, u"aeiou"_s, u"àéîõü"_s},
        {u"Ÿ"_s, u"y"_s, u"ÿ"_s},
        {u"Ñ"_s, u"n"_s, u"ñ"_s},
        {u"Ð þ ÷"_s, u"ð þ ÷"_s, u"ð þ ÷"_s},
        {u"àáâãäå æ ç èéêë ìíîï ñ òóôõöø ùúûü ýÿ ß œ"_s, u"aaaaaa ae c eeee iiii n oooooo uuuu yy ss oe"_s,
            u"àáâãäå æ ç èéêë ìíîï ñ òóôõöø ùúûü ýÿ ß œ"_s},
        {u"\tA  B "_s, u"a  b"_s, u"a  b"_s},
        {u"PRLV SEPA 12/03"_s, u"prlv sepa 12/03"_s, u"prlv sepa 12/03"_s},
        {u"e\u0301t\u00E9"_s, u"e\u0301te"_s, u"e\u0301t\u00E9"_s},
        {u"Łódź"_s, u"łodź"_s, u"łódź"_s},
    };
    for (const Cas &c : cas) {
        EXPECT_EQ(NormaliserTexte(c.entree), c.plie) << c.entree.toStdString();
        EXPECT_EQ(NormaliserSelonOption(c.entree, true), c.plie) << c.entree.toStdString();
        EXPECT_EQ(NormaliserSelonOption(c.entree, false), c.sansPliage) << c.entree.toStdString();
    }
}

TEST(NormalisationTexte, TexteAffichable)
{
    const struct
    {
        QString entree;
        QString affiche;
    } cas[] = {
        {QString(), QString()},
        {u"SARL Dupont\tFils"_s, u"SARL Dupont\tFils"_s},
        // A name that would read "7fdp.exe" reads as it was typed.
        {u"\u202Eexe.pdf7"_s, u" exe.pdf7"_s},
        {u"a\nb\rc\u2028d\u2029e"_s, u"a b c d e"_s},
        {u"\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069\u200E\u200F\u061C"_s, QString(11, u' ')},
        {u"\x1B[0m\x7F\u0085\u009F"_s, u" [0m   "_s},
        // Letters of right-to-left scripts, joiners and characters outside the basic plane stay.
        {u"\u05E9\u05DC\u05D5\u05DD \u0627\u200D\U0001F600"_s,
            u"\u05E9\u05DC\u05D5\u05DD \u0627\u200D\U0001F600"_s},
    };
    // Each replaced character becomes one space, so the length is kept: the eleven direction marks
    // give eleven spaces.
    for (const auto &c : cas)
        EXPECT_EQ(TexteAffichable(c.entree), c.affiche) << c.entree.toStdString();

    // Nothing to change: the same text, not a copy.
    const QString nom = QString(u"SARL Dupont"_s).repeated(2);
    // repeated builds a fresh string, so sharing can only come from returning the input as it is
    // when nothing needs replacing.
    EXPECT_TRUE(TexteAffichable(nom).isSharedWith(nom));
}
