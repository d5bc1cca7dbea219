/*
 * Cuts a text to fit a label's width, ending it with an ellipsis, and keeps the whole text as the
 * tooltip only when it was cut.
 */
#include "ui/common/TexteAbrege.h"

#include <QFontMetrics>
#include <QLabel>
#include <QString>

namespace TexteAbrege {

void Afficher(QLabel *libelle, const QString &texte)
{
    const QString montre = Couper(texte, libelle->fontMetrics(), libelle->contentsRect().width());
    libelle->setText(montre);
    libelle->setToolTip(montre == texte ? QString() : texte);
}

QString Couper(const QString &texte, const QFontMetrics &mesure, int largeur)
{
    if (mesure.horizontalAdvance(texte) <= largeur)
        return texte;
    // A negative width, from a label with no room, is passed as zero.
    return mesure.elidedText(texte, Qt::ElideRight, qMax(largeur, 0));
}

} // namespace TexteAbrege
