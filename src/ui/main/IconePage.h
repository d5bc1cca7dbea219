#pragma once

#include <QtGlobal>

class QPainter;

// The pictogram of the main window's header for page `page` (0 choice, 1 options, 2 run, 3 management), painted
// in a square of `taille` pixels in the theme's accent colour.
void PeindreIconePage(QPainter &peintre, qint64 page, int taille);
