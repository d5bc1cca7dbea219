#pragma once

#include "records/LignesLot.h"
#include "ui/main/AccessibiliteApercu.h"
#include "ui/main/ListePourcentages.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// The preview of a run's entry lines: one row per line, the eight export fields as columns under their titles, read
// from the run's own list of lines (shared, never copied) when the view asks for them.
//
// A table view keeps a few bytes and some work per row of its model (its row header's sections, even hidden), which
// a million lines make a stall of tens of milliseconds at each filling and emptying. So the model shows the view
// only a window of the lines, as many rows as the view's height holds, starting at a line the view chooses
// (ListeApercu): filling, emptying or moving through the preview costs what one screen of rows costs, whatever
// the number of lines.
class ModeleApercu : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit ModeleApercu(QObject *parent = nullptr);

    // The rows of the window: at most its size, fewer at the end of the lines.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void DefinirTitres(const QStringList &titres);
    // Replaces the lines (shared, not copied); the window goes back to the first line.
    void Remplacer(const LignesLot &lignes);
    // Every line of the preview, shown or not.
    qsizetype NbLignes() const { return mLignes.size(); }
    // The line shown in the window's first row.
    qsizetype Debut() const { return mDebut; }
    // Moves the window to start at `debut` (kept within the lines) and gives it `taille` rows at most.
    void DefinirFenetre(qsizetype debut, int taille);
    // The text of a cell of a line (its export field); empty outside the lines.
    QString Texte(qsizetype ligne, int colonne) const;

    // The window's size before a view gives it one.
    static constexpr int kTailleInitiale = 32;

private:
    int Rangees(qsizetype debut, int taille) const;

    QStringList mTitres;
    LignesLot mLignes;
    qsizetype mDebut = 0;
    int mTaille = kTailleInitiale;
    int mNbRangees = 0; // the window's rows: min(mTaille, lines from mDebut on)
};

// The preview's list: its scroll bar, its keys and its selection count the run's lines, while its model
// (ModeleApercu) holds one screen of them. The model's window follows the scroll bar; the row the user chose stays
// chosen as the window moves. A reader is told the run's lines through the lines it gives (LignesFenetrees).
class ListeApercu : public ListePourcentages, public LignesFenetrees
{
    Q_OBJECT

public:
    explicit ListeApercu(QWidget *parent = nullptr);

    void DefinirModele(ModeleApercu *modele);
    // The line of the row chosen, -1 when none is.
    qsizetype LigneCourante() const override { return mLigneCourante; }
    const QAbstractItemModel *ModeleLignes() const override { return mModele; }
    qsizetype NbLignes() const override;
    qsizetype Debut() const override;
    QString Texte(qsizetype ligne, int colonne) const override;
    // Shows `ligne` (the window moves only when it is not shown whole).
    void MontrerLigne(qsizetype ligne);

    void reset() override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

protected:
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex &courant, const QModelIndex &precedent) override;

private:
    // Rows whole in the viewport (at least one).
    int RangeesEntieres() const;
    // Moves the window to start at `debut`, the scroll bar and the chosen row following.
    void Placer(qsizetype debut);
    void SuivreLigneCourante();

    ModeleApercu *mModele = nullptr;
    qsizetype mLigneCourante = -1;
    bool mSynchro = false; // the view's own moves, not the user's
};
