/*
 * Gives labels and buttons the shared fonts and text colours. The three label styles go through
 * AppliquerStyleLibelle, which takes only the family from Theme's interface font, sets the size
 * and then the text colour through DefinirCouleurTexte.
 */
#include "ui/common/apparence/StylesControles.h"

#include "ui/common/apparence/Theme.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPalette>

namespace StylesControles {

namespace {
void AppliquerStyleLibelle(QLabel *libelle, qreal points, const QColor &couleur)
{
    // Starting from the control's own font keeps its other attributes; only the family and the
    // size are replaced.
    QFont fonte = libelle->font();
    const QFont choisie = Theme::FonteInterface(points);
    fonte.setFamily(choisie.family());
    fonte.setPointSizeF(points);
    libelle->setFont(fonte);
    // The colour is read from Theme when the style is applied, so a later switch between light and
    // dark needs the style applied again.
    DefinirCouleurTexte(libelle, couleur);
}
} // namespace

void AppliquerLibelle14(QLabel *libelle)
{
    AppliquerStyleLibelle(libelle, 14, Theme::CouleurTexteSecondaire());
}

void AppliquerAide12(QLabel *libelle)
{
    AppliquerStyleLibelle(libelle, 12, Theme::CouleurTexteSecondaire());
}

void AppliquerErreur12(QLabel *libelle)
{
    AppliquerStyleLibelle(libelle, 12, Theme::CouleurErreur());
}

void AppliquerBouton(QAbstractButton *bouton)
{
    QFont fonte = bouton->font();
    const QFont choisie = Theme::FonteInterface(14);
    fonte.setFamily(choisie.family());
    fonte.setPointSizeF(14);
    bouton->setFont(fonte);
}

void DefinirCouleurTexte(QWidget *controle, const QColor &couleur)
{
    // Copies the widget's palette and changes three roles, so the other roles keep their values.
    QPalette palette = controle->palette();
    palette.setColor(QPalette::WindowText, couleur);
    palette.setColor(QPalette::Text, couleur);
    palette.setColor(QPalette::ButtonText, couleur);
    controle->setPalette(palette);
}

void DefinirCouleurFond(QWidget *fenetre, const QColor &couleur)
{
    QPalette palette = fenetre->palette();
    palette.setColor(QPalette::Window, couleur);
    fenetre->setPalette(palette);
    // Without auto-fill the Window role would not be painted behind the widget.
    fenetre->setAutoFillBackground(true);
}

} // namespace StylesControles
