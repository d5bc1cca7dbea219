#include "ui/main/ListePourcentages.h"

#include <QAccessible>
#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScopedValueRollback>
#include <QStyle>
#include <QToolTip>

ListePourcentages::ListePourcentages(QWidget *parent)
    : QTableView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setDragEnabled(false);
    // Tab leaves the list for the next control, as in every other list box; arrows move between rows.
    setTabKeyNavigation(false);
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setMinimumSectionSize(1);
}

void ListePourcentages::DefinirLargeurs(const QList<int> &pourcents)
{
    mPourcents = pourcents;
    AppliquerLargeurs();
}

void ListePourcentages::DefinirHauteurLigne(int hauteur)
{
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(hauteur);
}

bool ListePourcentages::viewportEvent(QEvent *evenement)
{
    // A cell cut with "…" (a long message of the log, a long label of the preview) shows its whole text in a
    // tooltip; a cell shown whole shows none.
    if (evenement->type() == QEvent::ToolTip) {
        const auto *aide = static_cast<QHelpEvent *>(evenement);
        const QModelIndex index = indexAt(aide->pos());
        const QString texte = index.data(Qt::DisplayRole).toString();
        const QRect cellule = visualRect(index);
        // The item's text is drawn inside the focus frame's margins on both sides.
        const int marges = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
        if (index.isValid() && fontMetrics().horizontalAdvance(texte) + marges > cellule.width())
            QToolTip::showText(aide->globalPos(), texte, viewport(), cellule);
        else
            QToolTip::hideText();
        return true;
    }
    // The viewport narrows when the vertical scroll bar appears: the widths follow it, not the whole list.
    const bool traite = QTableView::viewportEvent(evenement);
    if (evenement->type() == QEvent::Resize)
        AppliquerLargeurs();
    return traite;
}

void ListePourcentages::AppliquerLargeurs()
{
    if (mPourcents.isEmpty() || !model())
        return;
    const int largeur = viewport()->width();
    int restant = largeur;
    for (int i = 0; i < mPourcents.size() && i < model()->columnCount(); ++i) {
        const bool derniere = i == mPourcents.size() - 1;
        const int colonne = derniere ? restant : largeur * mPourcents[i] / 100;
        horizontalHeader()->resizeSection(i, qMax(1, colonne));
        restant -= colonne;
    }
}

void ListePourcentages::currentChanged(const QModelIndex &courant, const QModelIndex &precedent)
{
    // The table view's own handling reports every new current cell as focused, before it scrolls to it and whether
    // or not the list is shown or has the focus; it is left out, and the report made here once the cell is in view.
    QAbstractItemView::currentChanged(courant, precedent);
    if (!mParUtilisateur || !courant.isValid() || !hasFocus() || !QAccessible::isActive())
        return;
    // The cell told by its place among the list's children as the toolkit counts them (a row of column headers and
    // a column of row headers first), from its row in the model: a list whose model holds a window on more lines
    // (the preview) counts its rows by line, its children by the rows of the window.
    QAccessibleEvent evenement(this, QAccessible::Focus);
    evenement.setChild((courant.row() + 1) * (model()->columnCount() + 1) + courant.column() + 1);
    QAccessible::updateAccessibility(&evenement);
}

void ListePourcentages::keyPressEvent(QKeyEvent *evenement)
{
    const QScopedValueRollback utilisateur(mParUtilisateur, true);
    QTableView::keyPressEvent(evenement);
}

void ListePourcentages::mousePressEvent(QMouseEvent *evenement)
{
    const QScopedValueRollback utilisateur(mParUtilisateur, true);
    QTableView::mousePressEvent(evenement);
}
