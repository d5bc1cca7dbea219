#include "ui/common/attente/TouchesTenues.h"

bool TouchesTenues::Appui(quint32 code, quint64 temps, bool repetitionDite)
{
    const bool enfoncee = mEnfoncees.contains(code);
    const quint64 precedent = mAppuis.value(code, 0);
    mEnfoncees.insert(code);
    mAppuis.insert(code, temps);
    if (!mEcartees.contains(code))
        return false;
    const bool repetition = repetitionDite
        // A press alone while the key is down (detectable auto-repeat), unless the release was missed long ago.
        || (enfoncee && (temps == 0 || precedent == 0 || temps - precedent <= IntervalleRepetitionMaxMs))
        // A release and a press sent together.
        || (temps != 0 && mRelachees.contains(code) && mRelachees.value(code) == temps);
    if (repetition)
        return true;
    // A new press: the key was released (and that release seen, or given to another program).
    mEcartees.remove(code);
    mRelachees.remove(code);
    return false;
}

bool TouchesTenues::Relache(quint32 code, quint64 temps, bool repetitionDite)
{
    mEnfoncees.remove(code);
    if (!mEcartees.contains(code))
        return false;
    // Whether a press follows at the same time tells a repeat from the end of the hold: the key stays set aside
    // until a press that is no repeat comes.
    mRelachees.insert(code, temps);
    return repetitionDite;
}
