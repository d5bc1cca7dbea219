#include "import/DecodageTexte.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace DecodageTexte;

TEST(DecodageTexte, EncodingChoice)
{
    // Byte-order mark dropped, the rest taken as UTF-8.
    EXPECT_EQ(Decoder(QByteArray("\xEF\xBB\xBF"
                                 "caf\xC3\xA9")),
        u"café"_s);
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

TEST(DecodageTexte, DecodingWithLineEndsAgreesWithTheTwoSteps)
{
    // The fast path for files without CR must give exactly the text of decoding then normalising.
    const QByteArray cas[] = {
        "a\nb\n", "\n", "\n\n\nx", "sans fin de ligne", "",
        "caf\xC3\xA9\n\xC3\xBC\n", // UTF-8
        "\xEF\xBB\xBF"
        "ent\xC3\xAAte\nligne", // UTF-8 with its mark
        "caf\xE9\n\x80\n",      // Windows-1252
        "a\r\nb\nc\rd",         // mixed, through the general path
    };
    for (const QByteArray &octets : cas)
        EXPECT_EQ(DecoderEnLignesCrLf(octets), NormaliserFinsDeLigne(Decoder(octets)))
            << octets.toStdString();
    EXPECT_EQ(DecoderEnLignesCrLf("caf\xE9\nx"), u"café\r\nx"_s);
}
