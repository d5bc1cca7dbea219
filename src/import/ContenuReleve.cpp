#include "import/ContenuReleve.h"

#include "import/DecodageTexte.h"
#include "records/Erreurs.h"

#include <QUtf8StringView>
#include <algorithm>
#include <bit>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr QByteArrayView kMarqueUtf8 = "\xEF\xBB\xBF";

void OuvrirFichier(QFile &f, const QString &fichier)
{
    if (fichier.isEmpty() || !QFile::exists(fichier))
        throw ErreurEntreeSortie(u"Fichier introuvable."_s);
    f.setFileName(fichier);
    // Unbuffered: the readings go straight into the reader's own buffer, without a second one in between.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw ErreurEntreeSortie(f.errorString());
}

// Reads up to taille bytes into the buffer; 0 at the end of the file.
qsizetype LireDans(QFile &f, char *tampon, qsizetype taille)
{
    const qint64 lus = f.read(tampon, taille);
    if (lus < 0 || f.error() != QFileDevice::NoError)
        throw ErreurEntreeSortie(f.errorString());
    return qsizetype(lus);
}

// A buffer for reading a file of the given size in blocks: one block, or less for a smaller file. One byte more
// than the file lets the first reading take it whole and the next one see its end, without the buffer growing.
qsizetype TailleTamponPour(qint64 tailleFichier, qsizetype tailleBloc)
{
    return qsizetype(std::clamp<qint64>(tailleFichier + 1, 1, tailleBloc));
}

// The first CR or LF of [debut, fin), fin when there is none. Eight bytes at a time: a byte equal to CR or LF
// shows as a zero byte of the word xor'ed with that byte repeated; the lowest such byte is the first of the
// eight.
const char *ProchaineFinDeLigne(const char *debut, const char *fin)
{
    constexpr quint64 kUns = 0x0101010101010101ull;
    constexpr quint64 kHauts = 0x8080808080808080ull;
    const auto octetsNuls = [](quint64 mot) { return (mot - kUns) & ~mot & kHauts; };
    const char *p = debut;
    if constexpr (std::endian::native == std::endian::little) {
        for (; fin - p >= 8; p += 8) {
            quint64 mot = 0;
            std::memcpy(&mot, p, 8);
            const quint64 trouves = octetsNuls(mot ^ (kUns * '\n')) | octetsNuls(mot ^ (kUns * '\r'));
            if (trouves != 0)
                return p + std::countr_zero(trouves) / 8;
        }
    }
    while (p != fin && *p != '\n' && *p != '\r')
        ++p;
    return p;
}

bool EstSuite(char octet)
{
    return (static_cast<unsigned char>(octet) & 0xC0) == 0x80;
}

// The length of the UTF-8 sequence that a byte starts (1 for a byte that cannot start one: the check refuses
// it then).
qsizetype LongueurSequence(char octet)
{
    const auto o = static_cast<unsigned char>(octet);
    return o >= 0xF0 && o < 0xF8 ? 4 : o >= 0xE0 && o < 0xF0 ? 3 : o >= 0xC0 && o < 0xE0 ? 2 : 1;
}

// Checks UTF-8 block after block: each block is checked up to its last byte that may start a sequence, and that
// sequence is kept to be checked whole with the bytes of the next block that finish it.
class ControleUtf8
{
public:
    void Ajouter(QByteArrayView bloc)
    {
        if (!mValide)
            return;
        qsizetype debut = 0;
        if (!mReste.isEmpty()) {
            const qsizetype attendu = LongueurSequence(mReste[0]);
            while (mReste.size() < attendu && debut < bloc.size() && EstSuite(bloc[debut]))
                mReste.append(bloc[debut++]);
            if (mReste.size() < attendu && debut == bloc.size())
                return;
            mValide = QUtf8StringView(mReste).isValidUtf8();
            mReste.clear();
            if (!mValide)
                return;
        }
        qsizetype coupe = bloc.size();
        while (coupe > debut && EstSuite(bloc[coupe - 1]))
            --coupe;
        if (coupe > debut)
            --coupe;
        mValide = QUtf8StringView(bloc.sliced(debut, coupe - debut)).isValidUtf8();
        mReste = bloc.sliced(coupe).toByteArray();
        // A sequence is four bytes at most: more kept bytes cannot be valid.
        if (mReste.size() > 4)
            mValide = false;
    }
    bool Valide() const { return mValide && QUtf8StringView(mReste).isValidUtf8(); }

private:
    QByteArray mReste;
    bool mValide = true;
};

