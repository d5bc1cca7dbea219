/*
 * DebitRegion limits how often a control's accessibility events reach assistive technology. De
 * finds a control's limiter: a progress bar gets one on first request, and any other control only
 * if Limiter gave it one. Laisser decides whether each value, focus or selection event passes now,
 * or is recorded in a pending flag and a single-shot timer is armed. When the timer fires, Dire
 * re-sends the control's current state while mDire is set, so those events pass through Laisser.
 * ToutAbandonner clears every pending flag, timer and last-told time in the shared list.
 */
#include "ui/common/accessibilite/RegionsVivantes.h"

#include "ui/common/accessibilite/ActivationFenetres.h"

#include <QAccessible>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <algorithm>

DebitRegion *DebitRegion::De(QObject *objet, Regions &regions)
{
    auto *controle = qobject_cast<QWidget *>(objet);
    if (!controle)
        return nullptr;
    return qobject_cast<QProgressBar *>(controle) ? Inscrire(controle, regions) : Suivant::De(controle);
}

DebitRegion *DebitRegion::Inscrire(QWidget *controle, Regions &regions)
{
    if (DebitRegion *region = Suivant::De(controle))
        return region;
    DebitRegion *region = Pour(controle);
    // Entries whose limiter died with its control read as null and are dropped first, so the list
    // does not keep dead pointers.
    regions.removeAll(nullptr);
    regions.append(region);
    return region;
}

void DebitRegion::ToutAbandonner(const Regions &regions)
{
    for (const QPointer<DebitRegion> &region : regions) {
        if (!region)
            continue;
        region->mMinuterie.stop();
        region->mValeur = region->mFocus = false;
        // An invalid last-told time makes the next change of each region pass at once.
        region->mDernier.invalidate();
    }
}

bool DebitRegion::Laisser(QAccessibleEvent *evenement, bool reponseTouche)
{
    // Points at the pending flag for the event's kind; any other event type passes untouched.
    bool *enAttente = nullptr;
    switch (evenement->type()) {
    case QAccessible::ValueChanged:
        enAttente = &mValeur;
        break;
    case QAccessible::Focus:
    case QAccessible::Selection:
    case QAccessible::SelectionAdd:
    case QAccessible::SelectionRemove:
    case QAccessible::SelectionWithin:
        enAttente = &mFocus;
        break;
    default:
        return true;
    }
    // Example: a change told at t=0 ms and another at t=200 ms; the second is kept and the timer
    // is set for the remaining 300 ms.
    if (mDire || reponseTouche || !mDernier.isValid() || mDernier.elapsed() >= IntervalleMs) {
        mDernier.start();
        *enAttente = false;
        // The interval starts again from this change: what is still kept is told at its end.
        if (mValeur || mFocus)
            mMinuterie.start(IntervalleMs);
        else
            mMinuterie.stop();
        return true;
    }
    *enAttente = true;
    if (!mMinuterie.isActive())
        mMinuterie.start(static_cast<int>(std::max<qint64>(1, IntervalleMs - mDernier.elapsed())));
    return false;
}

DebitRegion::DebitRegion(QWidget *controle)
    : Suivant(controle)
{
    mMinuterie.setSingleShot(true);
    connect(&mMinuterie, &QTimer::timeout, this, [this] { Dire(); });
}

void DebitRegion::Dire()
{
    if (!mControle)
        return;
    // While set, Laisser hands on the events sent below instead of keeping them again.
    const QScopedValueRollback dire(mDire, true);
    if (mValeur) {
        QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(mControle);
        if (QAccessibleValueInterface *valeur = interface ? interface->valueInterface() : nullptr) {
            QAccessibleValueChangeEvent changement(mControle, valeur->currentValue());
            QAccessible::updateAccessibility(&changement);
        }
    }
    // A list's new current row matters to a reader only while the list has the focus.
    if (mFocus && mControle->hasFocus())
        ActivationFenetres::DireFocus(mControle);
    // Also clears a kept focus change of a list that no longer has the focus, so it is dropped
    // rather than told later.
    mValeur = mFocus = false;
}
