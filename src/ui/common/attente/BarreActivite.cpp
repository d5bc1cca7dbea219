/*
 * A progress bar with two states: busy (range 0 to 0, a bar moving without a value) showing the
 * text given to Occuper, and counting up to Compter's maximum with its format.
 */
#include "ui/common/attente/BarreActivite.h"

BarreActivite::BarreActivite(QWidget *parent)
    : QProgressBar(parent)
{
}

void BarreActivite::Occuper(const QString &texte)
{
    mTexteOccupee = texte;
    // Already busy: only the text changes, and update repaints it.
    if (!Occupee())
        setRange(0, 0);
    update();
}

void BarreActivite::Compter(int maximum, const QString &format)
{
    mTexteOccupee.clear();
    setFormat(format);
    if (QProgressBar::maximum() != maximum || minimum() != 0)
        setRange(0, maximum);
}

bool BarreActivite::Occupee() const
{
    return minimum() == 0 && maximum() == 0;
}

QString BarreActivite::text() const
{
    if (Occupee())
        return mTexteOccupee;
    return QProgressBar::text();
}
