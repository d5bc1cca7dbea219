/*
 * A proxy style draws an extra outline over check box and radio indicators in dark mode. It lets
 * the base style paint first. The outline's grey is picked by its sRGB relative-luminance contrast
 * against the palette's window colour.
 */
#include "ui/common/StyleCases.h"

#include "ui/common/Theme.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <cmath>

namespace {

double Luminance(const QColor &couleur)
{
    const auto lineaire = [](double composante) {
        // Undoes the sRGB curve per channel: values up to 0.04045 are scaled linearly, brighter
        // ones raised to the power 2.4.
        return composante <= 0.04045 ? composante / 12.92 : std::pow((composante + 0.055) / 1.055, 2.4);
    };
    const QColor rvb = couleur.toRgb();
    return 0.2126 * lineaire(rvb.redF()) + 0.7152 * lineaire(rvb.greenF()) + 0.0722 * lineaire(rvb.blueF());
}

} // namespace

StyleCases::StyleCases(QStyle *base)
    : QProxyStyle(base)
{
}

void StyleCases::drawPrimitive(
    PrimitiveElement element, const QStyleOption *option, QPainter *peintre, const QWidget *widget) const
{
    QProxyStyle::drawPrimitive(element, option, peintre, widget);
    // Other primitives, and light mode, keep the base drawing as it is.
    if ((element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton) || !Theme::ModeSombre())
        return;
    const QColor bord = CouleurBord(option->palette.color(QPalette::Window), option->state & State_Enabled);
    peintre->save();
    peintre->setBrush(Qt::NoBrush);
    if (element == PE_IndicatorCheckBox) {
        // The square edge is a crisp 1-pixel line, its rect shrunk by one so the right and bottom
        // edges stay inside.
        peintre->setRenderHint(QPainter::Antialiasing, false);
        peintre->setPen(QPen(bord, 1));
        peintre->drawRect(option->rect.adjusted(0, 0, -1, -1));
    } else {
        peintre->setRenderHint(QPainter::Antialiasing, true);
        peintre->setPen(QPen(bord, 1.5));
        // Inset by half the 1.5 pen width so the stroke stays within the indicator's rect.
        peintre->drawEllipse(QRectF(option->rect).adjusted(0.75, 0.75, -0.75, -0.75));
    }
    peintre->restore();
}

void StyleCases::Installer()
{
    if (dynamic_cast<StyleCases *>(QApplication::style()))
        return;
    // Over a fresh copy of the style in use (chosen by the desktop or the command line); the application takes
    // ownership of the new style.
    QApplication::setStyle(new StyleCases(QStyleFactory::create(QApplication::style()->name())));
}

double StyleCases::Contraste(const QColor &a, const QColor &b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The 0.05 offset keeps the ratio finite on black: black against white gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor StyleCases::CouleurBord(const QColor &fond, bool actif)
{
    // The lightest grey needed, so that the box stays quieter than the text beside it.
    const double seuil = actif ? 4.5 : 3.5;
    // Greys go lighter in steps of 4, and the first that meets the threshold is returned. On black
    // with threshold 4.5, 0x70 and 0x74 fall just short, and 0x78 (about 4.8:1) is returned.
    for (int gris = 0x70; gris < 0xFF; gris += 4) {
        const QColor couleur(gris, gris, gris);
        if (Contraste(couleur, fond) >= seuil)
            return couleur;
    }
    // Used when no grey from 0x70 to 0xFC meets the threshold against the background.
    return QColor(0xFF, 0xFF, 0xFF);
}
