#include "import/ContenuReleve.h"

#include "import/DecodageTexte.h"
#include "records/Erreurs.h"

#include <QUtf8StringView>
#include <algorithm>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr QByteArrayView kMarqueUtf8 = "\xEF\xBB\xBF";

void OuvrirFichier(QFile &f, const QString &fichier)
{
    if (fichier.isEmpty() || !QFile::exists(fichier))
        throw ErreurEntreeSortie(u"Fichier introuvable."_s);
    f.setFileName(fichier);
    if (!f.open(QIODevice::ReadOnly))
        throw ErreurEntreeSortie(f.errorString());
}

// Reads the next block; empty at the end of the file.
QByteArray LireBloc(QFile &f, qsizetype taille)
{
    QByteArray bloc = f.read(taille);
    if (f.error() != QFileDevice::NoError)
        throw ErreurEntreeSortie(f.errorString());
    return bloc;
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
    const QByteArray tete = f.peek(6);
    const bool marque = tete.startsWith(kMarqueUtf8);
    if (marque)
        contenu.mDebut = QByteArrayView(tete).sliced(3).startsWith(kMarqueUtf8) ? 6 : 3;
    if (!f.seek(marque ? 3 : 0))
        throw ErreurEntreeSortie(f.errorString());

    ControleUtf8 controle;
    contenu.mTaille = marque ? 3 : 0;
    for (QByteArray bloc = LireBloc(f, contenu.mTailleBloc); !bloc.isEmpty();
         bloc = LireBloc(f, contenu.mTailleBloc)) {
        contenu.mTaille += bloc.size();
        controle.Ajouter(bloc);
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

ContenuReleve::Lignes::Lignes(const ContenuReleve &contenu)
    : mContenu(contenu)
    , mParcourus(contenu.mCodage == Codage::TexteEntier ? 0 : contenu.mDebut)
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
        mTampon.resize(
            qsizetype(std::clamp<qint64>(mContenu.mTaille - mContenu.mDebut + 1, 1, mContenu.mTailleBloc)));
    }

    qsizetype finLigne = -1;
    qsizetype suite = -1;
    while (finLigne < 0) {
        const char *debut = mTampon.constData() + mDebut;
        const char *fin = mTampon.constData() + mFin;
        const char *recherche = debut + mExamine;
        const auto *lf = static_cast<const char *>(std::memchr(recherche, '\n', size_t(fin - recherche)));
        const char *limite = lf ? lf : fin;
        const auto *cr = static_cast<const char *>(std::memchr(recherche, '\r', size_t(limite - recherche)));
        if (cr && (cr + 1 != fin || mFinFichier)) {
            // A CR followed by a LF ends the line with it; a lone CR ends it alone.
            finLigne = cr - debut;
            suite = (cr + 1 != fin && cr[1] == '\n') ? finLigne + 2 : finLigne + 1;
        } else if (lf && !cr) {
            finLigne = lf - debut;
            suite = finLigne + 1;
        } else if (!cr && mFinFichier) {
            // The last piece, empty when the file ends with a line end.
            finLigne = fin - debut;
            suite = finLigne;
            mTermine = true;
        } else {
            // No line end read yet, or a CR as the last byte read: whether a LF follows is in the next block.
            mExamine = (cr ? cr : fin) - debut;
            Remplir();
        }
    }
    Decoder(mTampon.constData() + mDebut, finLigne);
    ligne = mLigne;
    mDebut += suite;
    mParcourus += suite;
    mExamine = 0;
    ++mNumero;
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
    const qint64 lus
        = mFichier.read(mTampon.data() + mFin, std::min(mTampon.size() - mFin, mContenu.mTailleBloc));
    if (lus < 0 || mFichier.error() != QFileDevice::NoError)
        throw ErreurEntreeSortie(mFichier.errorString());
    if (lus == 0)
        mFinFichier = true;
    mFin += lus;
}

bool ContenuReleve::Lignes::SuivanteDansTexte(QStringView &ligne)
{
    const QStringView texte = mContenu.mTexte;
    const QStringView reste = texte.sliced(mDebut);
    const qsizetype debut = mDebut;
    const qsizetype lf = reste.indexOf(u'\n');
    const qsizetype cr = reste.first(lf < 0 ? reste.size() : lf).indexOf(u'\r');
    ++mNumero;
    if (cr >= 0) {
        ligne = reste.first(cr);
        mDebut += (cr + 1 < reste.size() && reste[cr + 1] == u'\n') ? cr + 2 : cr + 1;
    } else if (lf >= 0) {
        ligne = reste.first(lf);
        mDebut += lf + 1;
    } else {
        ligne = reste;
        mTermine = true;
    }
    mParcourus += mDebut - debut;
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
