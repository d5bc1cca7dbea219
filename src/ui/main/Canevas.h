#pragma once

#include <QWidget>
#include <functional>

class QPainter;

// A drawing surface that takes no keyboard focus and paints through the handler its window gives it.
class Canevas : public QWidget
{
    Q_OBJECT

public:
    explicit Canevas(QWidget *parent = nullptr);

    // Called at each paint with a painter on the canvas; nothing is painted while none is set.
    void DefinirPeinture(std::function<void(QPainter &)> peinture);

protected:
    void paintEvent(QPaintEvent *evenement) override;

private:
    std::function<void(QPainter &)> mPeinture;
};
