/*
 * Refills menus and moves focus for late answers without extra signals or repeated focus moves.
 */
#include "ui/common/attente/ReponseFenetre.h"

#include <QApplication>

void ChoixParIdentifiant::Remplir(QComboBox *menu, const QStringList &lignes, int ligne, bool signaler)
{
    {
        const QSignalBlocker silence(menu);
        menu->clear();
        menu->addItems(lignes);
        // Parking at -1 when signaler makes the later setCurrentIndex change the index, so its
        // signal fires even for an unchanged line.
        menu->setCurrentIndex(signaler ? -1 : ligne);
    }
    if (signaler)
        menu->setCurrentIndex(ligne);
}

void FocusPlace::Placer(QWidget *cible)
{
    if (cible && !cible->hasFocus())
        cible->setFocus(Qt::OtherFocusReason);
    // Remembers the real focus widget, not necessarily cible.
    mPlace = cible ? cible->window()->focusWidget() : nullptr;
}

bool FocusPlace::Inchange() const
{
    return mPlace && mPlace->window()->focusWidget() == mPlace;
}

bool FocusPlace::Replacer(QWidget *cible)
{
    if (!cible || !Inchange() || cible == mPlace)
        return false;
    Placer(cible);
    return true;
}
