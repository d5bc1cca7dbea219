#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QtGlobal>

// One drawing order of a report page, in points from the top-left corner of the page (y grows downwards).
// A text is placed by the left end of its baseline and never wrapped; a line joins Debut and Fin.
struct OperationDessin
{
    enum class Genre { Texte, Trait };

    Genre Nature = Genre::Texte;
    QPointF Debut;
    QPointF Fin;       // lines only
    QString Texte;     // texts only, already shortened to its room
    qreal Taille = 0;  // font size in points, texts only
    bool Gras = false; // texts only
    QColor Couleur;
};

// The drawing orders of one page, in the order they are drawn.
using PageRapport = QList<OperationDessin>;
