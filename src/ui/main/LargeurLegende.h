#pragma once

#include <QFontMetrics>
#include <QPushButton>
#include <QStringList>

// The width a button needs to show the longest of `legendes` in its font. The style's margins are what the
// button's own size hint adds to its caption: its frame and a few pixels, which leave a long caption touching the
// edges. Each side gets 10 more, the room a caption has in a dialog's buttons.
inline int LargeurLegende(const QPushButton *bouton, const QStringList &legendes)
{
    constexpr int Retrait = 10;
    const QFontMetrics mesure(bouton->font());
    const int marges = bouton->sizeHint().width() - mesure.horizontalAdvance(bouton->text());
    int largeur = 0;
    for (const QString &legende : legendes)
        largeur = qMax(largeur, mesure.horizontalAdvance(legende) + marges + 2 * Retrait);
    return largeur;
}
