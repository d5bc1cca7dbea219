#pragma once

#include "records/LigneEcriture.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSharedDataPointer>
#include <QString>
#include <QtGlobal>
#include <initializer_list>
#include <iterator>
#include <unordered_map>
#include <vector>

// The entry lines of one batch, held compactly: a million operations make two million lines, which as records
// (LigneEcriture, 168 bytes each, five texts) would take more memory than everything else a run holds. Each line
// keeps its amount with its side and four indexes: its journal code, account and date in a table of the distinct
// short texts (a statement has few), its label and piece in a UTF-8 arena where the two lines of one operation
// share them. Lines and arena grow in blocks of 64 KiB, never copied as they grow, and small enough that the
// memory of the operations' texts, released as their lines are made, serves again for them. A line is read back as a LigneEcriture, equal field by field to the one stored; a line that the
// compact form does not fit (an Id, a number other than its place, both sides or a negative amount, a text that
// is not valid UTF-16) is kept whole beside the others.
//
// Copies share the lines until one of them changes (as Qt's containers do), so that a copy handed to a worker or
// to a view costs nothing. Reading is safe from several threads at once on copies that nobody changes.
class LignesLot
{
public:
    LignesLot();
    // The lines of the list, in its order: small callers and tests keep making their lines as a list.
    LignesLot(const QList<LigneEcriture> &lignes); // NOLINT(google-explicit-constructor)
    LignesLot(std::initializer_list<LigneEcriture> lignes);
    LignesLot(const LignesLot &);
    LignesLot(LignesLot &&) noexcept;
    LignesLot &operator=(const LignesLot &);
    LignesLot &operator=(LignesLot &&) noexcept;
    ~LignesLot();

    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    // The line at `i` (0 <= i < size()), made anew from its compact form.
    LigneEcriture at(qsizetype i) const;
    LigneEcriture operator[](qsizetype i) const { return at(i); }
    // The line without its label and piece, for the checks and sums that do not read them: no text is made.
    LigneEcriture SansTextes(qsizetype i) const;
    // The line's label and piece as the UTF-8 bytes they are held in, valid while the store is not changed; false
    // for a line kept whole, whose texts at() gives.
    bool TextesUtf8(qsizetype i, QByteArrayView &libelle, QByteArrayView &piece) const;
    // The amounts alone, read without making the line.
    qint64 DebitCts(qsizetype i) const;
    qint64 CreditCts(qsizetype i) const;
    QList<LigneEcriture> Liste() const;
    // True when no copy shares these lines.
    bool isDetached() const;

    // Reads the lines in order, each made as it is reached (a value, not a reference into the store).
    class const_iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = LigneEcriture;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = LigneEcriture;

        const_iterator() = default;
        const_iterator(const LignesLot *lignes, qsizetype i)
            : mLignes(lignes)
            , mIndex(i)
        {
        }
        LigneEcriture operator*() const { return mLignes->at(mIndex); }
        const_iterator &operator++()
        {
            ++mIndex;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator avant = *this;
            ++mIndex;
            return avant;
        }
        bool operator==(const const_iterator &autre) const { return mIndex == autre.mIndex; }

    private:
        const LignesLot *mLignes = nullptr;
        qsizetype mIndex = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // Empties the store; its memory is kept for the next lines.
    void clear();
    // Room for `n` lines in the table of the lines' blocks.
    void Reserver(qsizetype n);
    void append(const LigneEcriture &ligne);
    // `n` empty lines after those present, to be set by Poser in any order.
    void Agrandir(qsizetype n);
    // Sets the line at `i` (0 <= i < size()).
    void Poser(qsizetype i, const LigneEcriture &ligne);
    // Gives every line this batch id (LotId).
    void DefinirLotId(qint64 lotId);
    // Frees what filling needed and reading does not (the short texts' index).
    void Terminer();

    // Memory held by the lines, in bytes, for the benchmarks.
    qsizetype OctetsOccupes() const;

    // Field by field, line by line.
    bool operator==(const LignesLot &autre) const;

private:
    // One line in 16 bytes: its amount, the side it is on, and where its texts are. A line whose amount or indexes
    // do not fit their bits is kept whole.
    struct Compacte
    {
        quint64 Montant : 40 = 0; // up to 2^40 - 1 cents
        quint64 Compte : 24 = 0;  // Courts[Compte], as Date and Journal
        quint32 Texte = 0;        // where the label and the piece are in the arena
        quint32 Date : 20 = 0;
        quint32 Journal : 9 = 0;
        quint32 Credit : 1 = 0; // the amount is the credit; else the debit
        quint32 Ventilee : 1 = 0;
        quint32 Entiere : 1 = 0; // kept whole in Donnees::Entieres
    };
    struct Donnees;

    Compacte Compacter(qsizetype i, const LigneEcriture &ligne);
    quint32 Court(const QString &texte);
    quint32 TexteDe(const QString &libelle, const QString &piece, bool &fidele);
    const Compacte &Lue(qsizetype i) const;

    QSharedDataPointer<Donnees> d;
};
