#pragma once

#include "ui/common/apparence/StylesControles.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

// A label of the main window as it is made: `texte` as plain text, in black until the theme is applied, left-aligned
// and centred in its height, never taking the focus (a screen reader reaches it through the control it names).
inline void PreparerLibelle(QLabel *libelle, const QString &texte)
{
    StylesControles::DefinirCouleurTexte(libelle, QColor(0, 0, 0));
    libelle->setTextFormat(Qt::PlainText);
    libelle->setText(texte);
    libelle->setFocusPolicy(Qt::NoFocus);
    libelle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// A label given the theme's font and colour.
inline void StylerLibelle(QLabel *libelle, const QFont &fonte, const QColor &couleur)
{
    libelle->setFont(fonte);
    StylesControles::DefinirCouleurTexte(libelle, couleur);
}
