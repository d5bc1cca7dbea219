#pragma once

#include <QColor>
#include <QtGlobal>

class SurfaceDessin;

// Ten small line pictograms drawn in one colour at any size. Each is designed on a grid of 24 x 24 units, scaled
// to the requested size with integer arithmetic and drawn with a pen whose width grows with the size. No state.
namespace Pictogrammes {

enum Type : qint64 {
    Accueil = 0,       // house with roof and door
    Dossier = 1,       // folder with a tab
    Journal = 2,       // book with a margin and three text lines
    Regles = 3,        // bulleted list of three lines
    Parametres = 4,    // circle with four ticks around it
    Fichier = 5,       // document with a folded corner
    Tableau = 6,       // table of two columns and three rows
    Imprimante = 7,    // printer with paper in and out
    PressePapiers = 8, // clipboard with its clip
    Aide = 9,          // question mark in a circle
};

// Draws pictogram `type` in the square of side `taille` whose top-left corner is (x, y), in `couleur`. Does
// nothing at all for a null surface or a size below 1. Otherwise leaves the surface with `couleur` as drawing
// colour and a pen width of 1, also for a type outside 0 to 9, which draws nothing.
void DessinerPictogramme(
    SurfaceDessin *g, qint64 type, qint64 x, qint64 y, qint64 taille, const QColor &couleur);

// The pixel of grid value v (0 to 24) for a pictogram of side `taille` starting at `origine`:
// origine + (v x taille) div 24.
qint64 EchelleGrille(qint64 origine, qint64 v, qint64 taille);

// The line between two grid points of the pictogram at (x, y) of side `taille`, with the surface's colour and pen.
void TracerSegment(
    SurfaceDessin *g, qint64 x, qint64 y, qint64 taille, qint64 x1, qint64 y1, qint64 x2, qint64 y2);

} // namespace Pictogrammes
