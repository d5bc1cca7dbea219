/*
 * Stores the handler DefinirPeinture receives and, at each paint event, runs it with an
 * antialiased painter; setting one schedules a repaint.
 */
#include "ui/main/Canevas.h"

#include <QPainter>

Canevas::Canevas(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void Canevas::DefinirPeinture(std::function<void(QPainter &)> peinture)
{
    mPeinture = std::move(peinture);
    update();
}

void Canevas::paintEvent(QPaintEvent *)
{
    if (!mPeinture)
        return;
    QPainter peintre(this);
    peintre.setRenderHint(QPainter::Antialiasing);
    mPeinture(peintre);
}
