#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>

// The rows of a list window as a table model: column titles, a row count and the text of a cell, all asked of
// the window, so that a cell's text is made only when the view draws it. The model holds no rows: after the
// window has changed what it shows, Recharger tells the view to read everything again. Read-only, plain text.
class ModeleTableau : public QAbstractTableModel
{
    Q_OBJECT

public:
    using NombreLignes = std::function<qsizetype()>;
    using TexteCellule = std::function<QString(qsizetype ligne, int colonne)>;

    // The most characters of a cell's text that the view is given: a list's widest column (about 330 pixels)
    // holds about 80 of the narrowest letters, and 200 hair spaces.
    static constexpr qsizetype CaracteresAffiches = 256;

    ModeleTableau(QStringList entetes, NombreLignes nombre, TexteCellule texte, QObject *parent = nullptr);

    // The rows changed: every row and cell is read again.
    void Recharger();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList mEntetes;
    NombreLignes mNombre;
    TexteCellule mTexte;
};
