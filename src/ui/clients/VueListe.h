#pragma once

#include <QList>
#include <QTableView>

// The list box of the list windows: a table with a header row, one row selectable at a time, no grid, no
// horizontal scroll bar, rows of a fixed height, and columns whose widths are percentages of the visible width,
// applied again whenever that width changes (a vertical scroll bar appearing, for one). The user cannot resize
// or move the columns, and a header click never sorts the rows: the window is told through sectionClicked and
// sorts them itself.
class VueListe : public QTableView
{
    Q_OBJECT

public:
    explicit VueListe(QWidget *parent = nullptr);

    // The widths of the columns in percent of the visible width, in column order, and the height of a row.
    void DefinirColonnes(const QList<int> &pourcentages, int hauteurLigne);
    // The selected row, or -1.
    qsizetype LigneSelectionnee() const;

protected:
    bool viewportEvent(QEvent *evenement) override;

private:
    void AppliquerLargeurs();

    QList<int> mPourcentages;
};
