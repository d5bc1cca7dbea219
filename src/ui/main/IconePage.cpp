#include "ui/main/IconePage.h"

#include "ui/common/apparence/Pictogrammes.h"
#include "ui/common/apparence/SurfaceDessin.h"
#include "ui/common/apparence/Theme.h"

void PeindreIconePage(QPainter &peintre, qint64 page, int taille)
{
    int pictogramme = 5;
    switch (page) {
    case 1:
        pictogramme = 4;
        break;
    case 2:
        pictogramme = 2;
        break;
    case 3:
        pictogramme = 1;
        break;
    default:
        break;
    }
    // The accent colour is asked at each paint, so a repaint after a change of light or dark mode follows it.
    SurfacePeintre surface(peintre, taille, taille);
    Pictogrammes::DessinerPictogramme(&surface, pictogramme, 0, 0, taille, Theme::CouleurAccent());
}
