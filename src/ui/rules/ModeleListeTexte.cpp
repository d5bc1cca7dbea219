/*
 * A read-only table model that holds no cell text: it keeps the headers, a row count and a
 * callback, and asks the callback for a cell's text when the view draws it. The owner changes its
 * own data and then calls Reinitialiser with the new count, or CelluleModifiee for one cell, so
 * that the view reads it again. Rows get a fixed height through the size hint. AppliquerLargeurs
 * sets the column widths as percentages of the view's inner width.
 */
#include "ui/rules/ModeleListeTexte.h"

#include "records/NormalisationTexte.h"

#include <QHeaderView>
#include <QSize>
#include <QTreeView>
#include <utility>

ModeleListeTexte::ModeleListeTexte(
    const QStringList &entetes, int hauteurLigne, Cellule cellule, QObject *parent)
    : QAbstractTableModel(parent)
    , mEntetes(entetes)
    , mHauteurLigne(hauteurLigne)
    , mCellule(std::move(cellule))
{
}

void ModeleListeTexte::Reinitialiser(int nombreLignes)
{
    // The count changes between begin and end, so the view drops its rows and selection and reads
    // them again.
    beginResetModel();
    mNombreLignes = nombreLignes;
    endResetModel();
}

void ModeleListeTexte::CelluleModifiee(int ligne, int colonne)
{
    const QModelIndex cellule = index(ligne, colonne);
    Q_EMIT dataChanged(cellule, cellule, {Qt::DisplayRole});
}

void ModeleListeTexte::AppliquerLargeurs(QTreeView *vue, const QList<int> &pourcents)
{
    QHeaderView *entete = vue->header();
    entete->setSectionsClickable(false);
    entete->setSectionsMovable(false);
    entete->setStretchLastSection(true);
    entete->setSectionResizeMode(QHeaderView::Fixed);
    // The inner width, without the frame on both sides.
    const int largeur = vue->width() - 2 * vue->frameWidth();
    // The last column is skipped; it takes what is left through the stretch. For example, 846
    // inner pixels and {12, 58, 30} give 101 and 490, truncated.
    for (int c = 0; c + 1 < pourcents.size(); ++c)
        vue->setColumnWidth(c, largeur * pourcents[c] / 100);
}

int ModeleListeTexte::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent has no rows or columns under it.
    return parent.isValid() ? 0 : mNombreLignes;
}

int ModeleListeTexte::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(mEntetes.size());
}

QVariant ModeleListeTexte::data(const QModelIndex &index, int role) const
{
    // Rows past the count answer nothing.
    if (!index.isValid() || index.row() >= mNombreLignes)
        return {};
    if (role == Qt::DisplayRole)
        return NormalisationTexte::TexteAffichable(mCellule(index.row(), index.column()));
    // Width 0 leaves the width to the column; only the height is fixed.
    if (role == Qt::SizeHintRole)
        return QSize(0, mHauteurLigne);
    return {};
}

QVariant ModeleListeTexte::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < mEntetes.size())
        return mEntetes[section];
    // An accessible name is given only where one is set and not empty.
    if (orientation == Qt::Horizontal && role == Qt::AccessibleTextRole && section >= 0
        && section < mNomsAccessibles.size() && !mNomsAccessibles[section].isEmpty())
        return mNomsAccessibles[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}
