#pragma once

#include "ui/common/accessibilite/SuiviControle.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QTimer>

class QAccessibleEvent;

// A region that changes by itself while the user waits (a progress bar, a run's log) tells assistive technology
// of its changes at most every so often: a reader says each change it is told, and one told a dozen changes a
// second falls behind and drops what it has not said yet, a run's end with them. Changes that come sooner after
// the last one told are kept, and the region is told once, as it then stands, when the interval is over. An
// announcement ends what is kept: the outcome is the last thing said. A region's change that answers a key
// (the user moving in the log) is told at once. The limiters are listed by the accessibility layer
// (CoucheAccessibilite.h), which hands its list over.
class DebitRegion;
using Regions = QList<QPointer<DebitRegion>>;

class DebitRegion : public Suivant<DebitRegion>
{
    friend Suivant;

public:
    static constexpr int IntervalleMs = 500;

    // The region's limiter, for a region (a progress bar by what it is, another by Limiter); else none. A new one
    // is listed in `regions`.
    static DebitRegion *De(QObject *objet, Regions &regions);
    static void Limiter(QWidget *controle, Regions &regions) { Inscrire(controle, regions); }
    // Ends every change kept, the next one told at once.
    static void ToutAbandonner(const Regions &regions);

    // Whether `evenement` is handed on now, `reponseTouche` when it answers a key the user pressed; otherwise the
    // change is kept to be told later.
    bool Laisser(QAccessibleEvent *evenement, bool reponseTouche);

private:
    static constexpr QLatin1StringView NomObjet = QLatin1StringView("DebitRegion");

    explicit DebitRegion(QWidget *controle);
    static DebitRegion *Inscrire(QWidget *controle, Regions &regions);

    // The region told as it now stands, for the changes kept.
    void Dire();

    QElapsedTimer mDernier;
    QTimer mMinuterie;
    bool mValeur = false;
    bool mFocus = false;
    bool mDire = false;
};
