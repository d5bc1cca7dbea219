#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringView>
#include <QtGlobal>

// The content of a statement file for its readers, read in blocks and decoded one line at a time, so that a
// reading holds one block of bytes and one line of text rather than the whole file and the whole text.
//
// The lines are exactly those of the whole file decoded by DecodageTexte (a UTF-8 byte-order mark dropped and
// the rest taken as UTF-8; otherwise valid UTF-8 as UTF-8; otherwise Windows-1252) with every line end made
// CR LF, then split at CR LF: a line ends at CR LF, at a lone LF or at a lone CR, and k line ends give k + 1
// lines. Choosing the decoding takes a first pass over the file (Lire). A file marked as UTF-16 is decoded whole.
// Bytes 0A and 0D are line feed and carriage return in each of these decodings and never part of a UTF-8
// sequence, so the lines are cut in the bytes and each is decoded alone. The one exception, a file marked as
// UTF-8 whose bytes are not valid UTF-8, is decoded whole by Lire, since the replacement of a broken sequence
// may then depend on its neighbours.
//
// Errors: Lire and Lignes::Suivante raise ErreurEntreeSortie, "Fichier introuvable." for an empty path or a
// missing file and the system's message when opening or reading fails; files are closed in every case. A file
// that changes between the first pass and a walk is read as it then is, decoded as the first pass decided.
class ContenuReleve
{
public:
    // Bytes read at a time.
    static constexpr qsizetype kTailleBloc = qsizetype(1) << 20;

    // The first pass: reads the file through once to choose its decoding. Tests give small blocks to see lines
    // and sequences cut between blocks.
    static ContenuReleve Lire(const QString &fichier, qsizetype tailleBloc = kTailleBloc);

    // Size of the file in bytes, as the first pass read it (in characters for a file decoded whole).
    qint64 Taille() const { return mTaille; }
    // Size of the buffer that the first pass read the file into: a block, or the file's size and one byte when
    // the file is smaller.
    qsizetype TailleTampon() const { return mTailleTampon; }

    // Walks the lines of the content in order, numbered from 1. The content must outlive the walk; several walks
    // may run side by side, each reading the file on its own.
    //
    // With couperAuxChevrons, a line longer than a block is given in pieces, each ending just before a "<" (the
    // last one of the block), so that a file of tags written on one line is walked with a buffer of one block:
    // the pieces of a line carry its number, Coupee() tells that the line goes on in the next piece. A line
    // without any "<" past its start is given whole. (Not for a file decoded whole, already held in memory.)
    class Lignes
    {
    public:
        explicit Lignes(const ContenuReleve &contenu, bool couperAuxChevrons = false);
        // The next line or piece of a line, without its line end, as a view valid until the next call; false
        // after the last. Raises ErreurEntreeSortie when the file cannot be opened or read.
        bool Suivante(QStringView &ligne);
        // Number of the line that Suivante gave last.
        qint64 Numero() const { return mNumero; }
        // True when Suivante gave a piece cut before a "<": the next piece continues the same line.
        bool Coupee() const { return mCoupee; }
        // The share of the content walked so far, from 0 to 1: where the next line starts, in the file's size.
        double Part() const;
        // Size of the walk's buffer: as the first pass's, larger only for a line longer than a block.
        qsizetype TailleTampon() const { return mTampon.size(); }

    private:
        bool SuivanteDansTexte(QStringView &ligne);
        // Keeps the unread bytes, moved to the front, and reads the next block after them.
        void Remplir();
        void Decoder(const char *debut, qsizetype taille);

        const ContenuReleve &mContenu;
        QFile mFichier;
        bool mOuvert = false;
        QByteArray mTampon;
        qsizetype mDebut = 0;     // start of the next line in mTampon (in mTexte for a text decoded whole)
        qsizetype mFin = 0;       // end of the bytes read into mTampon
        qint64 mLus = 0;          // bytes read from the file by this walk
        qsizetype mExamine = 0;   // bytes from mDebut already searched, none of them CR or LF
        bool mFinFichier = false; // nothing more to read after mFin
        bool mTermine = false;    // the last line was given
        bool mCouper = false;     // lines longer than a block are given in pieces
        bool mCoupee = false;     // the piece given last was cut before a "<"
        qint64 mNumero = 0;
        QString mLigne;           // the line decoded last
        QStringDecoder mDecodeur; // UTF-8 without any handling of a byte-order mark
    };

private:
    enum class Codage { Utf8, Windows1252, TexteEntier };

    ContenuReleve() = default;

    QString mFichier;
    qsizetype mTailleBloc = kTailleBloc;
    qint64 mDebut = 0; // first byte after the byte-order mark(s) that the decoding drops
    Codage mCodage = Codage::Utf8;
    qint64 mTaille = 0;
    qsizetype mTailleTampon = 0;
    QString mTexte; // TexteEntier only: the whole decoded text
};
