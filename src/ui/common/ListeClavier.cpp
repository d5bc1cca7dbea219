/*
 * Keyboard helpers for item views. ChoisirLigne selects a row, makes it current and scrolls to it.
 * AllerAuxLignes and the focus filter both go through ChoisirLigne. The filter object is parented
 * to the list, so it goes with the list.
 */
#include "ui/common/ListeClavier.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFocusEvent>
#include <QItemSelectionModel>

namespace ListeClavier {

namespace {

// Watches the list's focus for ChoisirALArrivee; owned by the list.
class Arrivee : public QObject
{
public:
    explicit Arrivee(QAbstractItemView *liste)
        : QObject(liste)
        , mListe(liste)
    {
    }

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        if (evenement->type() == QEvent::FocusIn) {
            const Qt::FocusReason raison = static_cast<QFocusEvent *>(evenement)->reason();
            const QItemSelectionModel *selection = mListe->selectionModel();
            // Only Tab, Shift+Tab and shortcut arrivals count. A focus set by code, such as
            // AllerAuxLignes' OtherFocusReason, leaves the selection alone, and an existing
            // selection is kept.
            if ((raison == Qt::TabFocusReason || raison == Qt::BacktabFocusReason
                    || raison == Qt::ShortcutFocusReason)
                && mListe->model() && selection && mListe->model()->rowCount() > 0
                && !selection->hasSelection()) {
                const QModelIndex courante = mListe->currentIndex();
                ChoisirLigne(mListe, courante.isValid() ? courante.row() : 0);
            }
        }
        // The event is never consumed: the list still takes the focus as usual.
        return QObject::eventFilter(objet, evenement);
    }

private:
    QAbstractItemView *mListe;
};

} // namespace

void ChoisirLigne(QAbstractItemView *liste, int ligne)
{
    const QModelIndex index = liste->model()->index(ligne, 0);
    liste->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    liste->scrollTo(index);
}

void AllerAuxLignes(QAbstractItemView *liste)
{
    const int lignes = liste->model() ? liste->model()->rowCount() : 0;
    if (lignes == 0)
        return;
    const QModelIndexList choisies = liste->selectionModel()->selectedRows();
    // A selected row at or beyond the row count falls back to row 0. For example, row 12 with 10
    // rows shown becomes row 0.
    const int ligne = choisies.isEmpty() ? 0 : choisies.first().row();
    ChoisirLigne(liste, ligne < lignes ? ligne : 0);
    liste->setFocus(Qt::OtherFocusReason);
}

void ChoisirALArrivee(QAbstractItemView *liste)
{
    liste->installEventFilter(new Arrivee(liste));
}

} // namespace ListeClavier
