#include "import/DecodageTexte.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace DecodageTexte;

TEST(DecodageTexte, EncodingChoice)
{
    // Byte-order mark dropped, the rest taken as UTF-8.
    EXPECT_EQ(Decoder(QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9")), u"café"_s);
    // Valid UTF-8 without a mark.
    EXPECT_EQ(Decoder(QByteArray("caf\xC3\xA9")), u"café"_s);
    // Not UTF-8: every byte is one Windows-1252 character.
    EXPECT_EQ(Decoder(QByteArray("caf\xE9 \x80 \x9C \x81")), u"café € œ \u0081"_s);
    EXPECT_EQ(Decoder(QByteArray()), QString());
    // A mark alone gives the empty text; two bytes of a mark are not a mark.
    EXPECT_EQ(Decoder(QByteArray("\xEF\xBB\xBF")), QString());
    EXPECT_EQ(Decoder(QByteArray("\xEF\xBB")), u"ï»"_s);
}

TEST(DecodageTexte, LineEndsBecomeCrLf)
{
    const std::pair<QString, QString> cas[] = {
        {u"a\rb\nc\r\n"_s, u"a\r\nb\r\nc\r\n"_s},
        {u"a\r\n\r\nb"_s, u"a\r\n\r\nb"_s},
        {u"\n\r"_s, u"\r\n\r\n"_s},
        {u"\r\r\n\n"_s, u"\r\n\r\n\r\n"_s},
        {u"sans fin"_s, u"sans fin"_s},
        {QString(), QString()},
    };
    for (const auto &[entree, attendu] : cas)
        EXPECT_EQ(NormaliserFinsDeLigne(entree), attendu);
    EXPECT_EQ(DecoderEnLignesCrLf(QByteArray("a\rb\nc\r\n")), u"a\r\nb\r\nc\r\n"_s);
}
