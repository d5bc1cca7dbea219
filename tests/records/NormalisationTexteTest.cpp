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
