#pragma once

class QFontMetrics;
class QLabel;
class QString;

// One-line labels whose text can be longer than the label (a company name, a keyword): the text is cut at its end
// with "…" so that nothing is cut mid-letter or hidden without a sign, and the whole text is the label's tooltip.
namespace TexteAbrege {

// Shows `texte` in `libelle` as it fits the label's width in its current font: whole and without tooltip when it
// fits, else cut with "…" and the whole text as tooltip. The label's font must be set first.
void Afficher(QLabel *libelle, const QString &texte);
// `texte` cut at its end with "…" to `largeur` pixels in `mesure`; the text itself when it fits.
QString Couper(const QString &texte, const QFontMetrics &mesure, int largeur);
// The same for a text wrapped at its words in `largeur` × `hauteur` pixels: cut after its last word that fits.
QString CouperLignes(const QString &texte, const QFontMetrics &mesure, int largeur, int hauteur);

} // namespace TexteAbrege
