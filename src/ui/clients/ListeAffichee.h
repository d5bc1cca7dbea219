#pragma once

#include "records/NormalisationTexte.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <numeric>
#include <utility>

// What a list window shows of the records it read, without any widget: every record read (Tous) and the rows
// shown (Affiche), the live search, the sort by a column and its direction, the counter and which empty state
// applies. The window reads the records once, hands them to Charger, then calls Rafraichir after each search
// keystroke, header click or re-read, and draws row i from Affiche(i).
//
// Search: the search text and each searched field are compared in the normal form of NormaliserTexte (trimmed,
// lower-cased, accents folded); a record is shown when one of its fields contains the search text; an empty
// search shows every record. The fields are normalised once per Charger (at the first search), the records not
// changing meanwhile.
//
// Sort: stable and ascending by the column's key, records with equal keys keeping the read order; descending is
// the exact reverse of ascending, equal keys included. A key is a number, then a text compared after case folding
// (case ignored, no language collation). Nothing here fails.
template <typename T> class ListeAffichee
{
public:
    struct CleTri
    {
        qint64 Nombre = 0;
        QString Texte; // compared case-folded
    };
    // The fields of a record that the search looks into, as stored.
    using ChampsRecherches = std::function<QStringList(const T &)>;
    // The key of a record for a column; the window decides what an unknown column sorts by.
    using CleColonne = std::function<CleTri(const T &, qint64 colonne)>;

    enum class EtatVide {
        Rempli,              // at least one row shown
        AucunEnregistrement, // nothing was read
        AucunResultat,       // records were read but the search leaves none
    };

    ListeAffichee(ChampsRecherches champs, CleColonne cle)
        : mChamps(std::move(champs))
        , mCle(std::move(cle))
    {
    }

    // Keeps the records in the order read; shows nothing until Rafraichir.
    void Charger(QList<T> tous)
    {
        mTous = std::move(tous);
        mAffiches.clear();
        mChampsNormalises.clear();
        mRangs.clear();
    }

    // Rebuilds the rows shown from every record read, the search text (as typed) and the sort state.
    void Rafraichir(const QString &texteRecherche)
    {
        const QString cle = NormalisationTexte::NormaliserTexte(texteRecherche);
        if (!cle.isEmpty())
            NormaliserChamps();
        QList<qsizetype> retenus;
        retenus.reserve(mTous.size());
        for (qsizetype i = 0; i < mTous.size(); ++i) {
            if (cle.isEmpty() || Correspond(mChampsNormalises.at(i), cle))
                retenus.append(i);
        }
        Trier(retenus);
        mAffiches = std::move(retenus);
    }

    // A header click: the same column reverses the direction, another column sorts ascending by it.
    void CliquerColonne(qint64 colonne)
    {
        if (colonne == mColonneTri) {
            mTriDescendant = !mTriDescendant;
        } else {
            mColonneTri = colonne;
            mTriDescendant = false;
        }
    }

    qint64 ColonneTri() const { return mColonneTri; }
    bool TriDescendant() const { return mTriDescendant; }
    void DefinirTri(qint64 colonne, bool descendant)
    {
        mColonneTri = colonne;
        mTriDescendant = descendant;
    }

    const QList<T> &Tous() const { return mTous; }
    qsizetype NombreTous() const { return mTous.size(); }
    qsizetype NombreAffiches() const { return mAffiches.size(); }
    // The record of row i; i must be a row shown.
    const T &Affiche(qsizetype i) const { return mTous.at(mAffiches.at(i)); }
    // The record of a selected row, or null when the row is negative or beyond the rows shown.
    const T *Selectionne(qsizetype ligne) const
    {
        if (ligne < 0 || ligne >= mAffiches.size())
            return nullptr;
        return &mTous.at(mAffiches.at(ligne));
    }

    // "shown sur total" while the search hides some records; otherwise "", "1 <singular>" or "n <plural>".
    QString Compteur(const QString &singulier, const QString &pluriel) const
    {
        const qsizetype affiches = mAffiches.size();
        const qsizetype total = mTous.size();
        if (affiches != total)
            return QString::number(affiches) + QStringLiteral(" sur ") + QString::number(total);
        if (total == 0)
            return {};
        if (total == 1)
            return QStringLiteral("1 ") + singulier;
        return QString::number(total) + QLatin1Char(' ') + pluriel;
    }

    EtatVide Etat() const
    {
        if (!mAffiches.isEmpty())
            return EtatVide::Rempli;
        return mTous.isEmpty() ? EtatVide::AucunEnregistrement : EtatVide::AucunResultat;
    }

private:
    // The searched fields of every record in normal form, made at the first search after a Charger.
    void NormaliserChamps()
    {
        if (mChampsNormalises.size() == mTous.size())
            return;
        mChampsNormalises.clear();
        mChampsNormalises.reserve(mTous.size());
        for (const T &element : std::as_const(mTous)) {
            QStringList normalises = mChamps(element);
            for (QString &champ : normalises)
                champ = NormalisationTexte::NormaliserTexte(champ);
            mChampsNormalises.append(std::move(normalises));
        }
    }

    static bool Correspond(const QStringList &champs, const QString &cle)
    {
        for (const QString &champ : champs) {
            if (champ.contains(cle))
                return true;
        }
        return false;
    }

    // The rank of every record read in the ascending order of a column, records with equal keys sharing a rank.
    // Computed at the first sort by that column after a Charger and kept until the next one: the records do not
    // change meanwhile, so later sorts compare integers only.
    const QList<qsizetype> &Rangs(qint64 colonne)
    {
        auto trouve = mRangs.constFind(colonne);
        if (trouve != mRangs.constEnd())
            return *trouve;
        QList<CleTri> cles;
        cles.reserve(mTous.size());
        for (const T &element : std::as_const(mTous)) {
            CleTri cle = mCle(element, colonne);
            cle.Texte = cle.Texte.toCaseFolded();
            cles.append(std::move(cle));
        }
        const auto avant = [&cles](qsizetype a, qsizetype b) {
            const CleTri &ca = cles.at(a);
            const CleTri &cb = cles.at(b);
            if (ca.Nombre != cb.Nombre)
                return ca.Nombre < cb.Nombre;
            return ca.Texte < cb.Texte;
        };
        QList<qsizetype> ordre(mTous.size());
        std::iota(ordre.begin(), ordre.end(), qsizetype(0));
        std::stable_sort(ordre.begin(), ordre.end(), avant);
        QList<qsizetype> rangs(mTous.size());
        qsizetype rang = 0;
        for (qsizetype i = 0; i < ordre.size(); ++i) {
            if (i > 0 && avant(ordre.at(i - 1), ordre.at(i)))
                ++rang;
            rangs[ordre.at(i)] = rang;
        }
        return *mRangs.insert(colonne, std::move(rangs));
    }

    // A stable sort by rank gives the order of an insertion sort with strict comparisons (equal keys keep the
    // read order), at n log n instead of n² on large lists; descending is its exact reverse.
    void Trier(QList<qsizetype> &indices)
    {
        if (indices.size() < 2)
            return;
        const QList<qsizetype> &rangs = Rangs(mColonneTri);
        std::stable_sort(indices.begin(), indices.end(),
            [&rangs](qsizetype a, qsizetype b) { return rangs.at(a) < rangs.at(b); });
        if (mTriDescendant)
            std::reverse(indices.begin(), indices.end());
    }

    ChampsRecherches mChamps;
    CleColonne mCle;
    QList<T> mTous;
    QList<QStringList> mChampsNormalises;
    QList<qsizetype> mAffiches;
    QHash<qint64, QList<qsizetype>> mRangs;
    qint64 mColonneTri = 0;
    bool mTriDescendant = false;
};
