/*
 * Fits text into a number of pixels. Couper cuts one line with the toolkit's right elision.
 * CouperLignes searches the word breaks by halving for wrapped text and falls back to Couper.
 * Afficher puts Couper's result in a label with the full text as tooltip.
 */
#include "ui/common/apparence/TexteAbrege.h"

#include <QFontMetrics>
#include <QLabel>
#include <QList>
#include <QRect>
#include <QString>

namespace TexteAbrege {

void Afficher(QLabel *libelle, const QString &texte)
{
    // contentsRect leaves out the label's margins; its width is read now, so the label should
    // already have its final size.
    const QString montre = Couper(texte, libelle->fontMetrics(), libelle->contentsRect().width());
    libelle->setText(montre);
    // Comparing the result with the text shows whether anything was cut.
    libelle->setToolTip(montre == texte ? QString() : texte);
}

QString Couper(const QString &texte, const QFontMetrics &mesure, int largeur)
{
    // A text that fits is returned unchanged, without elision.
    if (mesure.horizontalAdvance(texte) <= largeur)
        return texte;
    // A negative width is raised to 0.
    return mesure.elidedText(texte, Qt::ElideRight, qMax(largeur, 0));
}

QString CouperLignes(const QString &texte, const QFontMetrics &mesure, int largeur, int hauteur)
{
    const auto tient = [&mesure, largeur, hauteur](const QString &essai) {
        // The box four times as high lets boundingRect report the height the wrapped text needs,
        // even beyond `hauteur`; the text fits when that height is at most `hauteur`.
        return mesure.boundingRect(QRect(0, 0, largeur, hauteur * 4), Qt::TextWordWrap, essai).height()
            <= hauteur;
    };
    if (tient(texte))
        return texte;
    // The longest run of whole words that fits with "…", found by halving on the places of the spaces.
    QList<qsizetype> coupures;
    for (qsizetype i = 0; i < texte.size(); ++i) {
        if (texte.at(i) == u' ')
            coupures.append(i);
    }
    qsizetype bas = 0;
    qsizetype haut = coupures.size();
    while (bas < haut) {
        // The midpoint is rounded up, so `bas = milieu` always moves the search. With five spaces,
        // bas 0 and haut 5, the first test is the text up to its third space.
        const qsizetype milieu = (bas + haut + 1) / 2;
        if (tient(texte.left(coupures[milieu - 1]) + QStringLiteral("…")))
            bas = milieu;
        else
            haut = milieu - 1;
    }
    // No run of whole words fits with "…", so the text is cut on one line to the width instead.
    if (bas == 0)
        return Couper(texte, mesure, largeur);
    return texte.left(coupures[bas - 1]) + QStringLiteral("…");
}

} // namespace TexteAbrege