// The number of bytes below 0x80 at the start of a run, eight at a time where it can.
qsizetype LongueurAscii(const char *octets, qsizetype taille)
{
    qsizetype i = 0;
    for (; i + 8 <= taille; i += 8) {
        quint64 huit = 0;
        std::memcpy(&huit, octets + i, 8);
        if (huit & 0x8080808080808080ull)
            break;
    }
    while (i < taille && static_cast<unsigned char>(octets[i]) < 0x80)
        ++i;
    return i;
}

} // namespace

ContenuReleve ContenuReleve::Lire(const QString &fichier, qsizetype tailleBloc)
{
    ContenuReleve contenu;
    contenu.mFichier = fichier;
    contenu.mTailleBloc = std::max<qsizetype>(tailleBloc, 1);
    QFile f;
    OuvrirFichier(f, fichier);

    // A byte-order mark is dropped; QString::fromUtf8, which decodes the whole file otherwise, drops one more
    // at the start of what follows it.
    char tete[6];
    const QByteArrayView debut(tete, LireDans(f, tete, 6));
    const bool marque = debut.startsWith(kMarqueUtf8);
    if (marque)
        contenu.mDebut = debut.sliced(3).startsWith(kMarqueUtf8) ? 6 : 3;
    // UTF-16, which some banks' exports write with its byte-order mark, is decoded whole: its line ends are not
    // single bytes.
    const bool utf16Le = debut.startsWith(QByteArrayView("\xFF\xFE", 2));
    if (utf16Le || debut.startsWith(QByteArrayView("\xFE\xFF", 2))) {
        if (!f.seek(2))
            throw ErreurEntreeSortie(f.errorString());
        const QByteArray reste = f.readAll();
        if (f.error() != QFileDevice::NoError)
            throw ErreurEntreeSortie(f.errorString());
        QStringDecoder decodeur(utf16Le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        contenu.mCodage = Codage::TexteEntier;
        contenu.mTexte = decodeur.decode(reste);
        contenu.mTaille = contenu.mTexte.size();
        return contenu;
    }
    if (!f.seek(marque ? 3 : 0))
        throw ErreurEntreeSortie(f.errorString());

    // One buffer for every block, no larger than the file.
    QByteArray tampon(TailleTamponPour(f.size(), contenu.mTailleBloc), Qt::Uninitialized);
    contenu.mTailleTampon = tampon.size();
    ControleUtf8 controle;
    contenu.mTaille = marque ? 3 : 0;
    for (qsizetype lus = LireDans(f, tampon.data(), tampon.size()); lus > 0;
         lus = LireDans(f, tampon.data(), tampon.size())) {
        contenu.mTaille += lus;
        controle.Ajouter(QByteArrayView(tampon.constData(), lus));
    }

    if (controle.Valide()) {
        contenu.mCodage = Codage::Utf8;
    } else if (!marque) {
        contenu.mCodage = Codage::Windows1252;
        contenu.mDebut = 0;
    } else {
        contenu.mCodage = Codage::TexteEntier;
        if (!f.seek(3))
            throw ErreurEntreeSortie(f.errorString());
        const QByteArray reste = f.readAll();
        if (f.error() != QFileDevice::NoError)
            throw ErreurEntreeSortie(f.errorString());
        contenu.mTexte = QString::fromUtf8(reste);
        contenu.mTaille = contenu.mTexte.size();
    }
    return contenu;
}

ContenuReleve::Lignes::Lignes(const ContenuReleve &contenu, bool couperAuxChevrons)
    : mContenu(contenu)
    , mCouper(couperAuxChevrons)
    , mDecodeur(
          QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom)
{
}

bool ContenuReleve::Lignes::Suivante(QStringView &ligne)
{
    if (mTermine)
        return false;
    if (mContenu.mCodage == Codage::TexteEntier)
        return SuivanteDansTexte(ligne);
    if (!mOuvert) {
        OuvrirFichier(mFichier, mContenu.mFichier);
        if (!mFichier.seek(mContenu.mDebut))
            throw ErreurEntreeSortie(mFichier.errorString());
        mOuvert = true;
        mTampon.resize(TailleTamponPour(mContenu.mTaille - mContenu.mDebut, mContenu.mTailleBloc));
    }

    // Each byte is scanned once: the search for the line end starts where the previous one stopped, and a
    // line end is the first CR or LF met.
    qsizetype finLigne = -1;
    qsizetype suite = -1;
    qsizetype examine = 0; // bytes of the next piece already searched, when this one is cut
    bool coupee = false;
    while (finLigne < 0) {
        const char *debut = mTampon.constData() + mDebut;
        const char *fin = mTampon.constData() + mFin;
        const char *fl = ProchaineFinDeLigne(debut + mExamine, fin);
        if (fl != fin && (*fl == '\n' || fl + 1 != fin || mFinFichier)) {
            // A LF ends the line alone; a CR followed by a LF ends it with it; a lone CR ends it alone.
            finLigne = fl - debut;
            suite = (*fl == '\r' && fl + 1 != fin && fl[1] == '\n') ? finLigne + 2 : finLigne + 1;
        } else if (fl == fin && mFinFichier) {
            // The last piece, empty when the file ends with a line end.
            finLigne = fin - debut;
            suite = finLigne;
            mTermine = true;
        } else if (const char *chevron = mCouper && fin - debut >= mContenu.mTailleBloc && fl - debut > 1
                ? static_cast<const char *>(std::memchr(debut + 1, '<', size_t(fl - debut - 1)))
                : nullptr) {
            // A line that fills a block: it is cut before its last "<" in the block rather than the buffer
            // grown. The bytes up to fl hold no line end.
            while (const void *autre = std::memchr(chevron + 1, '<', size_t(fl - chevron - 1)))
                chevron = static_cast<const char *>(autre);
            finLigne = chevron - debut;
            suite = finLigne;
            examine = fl - chevron;
            coupee = true;
        } else {
            // No line end read yet, or a CR as the last byte read: whether a LF follows is in the next block.
            mExamine = fl - debut;
            Remplir();
        }
    }
    Decoder(mTampon.constData() + mDebut, finLigne);
    ligne = mLigne;
    mDebut += suite;
    mExamine = examine;
    if (!mCoupee)
        ++mNumero;
    mCoupee = coupee;
    return true;
}

void ContenuReleve::Lignes::Remplir()
{
    const qsizetype enAttente = mFin - mDebut;
    if (mDebut > 0) {
        std::memmove(mTampon.data(), mTampon.constData() + mDebut, size_t(enAttente));
        mDebut = 0;
        mFin = enAttente;
    }
    // A line longer than the buffer makes it grow; it never shrinks during a walk.
    if (mFin == mTampon.size())
        mTampon.resize(mTampon.size() * 2);
    const qsizetype lus
        = LireDans(mFichier, mTampon.data() + mFin, std::min(mTampon.size() - mFin, mContenu.mTailleBloc));
    if (lus == 0)
        mFinFichier = true;
    mFin += lus;
    mLus += lus;
}

double ContenuReleve::Lignes::Part() const
{
    if (mContenu.mTaille <= 0)
        return 1.0;
    const qint64 position = mContenu.mCodage == Codage::TexteEntier
        ? mDebut
        : (mOuvert ? mContenu.mDebut : 0) + mLus - (mFin - mDebut);
    return std::clamp(static_cast<double>(position) / static_cast<double>(mContenu.mTaille), 0.0, 1.0);
}

bool ContenuReleve::Lignes::SuivanteDansTexte(QStringView &ligne)
{
    // As in the bytes: one forward scan to the first CR or LF.
    const QStringView texte = mContenu.mTexte;
    const qsizetype debut = mDebut;
    qsizetype fl = debut;
    while (fl < texte.size() && texte[fl] != u'\n' && texte[fl] != u'\r')
        ++fl;
    ++mNumero;
    ligne = texte.sliced(debut, fl - debut);
    if (fl == texte.size()) {
        mDebut = fl;
        mTermine = true;
    } else {
        mDebut = (texte[fl] == u'\r' && fl + 1 < texte.size() && texte[fl + 1] == u'\n') ? fl + 2 : fl + 1;
    }
    return true;
}

void ContenuReleve::Lignes::Decoder(const char *debut, qsizetype taille)
{
    // Either decoding gives at most one UTF-16 unit per byte. The buffer keeps its room from line to line.
    mLigne.resize(taille);
    if (taille == 0)
        return;
    // Both decodings leave ASCII as it is: the line's ASCII start, most often the whole line, is widened in one
    // loop that the compiler vectorises.
    auto *sortie = reinterpret_cast<char16_t *>(mLigne.data());
    const qsizetype ascii = LongueurAscii(debut, taille);
    for (qsizetype i = 0; i < ascii; ++i)
        sortie[i] = static_cast<unsigned char>(debut[i]);
    if (ascii == taille)
        return;
    if (mContenu.mCodage == Codage::Windows1252) {
        for (qsizetype i = ascii; i < taille; ++i)
            sortie[i] = DecodageTexte::CaractereWindows1252(static_cast<unsigned char>(debut[i]));
        return;
    }
    // The whole content is valid UTF-8 and a line never cuts a sequence, so each line decodes alone exactly
    // as it does within the whole.
    const QChar *fin
        = mDecodeur.appendToBuffer(mLigne.data() + ascii, QByteArrayView(debut + ascii, taille - ascii));
    mLigne.resize(fin - mLigne.constData());
}
