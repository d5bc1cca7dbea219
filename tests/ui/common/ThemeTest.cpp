/*
 * Tests Theme's colours, its dark-mode reading and its font choice. Each test swaps in a
 * replacement source, either the dark-mode function or the list of installed families, and passes
 * nullptr at its end. The font tests also call OublierPolices before and after, so a remembered
 * choice does not leak into the next test. Colours are compared after masking out alpha, so only
 * the RGB part matters.
 */
#include "ui/common/apparence/Theme.h"

#include "support/EnvironnementFenetres.h"

#include <QFontInfo>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// One row per colour function: its name for failure messages and the RGB it must give in light and
// in dark mode.
struct CasCouleur
{
    const char *nom;
    QColor (*fonction)();
    QRgb clair;
    QRgb sombre;
};

// Expected values are 24-bit RGB because the test masks the alpha byte before comparing.
const CasCouleur kCouleurs[] = {
    {"accent", Theme::CouleurAccent, 0x0067D6, 0x3B95F0},
    {"bordure", Theme::CouleurBordure, 0xDDDDDD, 0x333333},
    {"erreur", Theme::CouleurErreur, 0xB3261E, 0xF2837C},
    {"succes", Theme::CouleurSucces, 0x137333, 0x4CAF6D},
    {"avertissement", Theme::CouleurAvertissement, 0xB25000, 0xE8912D},
    {"surface", Theme::CouleurSurface, 0xFFFFFF, 0x252526},
    {"fond", Theme::CouleurFond, 0xF7F7F7, 0x1E1E1E},
    {"texte", Theme::CouleurTexte, 0x1A1A1A, 0xF0F0F0},
    {"texte secondaire", Theme::CouleurTexteSecondaire, 0x5A5A5A, 0xB4B4B4},
};

TEST(Theme, EachColourFollowsTheModeAtEveryCall)
{
    bool sombre = false;
    // The lambda reads sombre by reference, so flipping the variable between calls switches the
    // mode without replacing it again; a colour computed once and cached would fail the second
    // check.
    Theme::RemplacerModeSombre([&sombre] { return sombre; });
    for (const auto &cas : kCouleurs) {
        sombre = false;
        EXPECT_EQ(cas.fonction().rgb() & 0xFFFFFF, cas.clair) << cas.nom;
        sombre = true;
        EXPECT_EQ(cas.fonction().rgb() & 0xFFFFFF, cas.sombre) << cas.nom;
    }
    Theme::RemplacerModeSombre(nullptr);
}

TEST(Theme, DarkModeIsReadFromTheApplicationPalette)
{
    TestSupport::EnvironnementFenetres::ModeSombre(true);
    EXPECT_TRUE(Theme::ModeSombre());
    TestSupport::EnvironnementFenetres::ModeSombre(false);
    EXPECT_FALSE(Theme::ModeSombre());
}

TEST(Theme, FontChoiceFollowsTheCandidatesAndIsRemembered)
{
    struct Cas
    {
        QStringList familles;
        QString interface;
        QString chasseFixe;
    };
    // The first listed family that is installed wins. Names match without regard to case, and the
    // expected result is the canonical spelling ("tahoma" gives "Tahoma"). With no families, both
    // choices fall back to "System".
    const Cas cas[] = {
        {{u"Segoe UI"_s, u"Tahoma"_s, u"Consolas"_s}, u"Segoe UI"_s, u"Consolas"_s},
        {{u"tahoma"_s, u"COURIER NEW"_s}, u"Tahoma"_s, u"Courier New"_s},
        {{}, u"System"_s, u"System"_s},
    };
    for (const auto &c : cas) {
        QStringList familles = c.familles;
        int lectures = 0;
        Theme::RemplacerPolicesInstallees([&] {
            ++lectures;
            return familles;
        });
        // Clears any earlier choice so this case's family list is the one read.
        Theme::OublierPolices();
        EXPECT_EQ(Theme::PoliceInterface(), c.interface);
        EXPECT_EQ(Theme::PoliceChasseFixe(), c.chasseFixe);
        // After the first choice the family list changes, yet both answers and the read count must
        // stay the same, which shows the choice is remembered until OublierPolices.
        const int apresChoix = lectures;
        familles = {u"Segoe UI"_s, u"Consolas"_s};
        EXPECT_EQ(Theme::PoliceInterface(), c.interface);
        EXPECT_EQ(Theme::PoliceChasseFixe(), c.chasseFixe);
        EXPECT_EQ(lectures, apresChoix);
    }
    Theme::RemplacerPolicesInstallees(nullptr);
    Theme::OublierPolices();
}

TEST(Theme, PoliceInstalleeComparesFamilyNamesWithoutCase)
{
    struct Cas
    {
        QStringList familles;
        QString nom;
        bool installee;
    };
    // Cases: an empty list; a name not in the list; a match differing only in case; and "Consola",
    // a prefix of an installed name, which must not count.
    const Cas cas[] = {
        {{}, u"Consolas"_s, false},
        {{u"DejaVu Sans"_s, u"Liberation Mono"_s}, u"Consolas"_s, false},
        {{u"DejaVu Sans"_s, u"Consolas"_s}, u"consolas"_s, true},
        {{u"Consolas"_s}, u"Consola"_s, false},
    };
    for (const auto &c : cas) {
        Theme::RemplacerPolicesInstallees([&c] { return c.familles; });
        EXPECT_EQ(Theme::PoliceInstallee(c.nom), c.installee) << c.nom.toStdString();
    }
    Theme::RemplacerPolicesInstallees(nullptr);
}

TEST(Theme, SystemFixedWidthFontIsFixedPitch)
{
    // With no installed families reported, the fixed-width font must still come out fixed-pitch.
    Theme::RemplacerPolicesInstallees([] { return QStringList(); });
    Theme::OublierPolices();
    EXPECT_TRUE(QFontInfo(Theme::FonteChasseFixe(12)).fixedPitch());
    // The installed family by its name, whatever fontconfig answers for "monospace" on this machine.
    EXPECT_EQ(QFontInfo(Theme::FonteChasseFixe(12)).family(), u"Liberation Mono"_s);
    // FonteInterface takes a size in points and a bold flag, and both must be carried into the
    // font.
    EXPECT_EQ(Theme::FonteInterface(14, true).pointSizeF(), 14);
    EXPECT_TRUE(Theme::FonteInterface(14, true).bold());
    Theme::RemplacerPolicesInstallees(nullptr);
    Theme::OublierPolices();
}

} // namespace
