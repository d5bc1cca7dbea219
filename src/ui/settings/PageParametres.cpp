/*
 * CommencerPage names each page and builds its column and title; the title is kept so
 * AppliquerTheme can restyle it.
 */
#include "ui/settings/PageParametres.h"

#include "ui/settings/OutilsParametres.h"

#include <QVBoxLayout>

PageParametres::PageParametres(
    const QString &nom, int largeur, const QString &nomTitre, const QString &texteTitre, QWidget *parent)
    : QWidget(parent)
{
    mColonne = OutilsParametres::CommencerPage(this, nom, largeur, nomTitre, texteTitre, &mTitre);
}

void PageParametres::AppliquerTheme()
{
    OutilsParametres::AppliquerTitre(mTitre);
}
