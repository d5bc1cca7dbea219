#include "ui/common/fenetres/DialogueOuvrant.h"

#include <QShowEvent>

void DialogueOuvrant::showEvent(QShowEvent *evenement)
{
    if (!mOuverte) {
        mOuverte = true;
        Event_Opening();
    }
    QDialog::showEvent(evenement);
}
