/*
 * A dialog base that runs its subclass's opening once, at its first show, before the toolkit shows
 * it, and that may route Escape to a chosen button instead of QDialog's rejection.
 */
#include "ui/common/fenetres/DialogueOuvrant.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>

void DialogueOuvrant::PasserEchapA(QPushButton *bouton, bool pressionSeule)
{
    mBoutonEchap = bouton;
    mEchapPressionSeule = pressionSeule;
}

void DialogueOuvrant::showEvent(QShowEvent *evenement)
{
    // The flag stays set after a hide, so a later show opens nothing.
    if (!mOuverte) {
        mOuverte = true;
        Event_Opening();
    }
    QDialog::showEvent(evenement);
}

void DialogueOuvrant::keyPressEvent(QKeyEvent *evenement)
{
    if (mBoutonEchap && evenement->key() == Qt::Key_Escape && evenement->modifiers() == Qt::NoModifier) {
        if (!mEchapPressionSeule || !evenement->isAutoRepeat())
            mBoutonEchap->click();
        // Returning without calling the base class keeps QDialog from rejecting, even for a repeat
        // that was ignored.
        return;
    }
    QDialog::keyPressEvent(evenement);
}
