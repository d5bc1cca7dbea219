#include "ui/main/ModeleApercu.h"

#include "outputs/ExportEcritures.h"
#include "records/NormalisationTexte.h"

#include <QHeaderView>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <algorithm>
#include <limits>

ModeleApercu::ModeleApercu(QObject *parent)
    : QAbstractTableModel(parent)
    , mTitres(1)
{
}

int ModeleApercu::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mNbRangees;
}

int ModeleApercu::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(mTitres.size());
}

QVariant ModeleApercu::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= mNbRangees)
        return {};
    if (role == Qt::DisplayRole)
        return NormalisationTexte::TexteAffichable(Texte(mDebut + index.row(), index.column()));
    return {};
}

QVariant ModeleApercu::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= mTitres.size())
        return {};
    return mTitres[section];
}

void ModeleApercu::DefinirTitres(const QStringList &titres)
{
    beginResetModel();
    mTitres = titres;
    endResetModel();
}

int ModeleApercu::Rangees(qsizetype debut, int taille) const
{
    return static_cast<int>(std::clamp<qsizetype>(mLignes.size() - debut, 0, taille));
}

void ModeleApercu::Remplacer(const LignesLot &lignes)
{
    beginResetModel();
    mLignes = lignes;
    mDebut = 0;
    mNbRangees = Rangees(0, mTaille);
    endResetModel();
}

void ModeleApercu::DefinirFenetre(qsizetype debut, int taille)
{
    taille = std::max(1, taille);
    debut = std::clamp<qsizetype>(debut, 0, std::max<qsizetype>(0, mLignes.size() - 1));
    const bool deplacee = debut != mDebut;
    const int rangees = Rangees(debut, taille);
    if (rangees < mNbRangees) {
        beginRemoveRows({}, rangees, mNbRangees - 1);
        mDebut = debut;
        mNbRangees = rangees;
        endRemoveRows();
    } else if (rangees > mNbRangees) {
        beginInsertRows({}, mNbRangees, rangees - 1);
        mDebut = debut;
        mNbRangees = rangees;
        endInsertRows();
    }
    mDebut = debut;
    mTaille = taille;
    // The rows now hold other lines: one screen to paint again.
    if (deplacee && mNbRangees > 0)
        Q_EMIT dataChanged(index(0, 0), index(mNbRangees - 1, columnCount() - 1), {Qt::DisplayRole});
}

QString ModeleApercu::Texte(qsizetype ligne, int colonne) const
{
    if (ligne < 0 || ligne >= mLignes.size())
        return {};
    const QStringList champs = ExportEcritures::ChampsLigne(mLignes[ligne]);
    return colonne >= 0 && colonne < champs.size() ? champs[colonne] : QString();
}

ListeApercu::ListeApercu(QWidget *parent)
    : ListePourcentages(parent)
{
    // The scroll bar counts lines (one step a line), which the model's window follows.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // A reader is told the run's lines, not the screen of them the model holds.
    InterfaceApercu::Installer();
}

void ListeApercu::DefinirModele(ModeleApercu *modele)
{
    mModele = modele;
    mLigneCourante = -1;
    setModel(modele);
}

qsizetype ListeApercu::NbLignes() const
{
    return mModele ? mModele->NbLignes() : 0;
}

qsizetype ListeApercu::Debut() const
{
    return mModele ? mModele->Debut() : 0;
}

QString ListeApercu::Texte(qsizetype ligne, int colonne) const
{
    return mModele ? mModele->Texte(ligne, colonne) : QString();
}

int ListeApercu::RangeesEntieres() const
{
    return std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()));
}

