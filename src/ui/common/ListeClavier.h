#pragma once

class QAbstractItemView;

// A list of rows (a table, or a tree of one level) as the keyboard uses it: the row picked and shown, Return in
// the field that searches it, and the arrival of the focus.
namespace ListeClavier {

// Makes `ligne` the selected and current row of `liste` and scrolls it into view.
void ChoisirLigne(QAbstractItemView *liste, int ligne);
// Return in the field that searches the list: the user goes on to the rows found, the list taking the focus with
// a row selected and current (the selected one, else the first). Nothing when the list shows no row.
void AllerAuxLignes(QAbstractItemView *liste);
// Once installed, the list reached by Tab, Shift+Tab or a shortcut with rows shown and none selected selects its
// current row (else the first): the arrows only move between rows, so a single row could not be selected
// otherwise, and the buttons that act on the selected row would stay disabled. A focus given by the program
// changes no selection.
void ChoisirALArrivee(QAbstractItemView *liste);

} // namespace ListeClavier
