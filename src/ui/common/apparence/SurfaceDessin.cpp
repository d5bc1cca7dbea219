/*
 * SurfacePeintre keeps the colour and the pen width in fields and rebuilds the painter's pen from
 * them through AppliquerCrayon after every change. Each figure therefore uses the last colour and
 * width set. Rectangle outlines switch for a moment to square corners and then return to the round
 * pen.
 */
#include "ui/common/apparence/SurfaceDessin.h"

#include <QPainter>
#include <QPen>

// Out-of-line destructor of the interface.
SurfaceDessin::~SurfaceDessin() = default;

SurfacePeintre::SurfacePeintre(QPainter &peintre, qint64 largeur, qint64 hauteur)
    : mPeintre(peintre)
    , mLargeur(largeur)
    , mHauteur(hauteur)
{
    mPeintre.setRenderHint(QPainter::Antialiasing, true);
    mPeintre.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Sets the field defaults (black, 1 pixel) on the painter, so its earlier pen does not carry
    // over to the surface.
    AppliquerCrayon();
}

void SurfacePeintre::DefinirCouleur(const QColor &couleur)
{
    mCouleur = couleur;
    AppliquerCrayon();
}

void SurfacePeintre::DefinirEpaisseur(double pixels)
{
    mEpaisseur = pixels;
    AppliquerCrayon();
}

void SurfacePeintre::AppliquerCrayon()
{
    mPeintre.setPen(QPen(mCouleur, mEpaisseur, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // With no brush, rectangles and ellipses are drawn as outlines only.
    mPeintre.setBrush(Qt::NoBrush);
}

void SurfacePeintre::TracerLigne(double x1, double y1, double x2, double y2)
{
    mPeintre.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void SurfacePeintre::TracerRectangle(double x, double y, double largeur, double hauteur)
{
    // QPainter centres the pen on the rectangle's edges: move them half a pen inwards so that an outline on the
    // canvas's edges stays visible.
    const double demi = mEpaisseur / 2;
    mPeintre.setPen(QPen(mCouleur, mEpaisseur, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // With width 2 and rectangle (0, 0, 10, 10), the drawn rectangle is (1, 1, 8, 8), and the pen
    // covers 0 to 2 and 8 to 10, inside the canvas.
    mPeintre.drawRect(QRectF(x + demi, y + demi, largeur - mEpaisseur, hauteur - mEpaisseur));
    // Back to the round-ended pen of the other figures.
    AppliquerCrayon();
}

void SurfacePeintre::RemplirRectangle(double x, double y, double largeur, double hauteur)
{
    // fillRect uses the colour directly, whatever the pen and brush.
    mPeintre.fillRect(QRectF(x, y, largeur, hauteur), mCouleur);
}

void SurfacePeintre::TracerEllipse(double x, double y, double largeur, double hauteur)
{
    mPeintre.drawEllipse(QRectF(x, y, largeur, hauteur));
}

void SurfacePeintre::DessinerImage(const QImage &image, const QRectF &source, const QRectF &destination)
{
    // QPainter takes the destination first, then the source part of the image.
    mPeintre.drawImage(destination, image, source);
}
