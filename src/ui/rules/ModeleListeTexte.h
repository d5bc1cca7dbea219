#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <functional>

class QTreeView;

// The rows of a rule list, read from the window's own lists when they are drawn: row i, column c shows the text
// that the window's function gives for (i, c). Rebuilding the list is one reset, whatever its length, and a row
// holds no value of its own. Columns have a header text; every row has the same height.
class ModeleListeTexte : public QAbstractTableModel
{
public:
    using Cellule = std::function<QString(int ligne, int colonne)>;

    ModeleListeTexte(const QStringList &entetes, int hauteurLigne, Cellule cellule, QObject *parent);

    // The list now has `nombreLignes` rows, all read again; the selection is cleared.
    void Reinitialiser(int nombreLignes);
    // One cell was rewritten: only that cell is drawn again, the selection stays.
    void CelluleModifiee(int ligne, int colonne);

    // Names for assistive technology of the columns whose header shows no text (a column of checks), by position;
    // an empty name leaves the header's own.
    void DefinirNomsAccessibles(const QStringList &noms) { mNomsAccessibles = noms; }

    // Gives the view the columns' widths in percent of its width (the last column takes what is left), fixed
    // for the user, and a header that does not sort.
    static void AppliquerLargeurs(QTreeView *vue, const QList<int> &pourcents);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList mEntetes;
    QStringList mNomsAccessibles;
    int mHauteurLigne;
    Cellule mCellule;
    int mNombreLignes = 0;
};
