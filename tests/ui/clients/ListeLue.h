#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QWidget>
#include <gtest/gtest.h>

// What the list windows' tests read of a window: a control by its objectName, and the rows its list shows.
namespace ListeLue {

// The control named `nom`; a failure of the test when there is none.
template <typename T> T *C(QWidget *f, const char *nom)
{
    T *c = f->findChild<T *>(QString::fromLatin1(nom));
    EXPECT_NE(c, nullptr) << nom;
    return c;
}

// The texts of every cell of the rows shown, row by row, in order.
inline QList<QStringList> Lignes(QWidget *f)
{
    auto *liste = C<QTableView>(f, "Liste");
    QList<QStringList> lignes;
    for (int r = 0; r < liste->model()->rowCount(); ++r) {
        QStringList cellules;
        for (int c = 0; c < liste->model()->columnCount(); ++c)
            cellules.append(liste->model()->index(r, c).data().toString());
        lignes.append(cellules);
    }
    return lignes;
}

} // namespace ListeLue
