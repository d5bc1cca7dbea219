/*
 * Keeps each control at its design distance from the edges it is anchored to. The offsets are the
 * difference between the area's present size and its design size, always applied to the stored
 * design rectangle, never to the current geometry.
 */
#include "ui/main/Ancrages.h"

#include "ui/common/ToucheEntree.h"
#include "ui/main/LibellePage.h"

#include <QLabel>
#include <QPushButton>

Ancrages::Ancrages(QWidget *contenu, QSize conception)
    : mContenu(contenu)
    , mTailleConception(conception)
{
}

void Ancrages::Appliquer()
{
    // Design 800×600 resized to 900×650 gives dx 100 and dy 50. A control anchored left and right
    // grows 100 wider, one anchored only right moves 100 to the right.
    const int dx = mContenu->width() - mTailleConception.width();
    const int dy = mContenu->height() - mTailleConception.height();
    for (const Ancrage &ancrage : std::as_const(mAncrages)) {
        QRect rect = ancrage.Conception;
        if (ancrage.Droite) {
            if (ancrage.Gauche)
                rect.setWidth(rect.width() + dx);
            else
                rect.moveLeft(rect.left() + dx);
        }
        if (ancrage.Bas) {
            if (ancrage.Haut)
                rect.setHeight(rect.height() + dy);
            else
                rect.moveTop(rect.top() + dy);
        }
        ancrage.Controle->setGeometry(rect);
    }
}

QRect &Ancrages::Conception(const QWidget *controle)
{
    for (Ancrage &ancrage : mAncrages) {
        // Controls not created through Creer are never found here.
        if (ancrage.Controle == controle)
            return ancrage.Conception;
    }
    Q_UNREACHABLE();
}

QLabel *Ancrages::Libelle(const QString &nom, QRect rect, const QString &texte)
{
    // Anchored left, top and right: the label widens with the area and keeps its height.
    auto *libelle = Creer<QLabel>(nom, rect, true, true, true, false);
    PreparerLibelle(libelle, texte);
    return libelle;
}

QPushButton *Ancrages::Bouton(
    const QString &nom, QRect rect, bool gauche, bool droite, bool bas, const QString &texte)
{
    // Top is the opposite of bottom, so a button is never stretched vertically; it either moves
    // with the bottom edge or stays put.
    auto *bouton = Creer<QPushButton>(nom, rect, gauche, !bas, droite, bas);
    bouton->setText(texte);
    ToucheEntree::PreparerBouton(bouton);
    return bouton;
}
