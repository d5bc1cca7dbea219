#pragma once

#include "records/NormalisationTexte.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <numeric>
#include <thread>
#include <utility>
#include <vector>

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

    // Records read and what their first refresh needs, made ready away from the window's thread (Preparer): the
    // ranks of the records in the order of one column and, when asked, their searched fields in normal form. On
    // long texts these are the slow part of a refresh (every text case-folded or normalised whole).
    struct Preparation
    {
        QList<T> Tous;
        qint64 ColonneTri = 0;
        QList<qsizetype> Rangs;
        QList<QStringList> ChampsNormalises;
    };

    // Keeps the records in the order read; shows nothing until Rafraichir.
    void Charger(QList<T> tous)
    {
        mTous = std::move(tous);
        mAffiches.clear();
        mChampsNormalises.clear();
        mRangs.clear();
    }
    void Charger(Preparation preparation)
    {
        Charger(std::move(preparation.Tous));
        if (preparation.Rangs.size() == mTous.size())
            mRangs.insert(preparation.ColonneTri, std::move(preparation.Rangs));
        if (preparation.ChampsNormalises.size() == mTous.size())
            mChampsNormalises = std::move(preparation.ChampsNormalises);
    }

    // Prepares records read for Charger: their ranks by `colonne`, their normalised fields when `normaliser`.
    // It reads nothing of the rows shown and changes nothing here, so it may run on another thread while the
    // window keeps drawing its rows, as long as the key and field functions may.
    Preparation Preparer(QList<T> tous, qint64 colonne, bool normaliser) const
    {
        Preparation preparation;
        preparation.Tous = std::move(tous);
        preparation.ColonneTri = colonne;
        preparation.Rangs = CalculerRangs(preparation.Tous, colonne);
        if (normaliser)
            preparation.ChampsNormalises = NormaliserTous(preparation.Tous);
        return preparation;
    }

    // The ranks of the records read in the order of `colonne`, to be added by AjouterRangs: computed without
    // changing anything here, so that it may run on another thread while the window draws its rows, as long as
    // nothing is loaded meanwhile; given a share of the records (Tous), while anything may be loaded meanwhile.
    // RangsConnus tells whether a column's ranks are there since the last Charger.
    bool RangsConnus(qint64 colonne) const { return mRangs.contains(colonne); }
    QList<qsizetype> PreparerRangs(qint64 colonne) const { return CalculerRangs(mTous, colonne); }
    QList<qsizetype> PreparerRangs(const QList<T> &tous, qint64 colonne) const
    {
        return CalculerRangs(tous, colonne);
    }
    void AjouterRangs(qint64 colonne, QList<qsizetype> rangs)
    {
        if (rangs.size() == mTous.size())
            mRangs.insert(colonne, std::move(rangs));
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

    // Where the record read at `indice` of Tous stands among the rows shown: its row; when the search hides it, the
    // row it would take in the current order (the number of rows when it would come last); -1 when no record was
    // read at that index.
    qsizetype Place(qsizetype indice)
    {
        if (indice < 0 || indice >= mTous.size())
            return -1;
        const qsizetype ligne = mAffiches.indexOf(indice);
        if (ligne >= 0)
            return ligne;
        // The order of Trier: ascending by rank, then by read order; descending is its exact reverse.
        const QList<qsizetype> &rangs = Rangs(mColonneTri);
        const auto avant = [&rangs](qsizetype a, qsizetype b) {
            return rangs.at(a) != rangs.at(b) ? rangs.at(a) < rangs.at(b) : a < b;
        };
        return std::count_if(mAffiches.cbegin(), mAffiches.cend(),
            [&](qsizetype i) { return mTriDescendant ? avant(indice, i) : avant(i, indice); });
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
        if (mChampsNormalises.size() != mTous.size())
            mChampsNormalises = NormaliserTous(mTous);
    }
    // Spread over the processors on a large list: on long texts the normalisation is the longest part of a read.
    // Each thread writes its own records' entries; the records and the field function are only read.
    QList<QStringList> NormaliserTous(const QList<T> &tous) const
    {
        QList<QStringList> champs(tous.size());
        QStringList *sortie = champs.data();
        const auto normaliser = [this, &tous, sortie](qsizetype debut, qsizetype fin) {
            for (qsizetype i = debut; i < fin; ++i) {
                QStringList normalises = mChamps(tous.at(i));
                for (QString &champ : normalises)
                    champ = NormalisationTexte::NormaliserTexte(champ);
                sortie[i] = std::move(normalises);
            }
        };
        const qsizetype parts = tous.size() < 4096
            ? 1
            : std::clamp<qsizetype>(static_cast<qsizetype>(std::thread::hardware_concurrency()), 1, 8);
        const qsizetype taille = (tous.size() + parts - 1) / parts;
        std::vector<std::jthread> fils;
        for (qsizetype debut = taille; debut < tous.size(); debut += taille)
            fils.emplace_back(normaliser, debut, std::min(debut + taille, tous.size()));
        normaliser(0, std::min(taille, tous.size()));
        fils.clear(); // joins
        return champs;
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
        return *mRangs.insert(colonne, CalculerRangs(mTous, colonne));
    }
    QList<qsizetype> CalculerRangs(const QList<T> &tous, qint64 colonne) const
    {
        QList<CleTri> cles;
        cles.reserve(tous.size());
        for (const T &element : tous) {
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
        QList<qsizetype> ordre(tous.size());
        std::iota(ordre.begin(), ordre.end(), qsizetype(0));
        std::stable_sort(ordre.begin(), ordre.end(), avant);
        QList<qsizetype> rangs(tous.size());
        qsizetype rang = 0;
        for (qsizetype i = 0; i < ordre.size(); ++i) {
            if (i > 0 && avant(ordre.at(i - 1), ordre.at(i)))
                ++rang;
            rangs[ordre.at(i)] = rang;
        }
        return rangs;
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
