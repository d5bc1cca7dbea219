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

void CentrerSurEcran(QWidget *fenetre)
{
    if (const QScreen *ecran = QGuiApplication::primaryScreen()) {
        QRect cadre = fenetre->frameGeometry();
        cadre.moveCenter(ecran->availableGeometry().center());
        fenetre->move(cadre.topLeft());
    }
}

} // namespace BlocsFenetre
