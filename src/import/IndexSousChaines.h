#pragma once

#include <QStringView>
#include <QtGlobal>
#include <vector>

// The substrings of a text that only grows at its end (a suffix automaton over its UTF-16 units): appending a
// unit costs amortised constant time, and telling whether a run of units occurs anywhere in the text costs time
// in proportion to the run's length, however long the text. Units are compared as they are: a caller that
// wants case ignored gives folded units on both sides. Memory grows with the text, about 60 bytes per unit.
// An allocation failure raises std::bad_alloc; the index is then only fit to be emptied or dropped.
class IndexSousChaines
{
public:
    IndexSousChaines();

    // Forgets the text; the memory is kept for the next one.
    void Vider();
    void Ajouter(char16_t unite);
    // True when the units occur in the text as one run; the empty run always does.
    bool Contient(QStringView motif) const;
    qsizetype Longueur() const { return mLongueur; }

private:
    struct Etat
    {
        qint32 longueur; // length of the longest text that leads to this state
        qint32 lien;     // suffix link; -1 for the first state
        qint32 premiere; // first of its transitions, -1 when it has none
        qint32 degre;    // number of its transitions
    };
    struct Transition
    {
        qint32 source;
        qint32 cible;
        qint32 suivante; // next transition of the same source, -1 at the end
        char16_t unite;
    };

    // A state with more transitions than this finds them through the hash table rather than its list.
    static constexpr qint32 kDegreListe = 4;

    qint32 NouvelEtat(qint32 longueur, qint32 lien);
    // Index of the transition of the state on the unit, -1 when there is none.
    qint32 Trouver(qint32 etat, char16_t unite) const;
    void AjouterTransition(qint32 etat, char16_t unite, qint32 cible);
    void Hacher(qint32 transition);
    size_t Case(qint32 etat, char16_t unite) const;

    std::vector<Etat> mEtats;
    std::vector<Transition> mTransitions;
    // Open addressing over the transitions of the states of high degree: index into mTransitions, -1 when free.
    std::vector<qint32> mTable;
    int mBitsTable = 0;
    qsizetype mNbHachees = 0;
    qint32 mDernier = 0;
    qsizetype mLongueur = 0;
};
