#pragma once

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QStringList>
#include <QWidget>

// The visible labels, check boxes and buttons of a window whose text does not fit in their rectangle ("name:
// needed x shown"), so that a capture's test fails on a cut text instead of relying on the eye alone.
inline QStringList TextesCoupes(QWidget *fenetre)
{
    QStringList coupes;
    const auto verifier = [&coupes](QWidget *controle) {
        if (!controle->isVisibleTo(controle->window()))
            return;
        const QSize voulu = controle->sizeHint();
        const QSize montre = controle->size();
        if (voulu.width() > montre.width() || voulu.height() > montre.height())
            coupes.append(controle->objectName()
                + QStringLiteral(": %1x%2 > %3x%4")
                      .arg(voulu.width())
                      .arg(voulu.height())
                      .arg(montre.width())
                      .arg(montre.height()));
    };
    for (QLabel *libelle : fenetre->findChildren<QLabel *>()) {
        if (libelle->wordWrap()) {
            const int hauteur = libelle->heightForWidth(libelle->width());
            if (hauteur > libelle->height())
                coupes.append(libelle->objectName()
                    + QStringLiteral(": hauteur %1 > %2").arg(hauteur).arg(libelle->height()));
            continue;
        }
        verifier(libelle);
    }
    for (QAbstractButton *bouton : fenetre->findChildren<QAbstractButton *>())
        verifier(bouton);
    return coupes;
}
