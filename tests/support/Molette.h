#pragma once

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

namespace TestSupport {

// One notch of the mouse wheel (downwards for a positive `crans`) over the middle of `controle`, delivered as the
// window system delivers it: a control that takes the focus at a wheel turn gets it first, and a turn that the
// control leaves goes on to its parents.
inline void TournerMolette(QWidget *controle, int crans = 1)
{
    const QPointF position(controle->width() / 2.0, controle->height() / 2.0);
    QWheelEvent evenement(position, controle->mapToGlobal(position), QPoint(), QPoint(0, -120 * crans),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&evenement);
    qApp->notify(controle, &evenement);
}

} // namespace TestSupport
