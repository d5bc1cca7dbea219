/*
 * Gives a screen reader a table view of the preview list that counts every line of the run, not
 * just the rows on screen. The list is cast to LignesFenetrees, and each model row stands for line
 * Debut() + row. InterfaceApercu is made by Fabriquer, which Installer registers once on Qt 6. It
 * turns child indexes into cells through cellAt. cellAt creates CelluleApercu objects, registers
 * them and keeps their ids by line and column. Each cell holds the list through a QPointer and
 * asks it again on every call, so once the list is destroyed its cells give empty text and
 * rectangles.
 */
#include "ui/main/AccessibiliteApercu.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QPointer>
#include <QVersionNumber>

namespace {

// The lines of a list, none while it has no model of lines. Asked at each use: a list being destroyed is no
// longer one.
const LignesFenetrees *LignesDe(const QAbstractItemView *liste)
{
    // A cross-cast from the view to the lines interface; a null list, once its QPointer has
    // cleared, gives null here.
    const auto *lignes = dynamic_cast<const LignesFenetrees *>(liste);
    return lignes && lignes->ModeleLignes() ? lignes : nullptr;
}

// One cell of the preview: a line's field. Its text is read from the model each time, so it stays its line's
// whatever row shows that line; it has a place on screen only while its line is shown.
class CelluleApercu : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    CelluleApercu(QAbstractItemView *liste, qsizetype ligne, int colonne)
        : mListe(liste)
        , mLigne(ligne)
        , mColonne(colonne)
    {
    }

