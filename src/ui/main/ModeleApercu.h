#pragma once

#include "records/LigneEcriture.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// The preview of a run's entry lines: one row per line, the eight export fields as columns under their titles.
// The fields of a row are built when the view asks for them, so a batch of any size is shown at once.
class ModeleApercu : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit ModeleApercu(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void DefinirTitres(const QStringList &titres);
    // Replaces the rows by the lines (copied).
    void Remplacer(const QList<LigneEcriture> &lignes);
    // The text of a cell; empty outside the rows.
    QString Texte(int ligne, int colonne) const;

private:
    QStringList mTitres;
    QList<LigneEcriture> mLignes;
};
