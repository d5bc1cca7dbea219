/*
 * Tests the password helpers: validation of a new password, salted hashing to hex, salt
 * generation, verification and comparison. HacherMotDePasse takes a hex salt and returns an empty
 * string when the password is empty or the salt is not valid hex. VerifierMotDePasse checks a
 * password against a stored hash and salt, with no trimming on any side.
 */
#include "security/MotDePasse.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace MotDePasse;

TEST(MotDePasse, ReglesDansLeurOrdre)
{
    // Checks run in this order: empty, then length in characters, then all spaces. Five spaces hit
    // the length rule first, eight spaces the spaces rule. Surrounding spaces are kept, so '
    // secret ' counts eight characters and is valid.
    const QString longueur = u"Le mot de passe doit compter au moins 8 caractères."_s;
    const struct
    {
        QString MotDePasse;
        QString Attendu;
    } cas[] = {
        {QString(), u"Le mot de passe est obligatoire."_s},
        {u"abcdefg"_s, longueur},
        {u"        "_s, u"Le mot de passe ne peut pas être fait d'espaces."_s},
        {u"     "_s, longueur},
        {u"éèêëàâîï"_s, QString()},
        {u"éèêëàâî"_s, longueur},
        // Seven characters outside the basic plane are fourteen UTF-16 units, still seven characters.
        {u"😀😀😀😀😀😀😀"_s, longueur},
        {u" secret "_s, QString()},
        {u"abcdefgh"_s, QString()},
    };
    for (const auto &c : cas)
        EXPECT_EQ(ValiderNouveauMotDePasse(c.MotDePasse), c.Attendu) << c.MotDePasse.toStdString();
}

TEST(MotDePasse, VecteursConnus)
{
    // Fixed inputs are pinned to fixed outputs, so any change to the derivation shows here.
    EXPECT_EQ(HacherMotDePasse(u"Secret-2024"_s, u"009e604a6e419cd6a010ed980eea3d8a"_s),
        u"b1a69320065fc4630fe30f12a3c72342428f3c1ca9f550afde8f1411776dae05"_s);
    EXPECT_EQ(HacherMotDePasse(u" éèêëàâîï"_s, u"00112233445566778899aabbccddeeff"_s),
        u"c1e8385df45a21113986d0e30fd042d50d8d3a7d2c0f346958265c44a0833c1b"_s);
    // A salt written in upper case is the same salt.
    EXPECT_EQ(HacherMotDePasse(u"Secret-2024"_s, u"00CF3BA3E3CC6CC2887CA4115725F521"_s),
        u"b1a69320065fc4630fe30f12a3c72342428f3c1ca9f550afde8f1411776dae05"_s);
}

TEST(MotDePasse, SelsAleatoires)
{
    const QString a = GenererSel();
    const QString b = GenererSel();
    // Each salt is 32 lowercase hex characters; two draws differ and give different hashes for the
    // same password.
    EXPECT_EQ(a.size(), 32);
    EXPECT_EQ(b.size(), 32);
    EXPECT_NE(a, b);
    const QString deux = a + b;
    for (const QChar c : deux)
        EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')) << deux.toStdString();
    EXPECT_NE(HacherMotDePasse(u"même mot"_s, a), HacherMotDePasse(u"même mot"_s, b));
}

TEST(MotDePasse, HachageRefuseCeQuiNeSeDeriveraitPas)
{
    // Refused salts: empty, blank, a non-hex digit, an odd number of digits, and a leading space,
    // which is not trimmed.
    for (const QString &sel : {QString(), u"   "_s, u"0g"_s, u"abc"_s, u" 00112233"_s})
        EXPECT_TRUE(HacherMotDePasse(u"Secret-2024"_s, sel).isEmpty()) << sel.toStdString();
    EXPECT_TRUE(HacherMotDePasse(QString(), u"00112233445566778899aabbccddeeff"_s).isEmpty());
}

TEST(MotDePasse, Verification)
{
    const QString sel = u"009e604a6e419cd6a010ed980eea3d8a"_s;
    const QString hash = u"b1a69320065fc4630fe30f12a3c72342428f3c1ca9f550afde8f1411776dae05"_s;
    // The comparison ignores the letter case of the hash but not of the password. Nothing is
    // trimmed: an extra space on the password, the hash or the salt makes it fail.
    EXPECT_TRUE(VerifierMotDePasse(u"Secret-2024"_s, hash, sel));
    EXPECT_TRUE(VerifierMotDePasse(u"Secret-2024"_s, hash.toUpper(), sel));
    EXPECT_FALSE(VerifierMotDePasse(u"secret-2024"_s, hash, sel));
    EXPECT_FALSE(VerifierMotDePasse(u"Secret-2024 "_s, hash, sel));
    EXPECT_FALSE(VerifierMotDePasse(u"Secret-2024"_s, u" "_s + hash, sel));
    EXPECT_FALSE(VerifierMotDePasse(u"Secret-2024"_s, hash + u" "_s, sel));
    EXPECT_FALSE(VerifierMotDePasse(u"Secret-2024"_s, u"  "_s, sel));
    EXPECT_FALSE(VerifierMotDePasse(u"Secret-2024"_s, hash, u" "_s));
    EXPECT_FALSE(VerifierMotDePasse(QString(), hash, sel));

    const QString espace = HacherMotDePasse(u" éèêëàâîï"_s, u"00112233445566778899aabbccddeeff"_s);
    EXPECT_TRUE(VerifierMotDePasse(u" éèêëàâîï"_s, espace, u"00112233445566778899aabbccddeeff"_s));
    EXPECT_FALSE(VerifierMotDePasse(u"éèêëàâîï"_s, espace, u"00112233445566778899aabbccddeeff"_s));
}

TEST(MotDePasse, ComparaisonTempsConstant)
{
    // Two strings are equal when they have the same length and the same letters, ignoring case;
    // two empty strings are equal.
    EXPECT_TRUE(ComparerTempsConstant(QString(), QString()));
    EXPECT_TRUE(ComparerTempsConstant(u"abcDEF"_s, u"ABCdef"_s));
    EXPECT_FALSE(ComparerTempsConstant(u"abc"_s, u"abcd"_s));
    EXPECT_FALSE(ComparerTempsConstant(u"abcd"_s, u"abce"_s));
    EXPECT_FALSE(ComparerTempsConstant(u"xbcd"_s, u"abcd"_s));
}
