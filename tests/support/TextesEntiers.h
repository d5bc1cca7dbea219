#pragma once

#include "support/EnvironnementFenetres.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QStringList>
#include <QStyle>
#include <QWidget>
#include <gtest/gtest.h>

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
    for (QHeaderView *entete : fenetre->findChildren<QHeaderView *>()) {
        if (entete->orientation() != Qt::Horizontal || !entete->isVisibleTo(fenetre))
            continue;
        for (int i = 0; i < entete->count(); ++i) {
            const QString titre = entete->model()->headerData(i, Qt::Horizontal).toString();
            const int marge = entete->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, entete);
            const int voulu = entete->fontMetrics().horizontalAdvance(titre) + 2 * marge;
            if (voulu > entete->sectionSize(i))
                coupes.append(
                    QStringLiteral("colonne %1: %2 > %3").arg(i).arg(voulu).arg(entete->sectionSize(i)));
        }
    }
    return coupes;
}

// The window that `ouvrir` makes (a std::unique_ptr to it), in the light then the dark mode: captured as `nom`
// followed by "-clair" or "-sombre", and none of its texts cut.
template <typename Ouvrir> void CapturerSansTexteCoupe(const QString &nom, Ouvrir ouvrir)
{
    for (const bool sombre : {false, true}) {
        TestSupport::EnvironnementFenetres::ModeSombre(sombre);
        const auto fenetre = ouvrir();
        TestSupport::Capturer(
            fenetre.get(), nom + (sombre ? QStringLiteral("-sombre") : QStringLiteral("-clair")));
        EXPECT_EQ(TextesCoupes(fenetre.get()), QStringList());
    }
}
