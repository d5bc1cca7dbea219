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
    // Above this many entries (states x character classes), or beyond 65,536 states, the full transition table
    // is not built and the search follows failure links instead: same answers, bounded memory (8 MB at most).
    static constexpr qsizetype kLimiteTableComplete = qsizetype(1) << 22;

    explicit RechercheMotsCles(
        const QStringList &motsCles, qsizetype limiteTableComplete = kLimiteTableComplete);

    qsizetype NbMotsCles() const { return qsizetype(mTerminal.size()); }
    bool TableComplete() const { return !mTable.empty(); }

    // The highest index of a keyword that occurs in the text, or -1 when none does.
    qsizetype DernierMotTrouve(QStringView texte) const;

    // Collects the keywords found over many texts: Noter each text, then MotsTrouves.
    class Releve
    {
    public:
        explicit Releve(const RechercheMotsCles &recherche);
        // Notes the keywords of the text and answers the highest index among them (-1 for none), as
        // DernierMotTrouve does, in the same single pass.
        qsizetype Noter(QStringView texte);
        // For each keyword index, whether it occurred in at least one noted text.
        std::vector<bool> MotsTrouves() const;

    private:
        const RechercheMotsCles &mRecherche;
        std::vector<bool> mEtatsAtteints;
    };

private:
    // Calls surPosition(state) after each code unit of the text.
    template <typename Fonction> void Parcourir(QStringView texte, Fonction &&surPosition) const;
    qint32 Suivant(qint32 etat, quint32 classe) const
    {
        if (!mTable.empty())
            return mTable[size_t(etat) * mRacine.size() + classe];
        return SuivantParLiens(etat, classe);
    }
    qint32 SuivantParLiens(qint32 etat, quint32 classe) const;

    // Class of each UTF-16 code unit as read, that is of its folded form (surrogates are folded by pairs
    // before this lookup): 0 for a unit that occurs in no folded keyword.
    std::vector<quint32> mClasse;
    // Transitions of the root, dense by class.
    std::vector<qint32> mRacine;
    // When not empty, the transition of every state for every class, at state * number of classes + class.
    std::vector<quint16> mTable;
    // Without the full table, the transitions of the other states: those of state s are at
    // [mDebutEnfants[s], mDebutEnfants[s + 1]), sorted by class.
    std::vector<qint32> mDebutEnfants;
    std::vector<quint32> mClasseEnfant;
    std::vector<qint32> mCibleEnfant;
    // Failure link of each state. States are numbered breadth first, root 0, so a link points to a lower number.
    std::vector<qint32> mEchec;
    // Highest keyword index ending at the state or at one of its proper suffixes; -1 for none.
    std::vector<qint32> mSortie;
    // State reached at the end of each keyword; -1 for an empty keyword.
    std::vector<qint32> mTerminal;
    qint32 mDernierIndex = -1;
};
