#pragma once

#include "import/IndexSousChaines.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <optional>
#include <vector>

// The label of the statement record being read, built from its payee and memo lines by the rule both readers
// share. A payee line replaces the label with its value, blanks collapsed. A memo line, blanks collapsed, is
// added after a space unless it is empty or the label already contains it, case ignored as QString's
// case-insensitive search ignores it (simple case folding, a character outside the basic plane folded whole);
// it becomes the label when that was empty.
//
// Each line costs time in proportion to its own length, however long the label has grown. A short label is
// searched directly. A long one gets a case-folded copy and a filter of the runs of eight units it holds, which
// proves most memos absent at once; the other memos are searched in the copy while the searches of the record
// have cost no more than a few times what its lines hold, and past that budget the copy is indexed
// (IndexSousChaines) and kept indexed as memos are added, until the next payee line or the next record.
//
// Memory stays bounded by the label's own size: memo lines appended to a label add at most kAjoutMemosMaximal
// units to it (no accounting software takes a label anywhere near that long), and an index is only built for a
// label of at most kLongueurIndexable units. A memo line that would go past the first limit, or that the
// budget can no longer search in a label too long to index (only a payee line longer than the first limit
// makes one), is left out, and so is every later memo line until the next payee line or the next record:
// AjouterMemo says so once, for the reader's warning.
// Allocation failures raise std::bad_alloc. One object per reading, on one thread.
class LibelleEnCours
{
public:
    // Work granted to direct searches in a record before its lines bring any.
    static constexpr qint64 kCreditInitial = 4096;
    // Length from which a label is long.
    static constexpr qsizetype kLongueurLongue = 512;
    // Units that memo lines may add to a label, separating spaces included.
    static constexpr qsizetype kAjoutMemosMaximal = 65536;
    // Length up to which a label may be indexed: a payee line of kAjoutMemosMaximal units and its memos.
    static constexpr qsizetype kLongueurIndexable = 2 * kAjoutMemosMaximal;

    // Tests lower both values to see the filter and the index answer every search.
    explicit LibelleEnCours(
        qint64 creditInitial = kCreditInitial, qsizetype longueurLongue = kLongueurLongue);

    const QString &Texte() const { return mTexte; }
    // A payee line: the label becomes the value with its blanks collapsed.
    void Remplacer(QStringView valeur);
    // A memo line, added by the rule above. False when it is the first line that the label leaves out, as every
    // later memo line until the next payee line or record.
    bool AjouterMemo(QStringView valeur);
    // Hands the label over and starts the next record with an empty one.
    QString Prendre();

private:
    // The runs of kTailleGramme units of a text, hashed into a set of bits: a run whose bit is clear does not
    // occur in the text.
    class Filtre
    {
    public:
        static constexpr qsizetype kTailleGramme = 8;
        void Vider();
        // Takes in every run that ends in texte[debut..]; the text is the whole folded label.
        void Ajouter(QStringView texte, qsizetype debut);
        // False when some run of the folded memo is surely not in the text.
        bool PeutContenir(QStringView memo) const;

    private:
        size_t Bit(quint64 empreinte) const;
        void Marquer(QStringView texte, qsizetype debut);

        std::vector<quint64> mBits;
        int mNbBits = 0;
        qsizetype mNbGrammes = 0;
    };

    // Whether the long label contains the memo; nothing when the label is too long to index and the budget
    // is spent.
    std::optional<bool> Contient(QStringView memo, const QString &memoPlie);
    // Counts a memo about to be appended against kAjoutMemosMaximal; false, the label then full, when it would
    // go past.
    bool Admettre(QStringView memo);
    // Gives the label its folded copy and filter.
    void Allonger();
    void Oublier();

    QString mTexte;
    bool mLong = false; // mPlie and mFiltre describe the whole label
    QString mPlie;      // the label, case-folded
    Filtre mFiltre;
    bool mIndexe = false; // mIndex holds the whole folded label
    IndexSousChaines mIndex;
    qint64 mCreditInitial;
    qsizetype mLongueurLongue;
    qint64 mCredit;
    qsizetype mAjoutMemos = 0; // units that memo lines added since the label was last set
    bool mPlein = false;       // the label takes no more memo lines
};
