#include "ui/common/apparence/StyleCases.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>
#include <cmath>

namespace {

double Luminance(const QColor &couleur)
{
    const auto lineaire = [](double composante) {
        return composante <= 0.04045 ? composante / 12.92 : std::pow((composante + 0.055) / 1.055, 2.4);
    };
    const QColor rvb = couleur.toRgb();
    return 0.2126 * lineaire(rvb.redF()) + 0.7152 * lineaire(rvb.greenF()) + 0.0722 * lineaire(rvb.blueF());
}

double Seuil(bool actif)
{
    return actif ? 4.5 : 3.5;
}

// A tick inside the box `cadre`: down from the left to the lower middle, then up to the upper right.
void DessinerCoche(QPainter *peintre, const QRectF &cadre, const QColor &couleur)
{
    const qreal l = cadre.width();
    const qreal h = cadre.height();
    QPainterPath coche;
    coche.moveTo(cadre.left() + 0.24 * l, cadre.top() + 0.52 * h);
    coche.lineTo(cadre.left() + 0.43 * l, cadre.top() + 0.72 * h);
    coche.lineTo(cadre.left() + 0.77 * l, cadre.top() + 0.28 * h);
    peintre->setRenderHint(QPainter::Antialiasing, true);
    peintre->setBrush(Qt::NoBrush);
    peintre->setPen(
        QPen(couleur, std::max<qreal>(1.8, l * 0.14), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    peintre->drawPath(coche);
}

} // namespace

StyleCases::StyleCases(QStyle *base)
    : QProxyStyle(base)
{
}

void StyleCases::drawPrimitive(
    PrimitiveElement element, const QStyleOption *option, QPainter *peintre, const QWidget *widget) const
{
    if (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton) {
        QProxyStyle::drawPrimitive(element, option, peintre, widget);
        return;
    }
    const bool actif = option->state & State_Enabled;
    // A ticked box is drawn by the toolkit without its tick, which is drawn below in a colour of this style.
    const auto *bouton = qstyleoption_cast<const QStyleOptionButton *>(option);
    const bool coche = element == PE_IndicatorCheckBox && bouton && (option->state & State_On)
        && !(option->state & State_NoChange);
    if (coche) {
        QStyleOptionButton vide(*bouton);
        vide.state = (vide.state & ~State_On) | State_Off;
        QProxyStyle::drawPrimitive(element, &vide, peintre, widget);
    } else {
        QProxyStyle::drawPrimitive(element, option, peintre, widget);
    }

    const QColor fond = option->palette.color(QPalette::Window);
    QColor bord = CouleurBord(fond, actif);
    // A box reached by the keyboard keeps the highlight of its edge, in a shade that stands out as well.
    if ((option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange)) {
        const QColor surbrillance = option->palette.color(QPalette::Highlight);
        const bool fondClair = Contraste(fond, Qt::black) >= Contraste(fond, Qt::white);
        for (int facteur = 100; facteur <= 200; facteur += 25) {
            const QColor nuance = fondClair ? surbrillance.darker(facteur) : surbrillance.lighter(facteur);
            if (Contraste(nuance, fond) >= Seuil(actif)) {
                bord = nuance;
                break;
            }
        }
    }
    peintre->save();
    peintre->setBrush(Qt::NoBrush);
    if (element == PE_IndicatorCheckBox) {
        peintre->setRenderHint(QPainter::Antialiasing, false);
        peintre->setPen(QPen(bord, 1));
        peintre->drawRect(option->rect.adjusted(0, 0, -1, -1));
        if (coche) {
            const QColor couleur = CouleurCoche(
                option->palette.color(QPalette::Base), option->palette.color(QPalette::Text), actif);
            DessinerCoche(peintre, QRectF(option->rect), couleur);
        }
    } else {
        peintre->setRenderHint(QPainter::Antialiasing, true);
        peintre->setPen(QPen(bord, 1.5));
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
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor StyleCases::CouleurBord(const QColor &fond, bool actif)
{
    // The grey nearest to the background that is needed, so that the box stays quieter than the text beside it.
    const double seuil = Seuil(actif);
    const bool clair = Contraste(fond, Qt::black) >= Contraste(fond, Qt::white);
    if (clair) {
        for (int gris = 0xFF; gris > 0; gris -= 4) {
            const QColor couleur(gris, gris, gris);
            if (Contraste(couleur, fond) >= seuil)
                return couleur;
        }
        return QColor(0, 0, 0);
    }
    for (int gris = 0x70; gris < 0xFF; gris += 4) {
        const QColor couleur(gris, gris, gris);
        if (Contraste(couleur, fond) >= seuil)
            return couleur;
    }
    return QColor(0xFF, 0xFF, 0xFF);
}

QColor StyleCases::CouleurCoche(const QColor &fond, const QColor &texte, bool actif)
{
    if (actif && Contraste(texte, fond) >= Seuil(actif))
        return texte;
    return CouleurBord(fond, actif);
}
