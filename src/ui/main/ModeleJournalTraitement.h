#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

// The rows of the on-screen processing log: a level symbol (first line of a message only) and one line of text.
class ModeleJournalTraitement : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The columns' titles, "Niveau" and "Message": the header is not shown, but a screen reader names a cell's
    // column by them.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void Vider();
    // Appends rows, one per element: (symbol, text).
    void Ajouter(const QList<std::pair<QString, QString>> &lignes);
    // The text of a cell; empty outside the rows.
    QString Texte(int ligne, int colonne) const;

private:
    QList<std::pair<QString, QString>> mLignes;
};
