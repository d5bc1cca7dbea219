#pragma once

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <vector>

// Which keywords occur in which other keywords, found in one pass over each keyword: an Aho–Corasick automaton
// over a list of distinct, non-empty texts (compared unit for unit), whatever their number. Building costs the
// texts' characters, walking a text its characters plus the keywords found in it.
//
// The trie is numbered depth first from the sorted texts, so that the tail that a text shares with no other lies
// in consecutive states: a state keeps only its unit, the end of its subtree and the nearest keyword along its
// failure links, about 10 bytes (14 while being built) per state and at most one state per character. The
// failure links themselves serve only the building, which follows them level by level. The few states of many
// children find them through a hash table.
//
// The building reads `arret` every few thousand characters: once it holds, the building stops, nothing is kept
// and Interrompu() answers true. std::bad_alloc may escape, also for texts of more than 2^31 characters in all.
class InclusionsMotsCles
{
public:
    InclusionsMotsCles(const std::vector<QString> &textes, const std::atomic<bool> *arret);

    // True when the building was stopped: the automaton finds nothing.
    bool Interrompu() const { return mInterrompu; }
    // Number of states, the root included; 0 after an interrupted building.
    qsizetype NbEtats() const { return static_cast<qsizetype>(mCaractere.size()); }

    // Calls trouve(other) once for each other text that occurs in text `d`; false, with the walk left unfinished,
    // when `arreter` answered true (asked every few thousand characters).
    template <typename Trouve, typename Arreter> bool Parcourir(qint32 d, Trouve &&trouve, Arreter &&arreter)
    {
        if (mInterrompu)
            return false;
        qint32 etat = 0;
        qsizetype pas = 0;
        for (const QChar c : mTextes[static_cast<size_t>(d)]) {
            if ((++pas & 0x1FFF) == 0 && arreter())
                return false;
            // The text is a path of the trie: the walk never falls back on a failure link.
            etat = Enfant(etat, c.unicode());
            // The keywords ending here, nearest first. A keyword already met in this text had the rest of its chain
            // walked then: the walk stops there, so each keyword costs once per text.
            for (qint32 rang = mSortie[static_cast<size_t>(etat)]; rang >= 0;
                 rang = mSortieSuivante[static_cast<size_t>(rang)]) {
                const qint32 motCle = mTexteDuRang[static_cast<size_t>(rang)];
                if (mMarque[static_cast<size_t>(motCle)] == d)
                    break;
                mMarque[static_cast<size_t>(motCle)] = d;
                if (motCle != d)
                    trouve(motCle);
            }
        }
        return true;
    }

    // Makes every keyword unmet, for a new walk over the same texts.
    void OublierMarques();

private:
    // The child of the state on the unit, -1 when there is none.
    qint32 Enfant(qint32 etat, char16_t unite) const
    {
        if (etat == 0)
            return mRacine[unite];
        if (mGrand[static_cast<size_t>(etat)])
            return EnfantDUnGrand(etat, unite);
        const qint32 fin = mFinSousArbre[static_cast<size_t>(etat)];
        for (qint32 k = etat + 1; k < fin; k = mFinSousArbre[static_cast<size_t>(k)]) {
            if (mCaractere[static_cast<size_t>(k)] == unite)
                return k;
        }
        return -1;
    }
    qint32 EnfantDUnGrand(qint32 etat, char16_t unite) const;
    bool Construire(const std::atomic<bool> *arret);

    const std::vector<QString> &mTextes;
    bool mInterrompu = false;
    // Per state, numbered depth first (root 0): its unit, and one past the last state of its subtree; the first
    // child of a state is the next state, the next sibling of a child is the end of the child's subtree.
    std::vector<char16_t> mCaractere;
    std::vector<qint32> mFinSousArbre;
    // Per state, the rank of the nearest keyword ending at the state or at one of its proper suffixes; -1 for none.
    std::vector<qint32> mSortie;
    std::vector<qint32> mRacine; // the root's children, by code unit
    // The states of many children, near the root, whose children lie far apart: their transitions are found
    // through a hash table (open addressing; key state << 16 | unit, kCaseLibre when free) rather than by walking
    // them.
    static constexpr qint32 kDegreListe = 4;
    static constexpr quint64 kCaseLibre = ~quint64(0);
    std::vector<bool> mGrand;
    std::vector<quint64> mCles;
    std::vector<qint32> mCibles;
    // Per keyword rank (the texts' sorted order): the text's index, and the rank of the next keyword along the
    // failure links of its last state (-1 for none).
    std::vector<qint32> mTexteDuRang;
    std::vector<qint32> mSortieSuivante;
    std::vector<qint32> mMarque; // per text, the last text in which it was met
};
