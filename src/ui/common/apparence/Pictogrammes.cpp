/*
 * Draws the ten pictograms. Each type indexes kDessins, a table of segments on a 24-unit grid with
 * an optional circle. DessinerPictogramme sets the colour and the pen width on the surface, then
 * Tracer draws the circle before or after the segments. Every grid point passes through
 * EchelleGrille to become a pixel. The pen width is set back to 1 at the end, so later drawing on
 * the same surface starts from a 1-pixel pen.
 */
#include "ui/common/apparence/Pictogrammes.h"

#include "ui/common/apparence/SurfaceDessin.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <span>

namespace Pictogrammes {

namespace {

// One segment of a pictogram between two grid points (u, v).
struct Segment
{
    // 64-bit coordinates, so the product v × taille in EchelleGrille is worked out in qint64
    // whatever the size.
    qint64 u1, v1, u2, v2;
};

constexpr Segment kAccueil[] = {
    {2, 12, 12, 3},
    {12, 3, 22, 12},
    {5, 10, 5, 21},
    {19, 10, 19, 21},
    {5, 21, 19, 21},
    {10, 21, 10, 15},
    {10, 15, 14, 15},
    {14, 15, 14, 21},
};

constexpr Segment kDossier[] = {
    {3, 7, 9, 7},
    {9, 7, 11, 10},
    {11, 10, 21, 10},
    {21, 10, 21, 20},
    {21, 20, 3, 20},
    {3, 20, 3, 7},
};

constexpr Segment kJournal[] = {
    {4, 4, 20, 4},
    {20, 4, 20, 20},
    {20, 20, 4, 20},
    {4, 20, 4, 4},
    {8, 4, 8, 20},
    {11, 9, 17, 9},
    {11, 12, 17, 12},
    {11, 15, 15, 15},
};

constexpr Segment kRegles[] = {
    {4, 7, 6, 7},
    {9, 7, 20, 7},
    {4, 12, 6, 12},
    {9, 12, 20, 12},
    {4, 17, 6, 17},
    {9, 17, 17, 17},
};

constexpr Segment kParametres[] = {
    {12, 3, 12, 7},
    {12, 17, 12, 21},
    {3, 12, 7, 12},
    {17, 12, 21, 12},
};

constexpr Segment kFichier[] = {
    {6, 3, 14, 3},
    {14, 3, 19, 8},
    {19, 8, 19, 21},
    {19, 21, 6, 21},
    {6, 21, 6, 3},
    {14, 3, 14, 8},
    {14, 8, 19, 8},
};

constexpr Segment kTableau[] = {
    {4, 5, 20, 5},
    {20, 5, 20, 19},
    {20, 19, 4, 19},
    {4, 19, 4, 5},
    {4, 10, 20, 10},
    {4, 14, 20, 14},
    {12, 5, 12, 19},
};

constexpr Segment kImprimante[] = {
    {4, 9, 20, 9},
    {20, 9, 20, 17},
    {20, 17, 4, 17},
    {4, 17, 4, 9},
    {7, 9, 7, 4},
    {7, 4, 17, 4},
    {17, 4, 17, 9},
    {7, 17, 7, 21},
    {7, 21, 17, 21},
    {17, 21, 17, 17},
};

constexpr Segment kPressePapiers[] = {
    {5, 5, 19, 5},
    {19, 5, 19, 21},
    {19, 21, 5, 21},
    {5, 21, 5, 5},
    {9, 5, 9, 3},
    {9, 3, 15, 3},
    {15, 3, 15, 5},
    {9, 7, 15, 7},
};

constexpr Segment kAide[] = {
    {9, 9, 12, 8},
    {12, 8, 15, 10},
    {15, 10, 12, 13},
    {12, 13, 12, 15},
    {12, 18, 12, 19},
};

// Each segment is scaled on its own, so two segments that share a grid point also share its pixel.
void TracerSegments(SurfaceDessin *g, qint64 x, qint64 y, qint64 taille, std::span<const Segment> segments)
{
    for (const Segment &s : segments)
        TracerSegment(g, x, y, taille, s.u1, s.v1, s.u2, s.v2);
}

// The circle inscribed in the square whose corner is the grid point (coin, coin) and whose side is
// (taille x parts) div 24, at least `minimum`. The side comes from the size itself, not from two grid points.
struct Cercle
{
    qint64 coin, parts, minimum;
};

void TracerCercle(SurfaceDessin *g, qint64 x, qint64 y, qint64 taille, const Cercle &cercle)
{
    // The side comes from the size. For the settings' hub {7, 10, 2} at size 24: side max(240 div
    // 24, 2) = 10, corner x + 7, so the circle spans 7 to 17 around 12. At size 12: side 5, corner
    // x + 84 div 24 = x + 3.
    const qint64 cote = std::max((taille * cercle.parts) / 24, cercle.minimum);
    g->TracerEllipse(double(EchelleGrille(x, cercle.coin, taille)),
        double(EchelleGrille(y, cercle.coin, taille)), double(cote), double(cote));
}

// A pictogram: its segments and, for two of them, a circle drawn under the segments (the help's ring) or over
// them (the settings' hub).
struct Dessin
{
    std::span<const Segment> Segments;
    // At most one circle per pictogram.
    std::optional<Cercle> Rond = std::nullopt;
    // Decides whether the circle is drawn before the segments or after them.
    bool RondDessous = false;
};

// By type, from Accueil to Aide.
const Dessin kDessins[] = {
    {kAccueil},
    {kDossier},
    {kJournal},
    {kRegles},
    {kParametres, Cercle {7, 10, 2}},
    {kFichier},
    {kTableau},
    {kImprimante},
    {kPressePapiers},
    {kAide, Cercle {3, 18, 4}, true},
};

// The order matters: the help's ring is drawn first so the question mark lies on it, and the
// settings' hub is drawn last so it covers the inner ends of its ticks.
void Tracer(SurfaceDessin *g, qint64 x, qint64 y, qint64 taille, const Dessin &dessin)
{
    if (dessin.Rond && dessin.RondDessous)
        TracerCercle(g, x, y, taille, *dessin.Rond);
    TracerSegments(g, x, y, taille, dessin.Segments);
    if (dessin.Rond && !dessin.RondDessous)
        TracerCercle(g, x, y, taille, *dessin.Rond);
}

} // namespace

// Integer division truncates. At size 16, v = 12 gives 192 div 24 = 8, and v = 5 gives 80 div 24 =
// 3.
qint64 EchelleGrille(qint64 origine, qint64 v, qint64 taille)
{
    return origine + (v * taille) / 24;
}

void TracerSegment(
    SurfaceDessin *g, qint64 x, qint64 y, qint64 taille, qint64 x1, qint64 y1, qint64 x2, qint64 y2)
{
    g->TracerLigne(double(EchelleGrille(x, x1, taille)), double(EchelleGrille(y, y1, taille)),
        double(EchelleGrille(x, x2, taille)), double(EchelleGrille(y, y2, taille)));
}

void DessinerPictogramme(
    SurfaceDessin *g, qint64 type, qint64 x, qint64 y, qint64 taille, const QColor &couleur)
{
    // Returns before touching the surface, so neither its colour nor its pen changes.
    if (!g || taille < 1)
        return;
    g->DefinirCouleur(couleur);
    // 1.5 pixels at size 24, growing with the size: 3.0 at 48. At 12 it would be 0.75, so it is
    // raised to 1.0.
    g->DefinirEpaisseur(std::max(1.5 * double(taille) / 24.0, 1.0));
    // A type outside the table draws nothing, but the colour has already been set and the width is
    // still reset below.
    if (type >= 0 && type < qint64(std::size(kDessins)))
        Tracer(g, x, y, taille, kDessins[type]);
    // The colour stays `couleur`; only the width is set back.
    g->DefinirEpaisseur(1);
}

} // namespace Pictogrammes
