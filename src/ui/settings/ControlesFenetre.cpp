/*
 * Creates and styles the controls of the fixed-size settings windows: frame, centring, labels,
 * fields and font. Each creator sets name, geometry and starting colours in one place;
 * AppliquerChamp and AppliquerPolice change only the font, so they can be rerun whenever a theme
 * is applied.
 */
#include "ui/settings/ControlesFenetre.h"

#include "ui/common/apparence/StylesControles.h"
#include "ui/common/apparence/Theme.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScreen>

namespace ControlesFenetre {

void PreparerCadre(QDialog *fenetre, int largeur, int hauteur, const QString &titre)
{
    // CustomizeWindowHint makes only the listed hints apply, so the title bar keeps its title and
    // close box but loses the minimise and maximise boxes.
    fenetre->setWindowFlags(
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    fenetre->setFixedSize(largeur, hauteur);
    fenetre->setWindowTitle(titre);
    fenetre->setSizeGripEnabled(false);
    StylesControles::DefinirCouleurFond(fenetre, Qt::white);
}

void Centrer(QWidget *fenetre)
{
    // The window's own screen is tried first, so it centres on the monitor it is on; with no
    // screen at all it does not move.
    QScreen *ecran = fenetre->screen();
    if (!ecran)
        ecran = QGuiApplication::primaryScreen();
    if (!ecran)
        return;
    const QRect zone = ecran->availableGeometry();
    // Example: an 800×600 window on an area centred at (960, 520) moves to (560, 220).
    fenetre->move(zone.center() - QPoint(fenetre->width() / 2, fenetre->height() / 2));
}

QLabel *CreerLibelle(QWidget *parent, const QString &nom, const QString &texte, int x, int y, int largeur,
    int hauteur, bool multiligne)
{
    auto *libelle = new QLabel(parent);
    libelle->setObjectName(nom);
    libelle->setTextFormat(Qt::PlainText);
    StylesControles::DefinirCouleurTexte(libelle, Qt::black);
    libelle->setGeometry(x, y, largeur, hauteur);
    libelle->setText(texte);
    libelle->setWordWrap(multiligne);
    libelle->setAlignment(multiligne ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignLeft | Qt::AlignVCenter);
    return libelle;
}

QLineEdit *CreerChamp(QWidget *parent, const QString &nom, int x, int y, int largeur, int hauteur)
{
    auto *champ = new QLineEdit(parent);
    champ->setObjectName(nom);
    QPalette palette = champ->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    champ->setPalette(palette);
    champ->setGeometry(x, y, largeur, hauteur);
    champ->setFrame(true);
    return champ;
}

void AppliquerChamp(QLineEdit *champ)
{
    AppliquerPolice(champ, 14);
}

void AppliquerPolice(QWidget *controle, qreal points, bool gras)
{
    // Only family, size and weight are replaced on a copy of the control's font, so its other
    // attributes stay as they were.
    QFont fonte = controle->font();
    const QFont choisie = Theme::FonteInterface(points, gras);
    fonte.setFamily(choisie.family());
    fonte.setPointSizeF(points);
    fonte.setBold(gras);
    controle->setFont(fonte);
}

void Ecrire(QLabel *libelle, const QString &texte, const QColor &couleur)
{
    libelle->setText(texte);
    StylesControles::DefinirCouleurTexte(libelle, couleur);
}

} // namespace ControlesFenetre
