#pragma once

#include <QProxyStyle>

// The application's style with check boxes and radio buttons that stay readable in both palettes: the toolkit
// draws their edge a few shades from the window's background (an unticked box nearly vanishes, on a light window
// as on a dark one) and the tick of a disabled box a few shades from the box. This style draws the edge again in a
// grey that stands at least 4.5:1 (enabled) or 3.5:1 (disabled) from the control's background, and the tick of a
// ticked box in the text colour, or, on a disabled box (or where the text colour stands out too little from the
// box), in a grey that stands as far from the box as an edge does. A disabled box keeps looking disabled (its edge and tick are
// lighter on a light window, darker on a dark one) while its state stays readable.
class StyleCases : public QProxyStyle
{
public:
    // Draws as `base` does (taking ownership of it), or as the default style when none is given.
    explicit StyleCases(QStyle *base = nullptr);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *peintre,
        const QWidget *widget = nullptr) const override;

    // Makes this style the application's, over the style in use; does nothing when it already is.
    static void Installer();
    // The contrast ratio of two colours by their relative luminance (1 to 21), as contrast guidelines measure it.
    static double Contraste(const QColor &a, const QColor &b);
    // The grey of an edge (or of a disabled tick) drawn on the colour `fond`: the one nearest to `fond` that stands
    // at least 4.5:1 (`actif`) or 3.5:1 from it, darker than a light colour and lighter than a dark one.
    static QColor CouleurBord(const QColor &fond, bool actif);
    // The tick of a ticked box filled with `fond`: on an enabled box the text colour `texte` when it stands out
    // from the box as an edge must; otherwise, and always on a disabled box, the grey of CouleurBord.
    static QColor CouleurCoche(const QColor &fond, const QColor &texte, bool actif);
};
