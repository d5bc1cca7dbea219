#pragma once

#include "ui/clients/LignesListe.h"
#include "ui/clients/ListeAffichee.h"
#include "ui/common/attente/AttenteFenetre.h"

#include <QList>
#include <algorithm>
#include <functional>
#include <utility>

class QWidget;

// The rows of a list window of records of type T (LignesListe), over the records read and shown (ListeAffichee):
// the window gives the texts of a record's cells and the row its frame has selected.
template <typename T> class LignesEnregistrements : public LignesListe
{
public:
    using Cellules = std::function<QStringList(const T &)>;
    using LigneSelectionnee = std::function<qsizetype()>;

    // `fenetre` waits while the records are ranked on a thread; the nouns name the records in the counter.
    LignesEnregistrements(ListeAffichee<T> &liste, Cellules cellules, LigneSelectionnee selectionnee,
        QWidget *fenetre, QString singulier, QString pluriel)
        : mListe(liste)
        , mCellules(std::move(cellules))
        , mSelectionnee(std::move(selectionnee))
        , mFenetre(fenetre)
        , mSingulier(std::move(singulier))
        , mPluriel(std::move(pluriel))
    {
    }

    // Records read and prepared (ListeAffichee::Preparer) become the rows' records.
    void Charger(typename ListeAffichee<T>::Preparation preparation)
    {
        mListe.Charger(std::move(preparation));
        ++mChargements;
    }

    void Rafraichir(const QString &recherche) override { mListe.Rafraichir(recherche); }
    // A click on a column the records were not ranked by since they were read ranks them on the worker: on long
    // texts, case-folding every text of the column is most of that first sort. The window takes no input
    // meanwhile, but the answer of a read that waited on the database may come and replace the records: the
    // worker ranks its own share of them, and its ranks are dropped when they no longer are the window's.
    void CliquerColonne(qint64 colonne) override
    {
        mListe.CliquerColonne(colonne);
        const qint64 tri = mListe.ColonneTri();
        if (mListe.RangsConnus(tri))
            return;
        const QList<T> tous = mListe.Tous();
        const quint64 chargements = mChargements;
        QList<qsizetype> rangs;
        AttenteFenetre::AttendreSurFil(
            mFenetre, [this, &tous, &rangs, tri] { rangs = mListe.PreparerRangs(tous, tri); });
        if (mChargements == chargements)
            mListe.AjouterRangs(tri, std::move(rangs));
    }
    void RemettreTri() override { mListe.DefinirTri(0, false); }
    qsizetype NombreAffiches() const override { return mListe.NombreAffiches(); }
    qsizetype NombreTous() const override { return mListe.NombreTous(); }
    QString TexteCompteur() const override { return mListe.Compteur(mSingulier, mPluriel); }
    bool LigneChoisie() const override { return Selection() != nullptr; }
    QStringList TextesLigne(qsizetype ligne) const override { return mCellules(mListe.Affiche(ligne)); }
    QString TexteCellule(qsizetype ligne, int colonne) const override
    {
        return mCellules(mListe.Affiche(ligne)).value(colonne);
    }
    qint64 IdLigne(qsizetype ligne) const override { return mListe.Affiche(ligne).Id; }
    qsizetype PlaceEnregistrement(qint64 id) override
    {
        const QList<T> &tous = mListe.Tous();
        const auto trouve = std::find_if(tous.cbegin(), tous.cend(), [id](const T &e) { return e.Id == id; });
        return trouve == tous.cend() ? -1 : mListe.Place(trouve - tous.cbegin());
    }

    // The record of the selected row, none when no row is selected.
    const T *Selection() const { return mListe.Selectionne(mSelectionnee()); }

private:
    ListeAffichee<T> &mListe;
    Cellules mCellules;
    LigneSelectionnee mSelectionnee;
    QWidget *mFenetre;
    QString mSingulier;
    QString mPluriel;
    quint64 mChargements = 0; // how many times records were loaded
};
