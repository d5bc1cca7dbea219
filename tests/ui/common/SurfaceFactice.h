/*
 * A drawing surface for tests that draws nothing and instead appends one Operation record to the
 * public Operations list for each call, in call order. Tests then compare that sequence with
 * expected records using the defaulted equality. Each override fills only the fields its call has:
 * the colour for "couleur", the source rectangle for "image", and numbers for the rest. The image
 * pixels themselves are not kept. DuGenre filters the list by kind, keeping the order, and the
 * width and height are fixed when the surface is built.
 */
#pragma once

#include "ui/common/apparence/SurfaceDessin.h"

#include <QList>
#include <QString>
#include <vector>

namespace TestSupport {

// A drawing surface that draws nothing and records every call as numbers, in order.
class SurfaceFactice : public SurfaceDessin
{
public:
    struct Operation
    {
        QString Genre; // "couleur", "epaisseur", "ligne", "rectangle", "remplir", "ellipse", "image"
        // Lines give x1, y1, x2, y2; rectangles, fills, ellipses and images give x, y, width,
        // height (the destination for images); "epaisseur" gives one value; "couleur" leaves this
        // empty.
        std::vector<double> Valeurs;
        QColor Couleur;
        QRectF Source; // image only

        // Equality compares all four fields, so an expected record must also match the fields its
        // kind leaves default, for example an invalid QColor on a "ligne".
        bool operator==(const Operation &) const = default;
    };

    // Nothing here checks these sizes; they are only returned by Largeur and Hauteur.
    SurfaceFactice(qint64 largeur = 48, qint64 hauteur = 48)
        : mLargeur(largeur)
        , mHauteur(hauteur)
    {
    }

    // Only appended to here, never cleared; a test that draws twice sees both passes unless it
    // clears the list itself.
    QList<Operation> Operations;

    // The operations of one kind, in order.
    QList<Operation> DuGenre(const QString &genre) const
    {
        QList<Operation> choisies;
        for (const Operation &operation : Operations) {
            if (operation.Genre == genre)
                choisies.append(operation);
        }
        return choisies;
    }

    qint64 Largeur() const override { return mLargeur; }
    qint64 Hauteur() const override { return mHauteur; }
    void DefinirCouleur(const QColor &couleur) override
    {
        Operations.append({QStringLiteral("couleur"), {}, couleur, {}});
    }
    void DefinirEpaisseur(double pixels) override
    {
        Operations.append({QStringLiteral("epaisseur"), {pixels}, {}, {}});
    }
    void TracerLigne(double x1, double y1, double x2, double y2) override
    {
        Operations.append({QStringLiteral("ligne"), {x1, y1, x2, y2}, {}, {}});
    }
    void TracerRectangle(double x, double y, double largeur, double hauteur) override
    {
        Operations.append({QStringLiteral("rectangle"), {x, y, largeur, hauteur}, {}, {}});
    }
    void RemplirRectangle(double x, double y, double largeur, double hauteur) override
    {
        Operations.append({QStringLiteral("remplir"), {x, y, largeur, hauteur}, {}, {}});
    }
    void TracerEllipse(double x, double y, double largeur, double hauteur) override
    {
        Operations.append({QStringLiteral("ellipse"), {x, y, largeur, hauteur}, {}, {}});
    }
    void DessinerImage(const QImage &, const QRectF &source, const QRectF &destination) override
    {
        // The destination goes into Valeurs so that images are checked by position like the other
        // shapes, while the source rectangle is kept apart in Source.
        Operations.append({QStringLiteral("image"),
            {destination.x(), destination.y(), destination.width(), destination.height()}, {}, source});
    }

private:
    qint64 mLargeur;
    qint64 mHauteur;
};

} // namespace TestSupport
