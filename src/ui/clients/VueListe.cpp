/*
 * Sets up a table view as a single-selection list without editing, sorting or dragging, whose
 * column widths follow percentages of the viewport width. DefinirColonnes stores the percentages
 * and the row height and applies them. Each viewport resize applies them again, so the columns
 * follow the visible width.
 */
#include "ui/clients/VueListe.h"

#include <QEvent>
#include <QHeaderView>

VueListe::VueListe(QWidget *parent)
    : QTableView(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setShowGrid(false);
    setSortingEnabled(false);
    setDragEnabled(false);
    // Tab leaves the list for the next control, as in every other list box; arrows move between rows.
    setTabKeyNavigation(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setFrameShape(QFrame::StyledPanel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setStretchLastSection(false);
}

void VueListe::DefinirColonnes(const QList<int> &pourcentages, int hauteurLigne)
{
    mPourcentages = pourcentages;
    verticalHeader()->setMinimumSectionSize(hauteurLigne);
    verticalHeader()->setDefaultSectionSize(hauteurLigne);
    // Fixed sections keep the computed widths; the user cannot drag them.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    AppliquerLargeurs();
}

qsizetype VueListe::LigneSelectionnee() const
{
    // Without a model there is no selection model, and the answer is -1.
    if (!selectionModel())
        return -1;
    const QModelIndexList lignes = selectionModel()->selectedRows();
    return lignes.isEmpty() ? -1 : lignes.first().row();
}

bool VueListe::viewportEvent(QEvent *evenement)
{
    // The widths are recomputed before the base class handles the resize.
    if (evenement->type() == QEvent::Resize)
        AppliquerLargeurs();
    return QTableView::viewportEvent(evenement);
}

void VueListe::AppliquerLargeurs()
{
    const int largeur = viewport()->width();
    int restant = largeur;
    for (qsizetype i = 0; i < mPourcentages.size(); ++i) {
        // The last column takes what rounding left, so the columns fill the width exactly.
        const int colonne = i + 1 == mPourcentages.size() ? restant : largeur * mPourcentages.at(i) / 100;
        // A negative share becomes a zero width, as when the percentages add up to more than 100.
        horizontalHeader()->resizeSection(static_cast<int>(i), std::max(colonne, 0));
        restant -= colonne;
    }
}
