#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QtGlobal>

class QPainter;

// A drawing canvas as the pictograms and the canvases of the windows use it: a size, one drawing colour, one pen
// width, lines, rectangle outlines, filled rectangles, ellipse outlines and scaled pictures. Drawing code talks to
// this interface only, so that its tests record the figures as numbers; SurfacePeintre draws on a QPainter.
class SurfaceDessin
{
public:
    virtual ~SurfaceDessin();

    virtual qint64 Largeur() const = 0;
    virtual qint64 Hauteur() const = 0;
    // The colour of every later figure.
    virtual void DefinirCouleur(const QColor &couleur) = 0;
    // The pen width of every later outline, in pixels.
    virtual void DefinirEpaisseur(double pixels) = 0;
    virtual void TracerLigne(double x1, double y1, double x2, double y2) = 0;
    // The outline of the rectangle, drawn inside it.
    virtual void TracerRectangle(double x, double y, double largeur, double hauteur) = 0;
    virtual void RemplirRectangle(double x, double y, double largeur, double hauteur) = 0;
    // The outline of the ellipse inscribed in the rectangle.
    virtual void TracerEllipse(double x, double y, double largeur, double hauteur) = 0;
    // The source part of the picture drawn into the destination rectangle, scaled.
    virtual void DessinerImage(const QImage &image, const QRectF &source, const QRectF &destination) = 0;
};

// The drawing surface of a QPainter (antialiased lines with round ends) whose canvas has the given size. The
// painter must outlive the surface; the surface changes its pen and brush.
class SurfacePeintre : public SurfaceDessin
{
public:
    SurfacePeintre(QPainter &peintre, qint64 largeur, qint64 hauteur);

    qint64 Largeur() const override { return mLargeur; }
    qint64 Hauteur() const override { return mHauteur; }
    void DefinirCouleur(const QColor &couleur) override;
    void DefinirEpaisseur(double pixels) override;
    void TracerLigne(double x1, double y1, double x2, double y2) override;
    void TracerRectangle(double x, double y, double largeur, double hauteur) override;
    void RemplirRectangle(double x, double y, double largeur, double hauteur) override;
    void TracerEllipse(double x, double y, double largeur, double hauteur) override;
    void DessinerImage(const QImage &image, const QRectF &source, const QRectF &destination) override;

private:
    void AppliquerCrayon();

    QPainter &mPeintre;
    qint64 mLargeur;
    qint64 mHauteur;
    QColor mCouleur = Qt::black;
    double mEpaisseur = 1;
};
