/*
 * Builds buttons that are named, that Enter presses and that may be placed at fixed pixel
 * positions, and centres auxiliary windows on the primary screen. CreerBouton only adds the
 * placement to NouveauBouton.
 */
#include "ui/common/fenetres/BlocsFenetre.h"

#include "ui/common/ToucheEntree.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

namespace BlocsFenetre {

QPushButton *NouveauBouton(const QString &nom, const QString &texte, QWidget *parent)
{
    auto *bouton = new QPushButton(texte, parent);
    bouton->setObjectName(nom);
    ToucheEntree::PreparerBouton(bouton);
    return bouton;
}

QPushButton *CreerBouton(
    QWidget *parent, const QString &nom, const QString &texte, int x, int y, int largeur, int hauteur)
{
    auto *bouton = NouveauBouton(nom, texte, parent);
    bouton->setGeometry(x, y, largeur, hauteur);
    return bouton;
}

void CentrerSurEcran(QWidget *fenetre)
{
    if (const QScreen *ecran = QGuiApplication::primaryScreen()) {
        QRect cadre = fenetre->frameGeometry();
        // The frame is used rather than the client area, so the title bar counts toward the
        // centring; with no primary screen the window stays where it was.
        cadre.moveCenter(ecran->availableGeometry().center());
        fenetre->move(cadre.topLeft());
    }
}

} // namespace BlocsFenetre
