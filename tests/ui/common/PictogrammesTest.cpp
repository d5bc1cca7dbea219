/*
 * Checks the pictogram drawer against a recording surface that logs each drawing call as an
 * operation with a kind, values and colour; DuGenre picks out one kind. The recorded calls show
 * grid scaling, pen widths, the minimum circle sizes, offsets and the guards on null surfaces,
 * empty sizes and unknown types. One test also draws through SurfacePeintre onto a real image and
 * reads its pixels. The last test saves both palettes' renderings for a look by eye.
 */
#include "ui/common/apparence/Pictogrammes.h"

#include "SurfaceFactice.h"
#include "support/DossierTemporaire.h"
#include "ui/common/apparence/SurfaceDessin.h"
#include "ui/common/apparence/Theme.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using TestSupport::SurfaceFactice;

namespace {

using Valeurs = std::vector<double>;

// A colour with three different channels, so a recorded colour can only be this one.
const QColor kCouleur(0x12, 0x34, 0x56);

// Draws one pictogram at the given corner into a new recording surface and returns it, so each
// test reads back the full list of calls.
SurfaceFactice Dessiner(qint64 type, qint64 taille, qint64 x = 0, qint64 y = 0)
{
    SurfaceFactice surface;
    Pictogrammes::DessinerPictogramme(&surface, type, x, y, taille, kCouleur);
    return surface;
}

TEST(Pictogrammes, GridScalingAtTheSizesOfTheWindows)
{
    // Size 48: one grid unit is two pixels, pen width 3.
    auto dossier = Dessiner(Pictogrammes::Dossier, 48);
    // Operation 1 is the pen width in every case here: 48, 32 and 24 give 3, 2 and 1.5, which is
    // the size divided by 16.
    EXPECT_EQ(dossier.Operations.value(1).Valeurs, Valeurs {3});
    EXPECT_EQ(dossier.DuGenre(u"ligne"_s).value(0).Valeurs, (Valeurs {6, 14, 18, 14}));
    auto accueil = Dessiner(Pictogrammes::Accueil, 48);
    EXPECT_EQ(accueil.DuGenre(u"ligne"_s).value(0).Valeurs, (Valeurs {4, 24, 24, 6}));
    EXPECT_EQ(accueil.DuGenre(u"ligne"_s).value(1).Valeurs, (Valeurs {24, 6, 44, 24}));

    // Size 32: grid values 3, 7, 12, 17, 21 land on 4, 9, 16, 22, 28; pen width 2.
    auto parametres = Dessiner(Pictogrammes::Parametres, 32);
    // The expected points match dropping the fraction when scaling by 32/24: grid 17 gives 22.67
    // and lands on 22.
    EXPECT_EQ(parametres.Operations.value(1).Valeurs, Valeurs {2});
    const auto lignes = parametres.DuGenre(u"ligne"_s);
    ASSERT_EQ(lignes.size(), 4);
    EXPECT_EQ(lignes[0].Valeurs, (Valeurs {16, 4, 16, 9}));
    EXPECT_EQ(lignes[1].Valeurs, (Valeurs {16, 22, 16, 28}));
    EXPECT_EQ(lignes[2].Valeurs, (Valeurs {4, 16, 9, 16}));
    EXPECT_EQ(lignes[3].Valeurs, (Valeurs {22, 16, 28, 16}));
    EXPECT_EQ(parametres.DuGenre(u"ellipse"_s).value(0).Valeurs, (Valeurs {9, 9, 13, 13}));

    // Size 24: one pixel per grid unit, pen width 1.5.
    auto journal = Dessiner(Pictogrammes::Journal, 24);
    EXPECT_EQ(journal.Operations.value(1).Valeurs, Valeurs {1.5});
    EXPECT_EQ(journal.DuGenre(u"ligne"_s).value(7).Valeurs, (Valeurs {11, 15, 15, 15}));
}

TEST(Pictogrammes, CirclesTakeTheirSideFromTheSizeWithAMinimum)
{
    struct Cas
    {
        qint64 taille;
        Valeurs parametres; // corner x, y, side, side
        Valeurs aide;
        double epaisseur;
    };
    // Where size/16 falls below 1 (12/16 = 0.75, 4/16 = 0.25), the expected pen width is 1. The
    // size-4 circles keep a side of 2 and 4 pixels.
    const Cas cas[] = {
        {12, {3, 3, 5, 5}, {1, 1, 9, 9}, 1},
        {4, {1, 1, 2, 2}, {0, 0, 4, 4}, 1},
        {48, {14, 14, 20, 20}, {6, 6, 36, 36}, 3},
    };
    for (const auto &c : cas) {
        auto parametres = Dessiner(Pictogrammes::Parametres, c.taille);
        EXPECT_EQ(parametres.DuGenre(u"ellipse"_s).value(0).Valeurs, c.parametres) << c.taille;
        EXPECT_EQ(parametres.Operations.value(1).Valeurs, Valeurs {c.epaisseur}) << c.taille;
        // The help pictogram draws its circle first, then the five segments of the question mark.
        auto aide = Dessiner(Pictogrammes::Aide, c.taille);
        // Operations 0 and 1 are the colour and the pen width, so the help circle is the third
        // call.
        EXPECT_EQ(aide.Operations.value(2).Genre, u"ellipse"_s) << c.taille;
        EXPECT_EQ(aide.Operations.value(2).Valeurs, c.aide) << c.taille;
        EXPECT_EQ(aide.DuGenre(u"ligne"_s).size(), 5) << c.taille;
    }
}

TEST(Pictogrammes, EveryTypeDrawsItsFiguresInsideItsSquareAndLeavesPenOne)
{
    struct Cas
    {
        qint64 type;
        qsizetype segments;
        qsizetype cercles;
    };
    // Segment and circle counts for types 0 to 9, at size 48.
    const Cas cas[] = {{0, 8, 0}, {1, 6, 0}, {2, 8, 0}, {3, 6, 0}, {4, 4, 1}, {5, 7, 0}, {6, 7, 0},
        {7, 10, 0}, {8, 8, 0}, {9, 5, 1}};
    for (const auto &c : cas) {
        SurfaceFactice surface;
        // A width of 5 set beforehand, then the log cleared, so the closing width of 1 can only
        // come from the pictogram itself.
        surface.DefinirEpaisseur(5);
        surface.Operations.clear();
        Pictogrammes::DessinerPictogramme(&surface, c.type, 0, 0, 48, kCouleur);
        EXPECT_EQ(surface.DuGenre(u"ligne"_s).size(), c.segments) << c.type;
        EXPECT_EQ(surface.DuGenre(u"ellipse"_s).size(), c.cercles) << c.type;
        for (const auto &ligne : surface.DuGenre(u"ligne"_s)) {
            for (double v : ligne.Valeurs) {
                // At size 48 one grid unit is two pixels, so every line end must be an even pixel
                // within the square.
                EXPECT_TRUE(v >= 0 && v <= 48 && int(v) % 2 == 0) << c.type << " " << v;
            }
        }
        EXPECT_EQ(surface.Operations.first().Couleur, kCouleur) << c.type;
        EXPECT_EQ(surface.Operations.last().Genre, u"epaisseur"_s) << c.type;
        EXPECT_EQ(surface.Operations.last().Valeurs, Valeurs {1}) << c.type;
    }
}

TEST(Pictogrammes, OffsetShiftsTheWholeDrawing)
{
    for (qint64 type = 0; type <= 9; ++type) {
        const auto origine = Dessiner(type, 48);
        const auto decale = Dessiner(type, 48, 100, 50);
        ASSERT_EQ(origine.Operations.size(), decale.Operations.size()) << type;
        for (qsizetype i = 0; i < origine.Operations.size(); ++i) {
            auto attendue = origine.Operations[i];
            if (attendue.Genre == u"ligne"_s) {
                // Lines shift both end points by the offset.
                attendue.Valeurs = {attendue.Valeurs[0] + 100, attendue.Valeurs[1] + 50,
                    attendue.Valeurs[2] + 100, attendue.Valeurs[3] + 50};
            } else if (attendue.Genre == u"ellipse"_s) {
                // Ellipses shift only their corner; the two sides stay.
                attendue.Valeurs[0] += 100;
                attendue.Valeurs[1] += 50;
            }
            EXPECT_EQ(decale.Operations[i], attendue) << type << " #" << i;
        }
    }
}

TEST(Pictogrammes, NothingHappensWithoutSurfaceOrSizeAndUnknownTypesDrawNothing)
{
    // A null surface must return without touching anything.
    Pictogrammes::DessinerPictogramme(nullptr, 0, 0, 0, 48, kCouleur);
    for (qint64 taille : {0, -1, -48})
        EXPECT_TRUE(Dessiner(Pictogrammes::Accueil, taille).Operations.isEmpty()) << taille;

    for (qint64 type : {10, -1}) {
        const auto surface = Dessiner(type, 48);
        // An unknown type still records three operations: its colour, a width, and the closing
        // width of 1.
        ASSERT_EQ(surface.Operations.size(), 3) << type;
        EXPECT_EQ(surface.Operations[0].Couleur, kCouleur);
        EXPECT_EQ(surface.Operations[2].Valeurs, Valeurs {1});
    }
}

TEST(Pictogrammes, PainterSurfaceDrawsTheLinesWhereTheGridSays)
{
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter peintre(&image);
        // Paints through the real surface, so these checks read drawn pixels rather than recorded
        // values.
        SurfacePeintre surface(peintre, 48, 48);
        Pictogrammes::DessinerPictogramme(&surface, Pictogrammes::Dossier, 0, 0, 48, Qt::black);
        // An outline along the canvas's edges stays inside the canvas.
        surface.DefinirCouleur(Qt::red);
        // A red outline on the full 48×48 square; its pixels at x = 0 and x = 47 must land inside
        // the image.
        surface.TracerRectangle(0, 0, 48, 48);
    }
    // The folder's bottom runs along y = 40 from x = 6 to x = 42; its inside stays white.
    EXPECT_EQ(image.pixelColor(24, 40), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(24, 30), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(47, 30), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(0, 30), QColor(Qt::red));
}

} // namespace

