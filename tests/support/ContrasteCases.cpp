/*
 * Measures how well a check box or radio button indicator stands out. The window is grabbed to an
 * image, the indicator's rectangle is taken from the style and moved into window coordinates, and
 * one pixel above it serves as the background. Each side's edge is then sampled along a short line
 * across it.
 */
#include "ContrasteCases.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPixmap>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <cmath>

namespace TestSupport {

namespace {

double Luminance(QRgb pixel)
{
    const auto lineaire = [](int composante) {
        const double c = composante / 255.0;
        // Linearizes an sRGB component: 255 gives 1.0 and 0 gives 0.
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lineaire(qRed(pixel)) + 0.7152 * lineaire(qGreen(pixel))
        + 0.0722 * lineaire(qBlue(pixel));
}

double Contraste(QRgb a, QRgb b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // White against black gives (1 + 0.05) / (0 + 0.05) = 21; equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

double ContrasteBordCase(QWidget *fenetre, QAbstractButton *bouton)
{
    if (!fenetre->isVisible())
        fenetre->show();
    QApplication::processEvents();
    const QImage image = fenetre->grab().toImage();
    QStyleOptionButton option;
    option.initFrom(bouton);
    const bool radio = qobject_cast<QRadioButton *>(bouton) != nullptr;
    QRect indicateur = bouton->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, bouton);
    // The style answers in button coordinates, while the image is in window coordinates.
    indicateur.moveTopLeft(bouton->mapTo(fenetre, indicateur.topLeft()));
    const QPoint centre = indicateur.center();
    // The background: inside the button, above the indicator.
    const QRgb fond = image.pixel(centre.x(), std::max(0, indicateur.top() - 3));

    const struct
    {
        QPoint Bord;
        QPoint VersLInterieur;
    } cotes[] = {
        {{indicateur.left(), centre.y()}, {1, 0}},
        {{indicateur.right(), centre.y()}, {-1, 0}},
        {{centre.x(), indicateur.top()}, {0, 1}},
        {{centre.x(), indicateur.bottom()}, {0, -1}},
    };
    double minimum = 21;
    for (const auto &cote : cotes) {
        double meilleur = 1;
        // Steps -1 to 2 run from one pixel outside the edge to two inside; points off the image
        // are skipped, so a side with none left scores 1.
        for (int pas = -1; pas <= 2; ++pas) {
            const QPoint p = cote.Bord + cote.VersLInterieur * pas;
            if (image.rect().contains(p))
                meilleur = std::max(meilleur, Contraste(image.pixel(p), fond));
        }
        minimum = std::min(minimum, meilleur);
    }
    return minimum;
}

} // namespace TestSupport