    bool isValid() const override
    {
        const LignesFenetrees *lignes = LignesDe(mListe);
        // Valid while its line exists in the run, whether or not it is on screen.
        return lignes && mLigne < lignes->NbLignes();
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return mListe ? mListe->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(mListe.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text quoi) const override
    {
        const LignesFenetrees *lignes = LignesDe(mListe);
        if (!lignes || (quoi != QAccessible::Name && quoi != QAccessible::Value))
            return {};
        // Name and Value both give the line's text, read through Texte, which answers for lines
        // that are not shown too.
        return lignes->Texte(mLigne, mColonne);
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        const QModelIndex index = Index();
        if (!index.isValid())
            return {};
        // visualRect is in viewport coordinates; accessibility wants screen coordinates, hence the
        // mapping.
        const QRect r = mListe->visualRect(index);
        return QRect(mListe->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State etat;
        if (!mListe)
            return etat;
        etat.selectable = true;
        etat.focusable = true;
        etat.selected = isSelected();
        const QModelIndex index = Index();
        // A line scrolled out of the model's window has no index and is reported both invisible
        // and offscreen.
        etat.invisible = !index.isValid();
        etat.offscreen = !index.isValid();
        etat.focused = index.isValid() && mListe->hasFocus() && mListe->currentIndex() == index;
        return etat;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface *>(this)
                                                       : nullptr;
    }

    bool isSelected() const override
    {
        const auto *lignes = dynamic_cast<const LignesFenetrees *>(mListe.data());
        // Compared as whole-run line numbers, so a cell stays selected even while its line is off
        // screen.
        return lignes && lignes->LigneCourante() == mLigne;
    }
    QList<QAccessibleInterface *> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return mColonne; }
    int rowIndex() const override { return static_cast<int>(mLigne); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

    // The row showing the line, invalid when the line is not shown.
    QModelIndex Index() const
    {
        const LignesFenetrees *lignes = LignesDe(mListe);
        if (!lignes || mLigne < lignes->Debut()
            || mLigne - lignes->Debut() >= lignes->ModeleLignes()->rowCount())
            return {};
        return lignes->ModeleLignes()->index(static_cast<int>(mLigne - lignes->Debut()), mColonne);
    }

private:
    QPointer<QAbstractItemView> mListe;
    qsizetype mLigne;
    int mColonne;
};

// Past this many cells given out, those kept are let go (a reader walking a million lines would keep them all).
constexpr qsizetype kCellulesGardees = 4096;

} // namespace

InterfaceApercu::InterfaceApercu(QAbstractItemView *liste)
    : QAccessibleWidget(liste, QAccessible::Table)
{
}

InterfaceApercu::~InterfaceApercu()
{
    // Every registered cell is deleted by its id, so none outlives the table that gave it out.
    for (const QAccessible::Id id : std::as_const(mCellules))
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface *InterfaceApercu::Fabriquer(const QString &, QObject *objet)
{
    auto *liste = qobject_cast<QAbstractItemView *>(objet);
    // Any other object gets null, which leaves it to the toolkit's own interfaces.
    return liste && dynamic_cast<LignesFenetrees *>(liste) ? new InterfaceApercu(liste) : nullptr;
}

bool InterfaceApercu::Necessaire(const QVersionNumber &versionQt)
{
    return versionQt.majorVersion() == 6;
}

void InterfaceApercu::Installer()
{
    // Set before the version test, so later calls return at once whether or not the factory went
    // in.
    static bool installee = false;
    if (installee)
        return;
    installee = true;
    if (Necessaire(QVersionNumber::fromString(QString::fromLatin1(qVersion()))))
        QAccessible::installFactory(&InterfaceApercu::Fabriquer);
}

QAbstractItemView *InterfaceApercu::Liste() const
{
    // The constructor only takes a QAbstractItemView, so the widget can be cast back to one.
    return static_cast<QAbstractItemView *>(widget());
}

const LignesFenetrees *InterfaceApercu::Lignes() const
{
    return LignesDe(Liste());
}

void *InterfaceApercu::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

// The toolkit tells a cell of a table by its index among the table's children as it counts them: a first row of
// column headers and a first column of row headers (a corner first), then the cells of each row of the model,
// here the rows shown. The children are numbered the same way, the headers left without an interface (the
// column's title is told with its cells), so that each of its events names the cell it is about.
int InterfaceApercu::childCount() const
{
    const LignesFenetrees *lignes = Lignes();
    const QAbstractItemModel *modele = lignes ? lignes->ModeleLignes() : nullptr;
    // One extra row and column stand for the headers: 7 rows by 3 columns give 8 × 4 = 32
    // children.
    return modele ? (modele->rowCount() + 1) * (modele->columnCount() + 1) : 0;
}

QAccessibleInterface *InterfaceApercu::child(int index) const
{
    const LignesFenetrees *lignes = Lignes();
    const int colonnes = lignes ? lignes->ModeleLignes()->columnCount() : 0;
    if (colonnes == 0 || index < 0 || index >= childCount())
        return nullptr;
    // With 3 columns the stride is 4: index 9 gives row 1 and column 0, so line Debut + 1. Index 4
    // (column −1) and indexes 0 to 3 (row −1) are headers and get no interface.
    const int rangee = index / (colonnes + 1) - 1;
    const int colonne = index % (colonnes + 1) - 1;
    if (rangee < 0 || colonne < 0)
        return nullptr;
    return cellAt(static_cast<int>(lignes->Debut() + rangee), colonne);
}

int InterfaceApercu::indexOfChild(const QAccessibleInterface *enfant) const
{
    const LignesFenetrees *lignes = Lignes();
    // tableCellInterface is not const, hence the cast. Only a cell whose table is this interface
    // is then taken as a CelluleApercu.
    auto *cellule = enfant ? const_cast<QAccessibleInterface *>(enfant)->tableCellInterface() : nullptr;
    if (!lignes || !cellule || cellule->table() != this)
        return -1;
    const QModelIndex index = static_cast<const CelluleApercu *>(enfant)->Index();
    // The inverse of child(): row 1, column 0 with 3 columns gives 2 × 4 + 0 + 1 = 9.
    return index.isValid()
        ? (index.row() + 1) * (lignes->ModeleLignes()->columnCount() + 1) + index.column() + 1
        : -1;
}

QAccessibleInterface *InterfaceApercu::focusChild() const
{
    const QAbstractItemView *liste = Liste();
    const QModelIndex courant = liste->currentIndex();
    const LignesFenetrees *lignes = Lignes();
    if (!liste->hasFocus() || !lignes || !courant.isValid())
        return nullptr;
    // The current model row is turned back into its line number before the cell is looked up.
    return cellAt(static_cast<int>(lignes->Debut() + courant.row()), courant.column());
}

QAccessibleInterface *InterfaceApercu::cellAt(int ligne, int colonne) const
{
    const LignesFenetrees *lignes = Lignes();
    // Bounds are checked against the whole run, so cells can be asked for lines that are not
    // shown.
    if (!lignes || ligne < 0 || ligne >= lignes->NbLignes() || colonne < 0
        || colonne >= lignes->ModeleLignes()->columnCount())
        return nullptr;
    const QPair<qsizetype, int> cle(ligne, colonne);
    // The same line and column always give back the interface already handed out, while it is
    // still kept.
    if (const auto trouvee = mCellules.constFind(cle); trouvee != mCellules.constEnd())
        return QAccessible::accessibleInterface(trouvee.value());
    // Once 4096 ids are held, all of them are deleted and the map starts again empty.
    if (mCellules.size() >= kCellulesGardees) {
        for (const QAccessible::Id id : std::as_const(mCellules))
            QAccessible::deleteAccessibleInterface(id);
        mCellules.clear();
    }
    auto *cellule = new CelluleApercu(Liste(), ligne, colonne);
    mCellules.insert(cle, QAccessible::registerAccessibleInterface(cellule));
    return cellule;
}

int InterfaceApercu::selectedCellCount() const
{
    // At most one row is ever selected, so this is either zero or the column count.
    return selectedRowCount() * columnCount();
}

QList<QAccessibleInterface *> InterfaceApercu::selectedCells() const
{
    QList<QAccessibleInterface *> cellules;
    for (const int ligne : selectedRows())
        for (int colonne = 0; colonne < columnCount(); ++colonne)
            cellules.append(cellAt(ligne, colonne));
    return cellules;
}

QString InterfaceApercu::columnDescription(int colonne) const
{
    const LignesFenetrees *lignes = Lignes();
    return lignes ? lignes->ModeleLignes()->headerData(colonne, Qt::Horizontal).toString() : QString();
}

int InterfaceApercu::selectedRowCount() const
{
    return static_cast<int>(selectedRows().size());
}

int InterfaceApercu::columnCount() const
{
    const LignesFenetrees *lignes = Lignes();
    return lignes ? lignes->ModeleLignes()->columnCount() : 0;
}

int InterfaceApercu::rowCount() const
{
    const LignesFenetrees *lignes = Lignes();
    // The run's line count, not the model's row count; this is what a reader announces.
    return lignes ? static_cast<int>(lignes->NbLignes()) : 0;
}

QList<int> InterfaceApercu::selectedRows() const
{
    const LignesFenetrees *lignes = Lignes();
    const qsizetype ligne = lignes ? lignes->LigneCourante() : -1;
    // Only the current line counts as selected; -1, or a line past the end, gives no rows.
    return ligne >= 0 && ligne < rowCount() ? QList<int> {static_cast<int>(ligne)} : QList<int> {};
}

bool InterfaceApercu::isRowSelected(int ligne) const
{
    const LignesFenetrees *lignes = Lignes();
    // Checking ligne ≥ 0 keeps a LigneCourante of −1 (none chosen) from matching.
    return ligne >= 0 && lignes && lignes->LigneCourante() == ligne;
}
