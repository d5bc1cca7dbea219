#pragma once

#include "storage/Connexion.h"
#include "storage/VentilationRepository.h"
#include "support/EnvironnementFenetres.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QItemSelectionModel>
#include <QStringList>
#include <QTreeView>
#include <QWidget>
#include <gtest/gtest.h>

// What the tests of the rule windows share: client files and rules stored in the test database, and the rows of a
// window's list read as "cell|cell|...".
namespace OutilsRegles {

using namespace Qt::Literals::StringLiterals;

inline qint64 NouveauDossier(TestSupport::EnvironnementFenetres &env, const QString &nom,
    const QString &attente = u"471000"_s, bool actif = true)
{
    return env.Base()
        .Base()
        ->Executer("INSERT INTO dossier (raison_sociale, compte_attente, actif) VALUES (?, ?, ?)", nom,
            attente, actif ? 1 : 0)
        .DernierId;
}

// Stores a rule through the repository (which normalises its keyword) and answers its id.
inline qint64 NouvelleRegle(TestSupport::EnvironnementFenetres &env, qint64 dossierId, const QString &motCle,
    const QString &compte, qint64 ordre)
{
    RegleVentilation regle;
    regle.DossierId = dossierId;
    regle.Declencheur = motCle;
    regle.CompteAffectation = compte;
    regle.Ordre = ordre;
    VentilationRepository depot(env.Base().Base());
    EXPECT_TRUE(depot.Enregistrer(&regle)) << depot.DerniereErreur().toStdString();
    return regle.Id;
}

// The stored rules of a client file as "keyword|account|order", in order of application.
inline QStringList ReglesStockees(TestSupport::EnvironnementFenetres &env, qint64 dossierId)
{
    QStringList lignes;
    VentilationRepository depot(env.Base().Base());
    for (const RegleVentilation &r : depot.ListerParDossier(dossierId))
        lignes.append(r.Declencheur % u"|"_s % r.CompteAffectation % u"|"_s % QString::number(r.Ordre));
    return lignes;
}

template <typename T> T *Controle(const QWidget &fenetre, const char *nom)
{
    T *controle = fenetre.findChild<T *>(QString::fromLatin1(nom));
    EXPECT_NE(controle, nullptr) << nom;
    return controle;
}

inline QStringList Lignes(const QWidget &fenetre)
{
    const QAbstractItemModel *modele = Controle<QTreeView>(fenetre, "Liste")->model();
    QStringList lignes;
    for (int r = 0; r < modele->rowCount(); ++r) {
        QStringList cellules;
        for (int c = 0; c < modele->columnCount(); ++c)
            cellules.append(modele->index(r, c).data().toString());
        lignes.append(cellules.join(u'|'));
    }
    return lignes;
}

inline void SelectionnerLigne(const QWidget &fenetre, int ligne)
{
    auto *liste = Controle<QTreeView>(fenetre, "Liste");
    liste->selectionModel()->select(
        liste->model()->index(ligne, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

inline QList<int> LignesSelectionnees(const QWidget &fenetre)
{
    QList<int> lignes;
    for (const QModelIndex &index : Controle<QTreeView>(fenetre, "Liste")->selectionModel()->selectedRows())
        lignes.append(index.row());
    return lignes;
}

} // namespace OutilsRegles
