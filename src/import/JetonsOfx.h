#pragma once

#include "import/ContenuReleve.h"

#include <QStringView>
#include <QtGlobal>

// The tokens of an OFX file, 1.x (SGML) or 2 (XML), in file order: tags, closing tags and the texts between
// them, read line by line so that a reader knows which text starts or ends its line. Whatever holds nothing to
// read is handled here once: comments ("<!-- … -->", over several lines if need be), processing instructions
// ("<?… ?>"), other declarations, blanks around texts and before a tag's ">" ("<TRNAMT >"), and blank lines. The
// content of a CDATA section is given as a text taken as written; one that does not end on its line is passed
// over like a comment. A tag that is not well formed ("<NAME/>", "<NAME a=1>", a "<" alone) is given as Autre,
// the text after it up to the next "<" being part of it.
class JetonsOfx
{
public:
    // Where a token stands: its line, and its column in characters from 1, or 0 when it starts its line.
    struct Lieu
    {
        qint64 ligne = 0;
        qint64 colonne = 0;
    };

    enum class Sorte {
        Balise,   // "<NOM>"
        Fermante, // "</NOM>"
        Texte,    // the text between two tags, without its blanks at both ends, never empty unless Brut
        Autre,    // a comment, a processing instruction, a declaration, a tag not well formed
    };

    struct Jeton
    {
        Sorte sorte = Sorte::Autre;
        // Balise, Fermante: the tag's name as written; Texte: the text.
        QStringView texte;
        // Texte: it holds an "&", whose references are still to be decoded.
        bool esperluette = false;
        // Texte: a CDATA section's content, to be taken as written.
        bool brut = false;
        // Texte: the first thing of its line; its line goes on after it with no tag (the line's end).
        bool debutLigne = false;
        bool finLigne = false;
        // Index of the token in its line's text (LieuDe).
        qsizetype index = 0;
    };

    // Avancer, when given, is told of every line (or piece of a line) taken, with its context.
    using Avancer = void (*)(const void *contexte, const ContenuReleve::Lignes &lignes);
    explicit JetonsOfx(
        const ContenuReleve &contenu, Avancer avancer = nullptr, const void *contexte = nullptr);
    JetonsOfx(const JetonsOfx &) = delete;
    JetonsOfx &operator=(const JetonsOfx &) = delete;

    // The next token; false after the last. Its views are valid until the next call. Raises ErreurEntreeSortie
    // when the file cannot be read.
    bool Suivant(Jeton &jeton);
    // The place of the token that Suivant gave last (asked before the next Suivant).
    Lieu LieuDe(const Jeton &jeton) { return mLigne.LieuDe(jeton.index); }

    // The length of the well-formed tag (opening or closing) at the text's start, 0 when there is none; its
    // name, and whether it closes, in nom and fermante.
    static qsizetype LireBalise(QStringView texte, QStringView &nom, bool &fermante);
    // The index of the first "<" of the text from debut on, -1 when there is none; esperluette becomes true when
    // an "&" stands before it.
    static qsizetype ProchainChevron(QStringView texte, qsizetype debut, bool &esperluette);

private:
    // A line being read, possibly in pieces (a line longer than a block is walked in pieces cut before a "<").
    // The place of a token is its column in characters from 1, counted only for a token that does not start its
    // line: the count goes forward from the last place counted, so a line of many tags (a whole file on one
    // line) is counted once, in linear time.
    class LigneLue
    {
    public:
        // Starts a line, or, when suite is true, takes the next piece of the line read so far (after Finir of
        // the piece before).
        void Prendre(QStringView texte, qint64 numero, bool suite);
        // Index of the line's first character that is not white space (the line's size for a blank line); -1
        // in a piece that continues a line.
        qsizetype Premier() const { return mPremier; }
        // Counts the characters of a piece that the next one continues: they come before its columns.
        void Finir() { LieuDe(mTexte.size()); }
        Lieu LieuDe(qsizetype index)
        {
            // A token that starts its line, most of them, needs no count.
            return index == mPremier ? Lieu {mNumero, 0} : Compter(index);
        }

    private:
        // The place of a token that does not start its line.
        Lieu Compter(qsizetype index);

        QStringView mTexte;
        qint64 mNumero = 0;
        qsizetype mPremier = 0;
        qsizetype mCompte = 0;  // units of this piece counted so far
        qint64 mCaracteres = 0; // characters of the line before mCompte
    };

    // Takes the next line or piece; false after the last.
    bool Prendre();
    // The "<" at mPos when it starts no well-formed tag (Suivant reads those): sets the token and moves mPos past
    // what it covers; false when nothing is given for it.
    bool LireChevron(Jeton &jeton);
    // Past the next "<" from the given index, or at the piece's end when there is none.
    void AllerAuChevron(qsizetype debut);

    ContenuReleve::Lignes mLignes;
    LigneLue mLigne;
    Avancer mAvancer;
    const void *mContexte;
    QStringView mTexte;
    // Where reading goes on in mTexte; -1 when a new piece must be taken.
    qsizetype mPos = -1;
    // True while nothing of the line was given yet.
    bool mDebutLigne = false;
    // The piece taken last is cut before a "<": the next one goes on with the same line.
    bool mSuite = false;
    // The end of the comment or CDATA section that a line left open; empty when none is.
    QStringView mFinAttendue;
};