void ListeApercu::Placer(qsizetype debut)
{
    if (!mModele)
        return;
    const int entieres = RangeesEntieres();
    // The last lines fill the viewport's whole rows; the row cut by its bottom edge is one more in the window.
    const qsizetype dernierDebut
        = std::clamp<qsizetype>(mModele->NbLignes() - entieres, 0, std::numeric_limits<int>::max());
    {
        const QScopedValueRollback synchro(mSynchro, true);
        mModele->DefinirFenetre(std::clamp<qsizetype>(debut, 0, dernierDebut), entieres + 1);
        QScrollBar *barre = verticalScrollBar();
        barre->setRange(0, static_cast<int>(dernierDebut));
        barre->setSingleStep(1);
        barre->setPageStep(entieres);
        barre->setValue(static_cast<int>(mModele->Debut()));
        // The window's rows are all in view: the rows are never offset.
        verticalHeader()->setOffset(0);
        // The scroll area shows or hides its bar at a later turn of the event loop; a page painted before would
        // show many lines without a bar. Asking the policy again places it now.
        if (isVisible() && verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded
            && barre->isVisible() != (dernierDebut > 0))
            setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    SuivreLigneCourante();
}

void ListeApercu::SuivreLigneCourante()
{
    QItemSelectionModel *selection = selectionModel();
    if (!mModele || !selection)
        return;
    const QScopedValueRollback synchro(mSynchro, true);
    const qsizetype rangee = mLigneCourante - mModele->Debut();
    if (mLigneCourante >= 0 && rangee >= 0 && rangee < mModele->rowCount()) {
        const QModelIndex index
            = mModele->index(static_cast<int>(rangee), std::max(0, currentIndex().column()));
        if (index != currentIndex() || !selection->isRowSelected(index.row()))
            selection->setCurrentIndex(
                index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else if (currentIndex().isValid() || selection->hasSelection()) {
        // The chosen line is out of the window: no row of the window stands for it.
        selection->clear();
    }
}

void ListeApercu::MontrerLigne(qsizetype ligne)
{
    if (!mModele)
        return;
    const qsizetype debut = mModele->Debut();
    const int entieres = RangeesEntieres();
    if (ligne < debut)
        Placer(ligne);
    else if (ligne >= debut + entieres)
        Placer(ligne - entieres + 1);
}

void ListeApercu::reset()
{
    ListePourcentages::reset();
    mLigneCourante = -1;
    const QScopedValueRollback synchro(mSynchro, true);
    verticalScrollBar()->setValue(0);
}

void ListeApercu::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!mModele) {
        ListePourcentages::scrollTo(index, hint);
        return;
    }
    // The columns fit the width: only the lines scroll. The view's own following of the chosen line (mSynchro)
    // asks to show that line's new row, which the window already shows: the window then stays where it was put.
    if (!mSynchro && index.isValid() && index.model() == mModele)
        MontrerLigne(mModele->Debut() + index.row());
}

void ListeApercu::updateGeometries()
{
    // The table sets its scroll bar for the window's rows; it is set again for the lines.
    {
        const QScopedValueRollback synchro(mSynchro, true);
        ListePourcentages::updateGeometries();
    }
    if (mModele)
        Placer(mModele->Debut());
}

void ListeApercu::scrollContentsBy(int dx, int dy)
{
    if (!mModele) {
        ListePourcentages::scrollContentsBy(dx, dy);
        return;
    }
    if (dx != 0)
        ListePourcentages::scrollContentsBy(dx, 0);
    if (dy != 0 && !mSynchro)
        Placer(verticalScrollBar()->value());
}

QModelIndex ListeApercu::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex parDefaut = ListePourcentages::moveCursor(action, modifiers);
    if (!mModele || mModele->NbLignes() == 0)
        return parDefaut;
    const bool choisie = mLigneCourante >= 0;
    const qsizetype depart = choisie ? mLigneCourante : mModele->Debut();
    qsizetype cible = depart;
    switch (action) {
    case MoveUp:
        cible = choisie ? depart - 1 : depart;
        break;
    case MoveDown:
        cible = choisie ? depart + 1 : depart;
        break;
    case MovePageUp:
        cible = depart - RangeesEntieres();
        break;
    case MovePageDown:
        cible = depart + RangeesEntieres();
        break;
    case MoveHome:
        if (modifiers & Qt::ControlModifier)
            cible = 0;
        break;
    case MoveEnd:
        if (modifiers & Qt::ControlModifier)
            cible = mModele->NbLignes() - 1;
        break;
    default:
        return parDefaut;
    }
    cible = std::clamp<qsizetype>(cible, 0, mModele->NbLignes() - 1);
    const int colonne = parDefaut.isValid() ? parDefaut.column() : std::max(0, currentIndex().column());
    MontrerLigne(cible);
    return mModele->index(static_cast<int>(cible - mModele->Debut()), colonne);
}

void ListeApercu::currentChanged(const QModelIndex &courant, const QModelIndex &precedent)
{
    if (mSynchro) {
        // The same line in another row of the window: nothing the user did, nothing to report.
        QAbstractItemView::currentChanged(courant, precedent);
        return;
    }
    // Noted first: the base's handling may lay the list out again, which follows the line chosen.
    mLigneCourante = courant.isValid() && mModele ? mModele->Debut() + courant.row() : -1;
    ListePourcentages::currentChanged(courant, precedent);
}
