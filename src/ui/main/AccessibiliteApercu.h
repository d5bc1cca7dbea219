#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QPair>

class QAbstractItemView;
class QAbstractItemModel;
class QVersionNumber;

// A list whose model shows a window of many lines (the preview's, ListeApercu), as InterfaceApercu asks it: the
// list is one, and the interface knows nothing more of it than this and its view.
class LignesFenetrees
{
public:
    // The model showing the window of lines; none before the list was given one.
    virtual const QAbstractItemModel *ModeleLignes() const = 0;
    // Every line, shown or not.
    virtual qsizetype NbLignes() const = 0;
    // The line shown in the model's first row.
    virtual qsizetype Debut() const = 0;
    // The text of a cell of a line; empty outside the lines.
    virtual QString Texte(qsizetype ligne, int colonne) const = 0;
    // The line of the row chosen, -1 when none is.
    virtual qsizetype LigneCourante() const = 0;

protected:
    virtual ~LignesFenetrees() = default;
};

// What a screen reader is told of the preview's list (ListeApercu). Its model holds one screen of the run's lines,
// so the toolkit's own table interface would give a reader that screen's row count and a row's place in it ("row 3
// of 7" at the millionth line). This one counts the run's lines: its row count is theirs, and each cell's row is
// its line. Its children are the cells of the rows shown, numbered as the toolkit numbers them in its events (after
// a row and a column of headers), so that the focus event of any row names its cell.
class InterfaceApercu : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit InterfaceApercu(QAbstractItemView *liste);
    ~InterfaceApercu() override;

    // The interface for a list that gives its lines (LignesFenetrees); else none. Installed through QAccessible::installFactory (Installer).
    static QAccessibleInterface *Fabriquer(const QString &classe, QObject *objet);
    // Whether the toolkit of version `versionQt` is one this interface is written for: the table and cell
    // interfaces of Qt 6, the cells' events told by their index among the rows shown.
    static bool Necessaire(const QVersionNumber &versionQt);
    // Installs the factory once, when the running toolkit needs it.
    static void Installer();

    void *interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *enfant) const override;
    QAccessibleInterface *focusChild() const override;

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int ligne, int colonne) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface *> selectedCells() const override;
    QString columnDescription(int colonne) const override;
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int ligne) const override;
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *) override { }

private:
    QAbstractItemView *Liste() const;
    // The list's lines, none while it has no model of lines.
    const LignesFenetrees *Lignes() const;

    // The cells given out, by line and column, kept so that a reader holds the same cell twice.
    mutable QHash<QPair<qsizetype, int>, QAccessible::Id> mCellules;
};
