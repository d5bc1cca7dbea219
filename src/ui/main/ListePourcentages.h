#pragma once

#include <QList>
#include <QTableView>

// A read-only list of rows and columns whose column widths are given in percent of the visible width, kept so at
// every resize: one row selectable at a time, no horizontal scroll bar, columns the user cannot resize.
class ListePourcentages : public QTableView
{
    Q_OBJECT

public:
    explicit ListePourcentages(QWidget *parent = nullptr);

    // Percentages of the columns, in order; the last column takes what rounding leaves.
    void DefinirLargeurs(const QList<int> &pourcents);
    // Height of every row, in pixels.
    void DefinirHauteurLigne(int hauteur);

protected:
    bool viewportEvent(QEvent *evenement) override;

private:
    void AppliquerLargeurs();

    QList<int> mPourcents;
};