namespace {

// The ten pictograms at the main window's sizes, for a look by eye.
TEST(Pictogrammes, Capture)
{
    // Draws every pictogram once with the light answer and once with the dark one.
    for (bool sombre : {false, true}) {
        Theme::RemplacerModeSombre([sombre] { return sombre; });
        // Ten 56-pixel columns plus an 8-pixel margin give 568 pixels across. The 48 row starts at
        // y = 8 and the 32 row at y = 64, ending at 96, plus 8 of margin gives 104.
        QImage image(10 * 56 + 8, 56 + 40 + 8, QImage::Format_ARGB32);
        image.fill(Theme::CouleurFond());
        {
            QPainter peintre(&image);
            SurfacePeintre surface(peintre, image.width(), image.height());
            for (qint64 type = 0; type <= 9; ++type) {
                Pictogrammes::DessinerPictogramme(
                    &surface, type, 8 + type * 56, 8, 48, Theme::CouleurAccent());
                Pictogrammes::DessinerPictogramme(
                    &surface, type, 8 + type * 56, 64, 32, Theme::CouleurAccent());
            }
        }
        EXPECT_TRUE(
            image.save(QDir(TestSupport::DossierCaptures())
                           .filePath(sombre ? u"pictogrammes-sombre.png"_s : u"pictogrammes-clair.png"_s)));
    }
    // Once both captures are saved, the dark-mode override is handed nullptr.
    Theme::RemplacerModeSombre(nullptr);
}

} // namespace
