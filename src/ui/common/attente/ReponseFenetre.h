#pragma once

#include <QComboBox>
#include <QList>
#include <QPointer>
#include <QSignalBlocker>
#include <QStringList>
#include <QWidget>

// What a window does with the answer of a read that may come after the user went on (LectureSansAttente): the
// choices are kept by identifier, whatever the answer added, removed or reordered, and the focus moves at most
// once, only while the user has left it where the window put it (a screen reader says every focus change).

namespace ChoixParIdentifiant {

// The place of the element whose `Id` is `id` in `elements`, -1 when it is not there (or `id` is none).
template <typename T> qsizetype Place(const QList<T> &elements, qint64 id)
{
    if (id <= 0)
        return -1;
    for (qsizetype i = 0; i < elements.size(); ++i) {
        if (elements[i].Id == id)
            return i;
    }
    return -1;
}

// The menu's lines replaced by `lignes` without a signal, then `ligne` chosen: with the menu's signal when
// `signaler` (the choice then acts as the user's would), silently otherwise.
void Remplir(QComboBox *menu, const QStringList &lignes, int ligne, bool signaler = false);

} // namespace ChoixParIdentifiant

// Where a window last put the keyboard focus by itself.
class FocusPlace
{
public:
    // The focus put on `cible` (nothing moves when it is there already) and remembered as the window's placement.
    void Placer(QWidget *cible);
    // The focus where it is now remembered as the window's placement (a placement made by other means).
    void Retenir(QWidget *controle) { mPlace = controle; }
    // True while the focus is still on the control the window put it on: the user has not moved it since.
    bool Inchange() const;
    // After a late answer: the focus moved to `cible`, in one move, when it is still where the window put it and
    // `cible` is another control; true when it moved.
    bool Replacer(QWidget *cible);
    QWidget *Controle() const { return mPlace; }

private:
    QPointer<QWidget> mPlace;
};
