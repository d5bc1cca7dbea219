#pragma once

#include <QProxyStyle>

// The application's style with check boxes and radio buttons that stay visible in dark mode: the toolkit draws
// their edge a few shades from a dark background, so an unticked box nearly vanishes. In dark mode this style
// draws the edge again in a grey that stands at least 4.5:1 (enabled) or 3.5:1 (disabled) from the control's
// background; in light mode it changes nothing.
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
    // The edge drawn in dark mode on the background `fond`.
    static QColor CouleurBord(const QColor &fond, bool actif);
};
