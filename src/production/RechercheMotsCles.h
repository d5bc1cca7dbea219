#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

#include <vector>

// Finds, in one pass over a text, which of a fixed list of keywords occur in it as substrings, ignoring case
// (both sides compared by simple Unicode case folding, code point by code point, as QString's case-insensitive
// search does). Built once from the keywords (an Aho–Corasick automaton), so the cost of a search depends on
// the length of the text and not on the number of keywords. An empty keyword never occurs. Texts are expected
// to be well-formed UTF-16. Immutable once built: safe to search from several threads.
class RechercheMotsCles
{
public:
    explicit RechercheMotsCles(const QStringList &motsCles);

    qsizetype NbMotsCles() const { return qsizetype(mTerminal.size()); }

    // The highest index of a keyword that occurs in the text, or -1 when none does.
    qsizetype DernierMotTrouve(QStringView texte) const;

    // Collects the keywords found over many texts: Noter each text, then MotsTrouves.
    class Releve
    {
    public:
        explicit Releve(const RechercheMotsCles &recherche);
        void Noter(QStringView texte);
        // For each keyword index, whether it occurred in at least one noted text.
        std::vector<bool> MotsTrouves() const;

    private:
        const RechercheMotsCles &mRecherche;
        std::vector<bool> mEtatsAtteints;
    };

private:
    // Calls surPosition(state) after each code unit of the text.
    template<typename Fonction>
    void Parcourir(QStringView texte, Fonction &&surPosition) const;
    qint32 Suivant(qint32 etat, quint32 classe) const;

    // Class of each folded UTF-16 code unit: 0 for a unit that occurs in no keyword.
    std::vector<quint32> mClasseDuPlie;
    // Transitions of the root, dense by class.
    std::vector<qint32> mRacine;
    // Transitions of the other states: those of state s are at [mDebutEnfants[s], mDebutEnfants[s + 1]),
    // sorted by class.
    std::vector<qint32> mDebutEnfants;
    std::vector<quint32> mClasseEnfant;
    std::vector<qint32> mCibleEnfant;
    std::vector<qint32> mEchec;
    // Highest keyword index ending at the state or at one of its proper suffixes; -1 for none.
    std::vector<qint32> mSortie;
    // States in breadth-first order (root first), so every failure link points to an earlier state.
    std::vector<qint32> mOrdreLargeur;
    // State reached at the end of each keyword; -1 for an empty keyword.
    std::vector<qint32> mTerminal;
    qint32 mDernierIndex = -1;
};
