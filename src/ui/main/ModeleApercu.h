#pragma once

#include "records/LigneEcriture.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

class QTimer;

// The preview of a run's entry lines: one row per line, the eight export fields as columns under their titles.
// The fields of a row are built when the view asks for them. A view still keeps a few bytes per row (its
// header's sections), which a million rows make a long stall: the rows come in slices of kLignesParTranche,
// the first at once and each other at a later turn of the event loop.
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
    // Replaces the rows by the lines (shared, not copied): the first slice at once, the others later.
    void Remplacer(const QList<LigneEcriture> &lignes);
    // True while some lines are still to come as rows.
    bool EnCours() const;
    // The text of a cell; empty outside the rows.
    QString Texte(int ligne, int colonne) const;

    static constexpr qsizetype kLignesParTranche = 50000;

private:
    void AjouterTranche();

    QStringList mTitres;
    QList<LigneEcriture> mLignes;
    qsizetype mNbRangees = 0; // the rows shown so far: the first lines
    QTimer *mSuite = nullptr;
};
