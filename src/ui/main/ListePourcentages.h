#pragma once

#include <QList>
#include <QTableView>

// A read-only list of rows and columns whose column widths are given in percent of the visible width, kept so at
// every resize: one row selectable at a time, no horizontal scroll bar, columns the user cannot resize.
// Assistive technology is told of a new current cell only when the user moved to it (a key or a click while the list
// has the focus), once the cell has been scrolled into view; a row that the program selects, such as the last line
// of a log that grows, moves no focus.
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
    void currentChanged(const QModelIndex &courant, const QModelIndex &precedent) override;
    void keyPressEvent(QKeyEvent *evenement) override;
    void mousePressEvent(QMouseEvent *evenement) override;

private:
    void AppliquerLargeurs();

    QList<int> mPourcents;
    bool mParUtilisateur = false; // a key or a click of the user is being handled
};
