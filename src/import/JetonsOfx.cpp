#include "import/JetonsOfx.h"

#include "import/LecteurReleve.h"

#include <algorithm>
#include <bit>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr QStringView kCdata = u"<![CDATA[";
constexpr QStringView kFinCdata = u"]]>";
constexpr QStringView kFinInstruction = u"?>";

} // namespace

qsizetype JetonsOfx::ProchainChevron(QStringView texte, qsizetype debut, bool &esperluette)
{
    // One pass serves both characters; it runs over every character of the file, eight at a time where the
    // processor allows it.
    const char16_t *c = texte.utf16();
    const qsizetype fin = texte.size();
    bool et = false;
    qsizetype i = debut;
#if defined(__SSE2__)
    const __m128i chevrons = _mm_set1_epi16(short(u'<'));
    const __m128i esperluettes = _mm_set1_epi16(short(u'&'));
    for (; fin - i >= 8; i += 8) {
        const __m128i huit = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c + i));
        // Two bits per unit: bit 2k for unit k.
        const auto ch = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(huit, chevrons)));
        const auto et8 = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(huit, esperluettes)));
        if (ch != 0) {
            const int rang = std::countr_zero(ch);
            esperluette = et || (et8 & ((1u << rang) - 1)) != 0;
            return i + rang / 2;
        }
        et = et || et8 != 0;
    }
#endif
    for (; i < fin; ++i) {
        if (c[i] == u'<') {
            esperluette = et;
            return i;
        }
        et |= c[i] == u'&';
    }
    esperluette = et;
    return -1;
}

qsizetype JetonsOfx::LireBalise(QStringView texte, QStringView &nom, bool &fermante)
{
    // "<", "/" for a closing tag, the name, blanks (XML allows them before the ">"), ">".
    const qsizetype taille = texte.size();
    fermante = taille > 1 && texte[1] == u'/';
    const qsizetype debut = fermante ? 2 : 1;
    qsizetype i = debut;
    const char16_t *c = texte.utf16();
    for (; i < taille; ++i) {
        const char16_t u = c[i];
        // Letters and digits, what names are made of, go through the first test.
        if (u > u'>' && u < 0x80)
            continue;
        if (u == u'>' || u == u'<' || u == u'/' || u == u' ' || (u >= u'\t' && u <= u'\r')
            || (u >= 0x80 && QChar::isSpace(u)))
            break;
    }
    if (i == debut)
        return 0;
    nom = texte.sliced(debut, i - debut);
    while (i < taille && texte[i].isSpace())
        ++i;
    return i < taille && texte[i] == u'>' ? i + 1 : 0;
}

void JetonsOfx::LigneLue::Prendre(QStringView texte, qint64 numero, bool suite)
{
    if (suite) {
        // No token of this piece starts the line.
        mPremier = -1;
    } else {
        mCaracteres = 0;
        mPremier = 0;
        while (mPremier < texte.size() && texte[mPremier].isSpace())
            ++mPremier;
    }
    mTexte = texte;
    mNumero = numero;
    mCompte = 0;
}

JetonsOfx::Lieu JetonsOfx::LigneLue::LieuDe(qsizetype index)
{
    if (index == mPremier)
        return {mNumero, 0};
    // One character per unit, but for the low half of a surrogate pair, which belongs to the character its high
    // half started.
    if (index <= mCompte)
        return {mNumero, mCaracteres + 1};
    const char16_t *c = mTexte.utf16();
    qint64 caracteres = index - mCompte;
    qsizetype i = std::max<qsizetype>(mCompte, 1);
#if defined(__SSE2__)
    // Eight units at a time up to the first surrogate, which text outside the basic plane alone holds.
    const __m128i masque = _mm_set1_epi16(short(0xF800));
    const __m128i substitut = _mm_set1_epi16(short(0xD800));
    for (; index - i >= 8; i += 8) {
        const __m128i huit = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(huit, masque), substitut)) != 0)
            break;
    }
#endif
    for (; i < index; ++i)
        caracteres -= (c[i] & 0xFC00) == 0xDC00 && (c[i - 1] & 0xFC00) == 0xD800;
    mCaracteres += caracteres;
    mCompte = index;
    return {mNumero, mCaracteres + 1};
}

JetonsOfx::JetonsOfx(const ContenuReleve &contenu, Avancer avancer, const void *contexte)
    : mLignes(contenu, true)
    , mAvancer(avancer)
    , mContexte(contexte)
{
}

JetonsOfx::Lieu JetonsOfx::LieuDe(const Jeton &jeton)
{
    return mLigne.LieuDe(jeton.index);
}

bool JetonsOfx::Prendre()
{
    if (mSuite)
        mLigne.Finir();
    if (!mLignes.Suivante(mTexte))
        return false;
    if (mAvancer)
        mAvancer(mContexte, mLignes);
    mLigne.Prendre(mTexte, mLignes.Numero(), mSuite);
    mDebutLigne = !mSuite;
    mSuite = mLignes.Coupee();
    // Past the line's leading blanks, or at the tag that a cut piece leaves.
    mPos = std::max<qsizetype>(mLigne.Premier(), 0);
    if (!mFinAttendue.isEmpty()) {
        // Inside a comment or a CDATA section begun on an earlier line: the text after its end, up to the next
        // tag, belongs to it.
        const qsizetype fin = mTexte.indexOf(mFinAttendue, mPos);
        if (fin < 0) {
            mPos = mTexte.size();
            return true;
        }
        mDebutLigne = false;
        AllerAuChevron(fin + std::exchange(mFinAttendue, {}).size());
    }
    return true;
}

void JetonsOfx::AllerAuChevron(qsizetype debut)
{
    bool esperluette = false;
    const qsizetype chevron = ProchainChevron(mTexte, debut, esperluette);
    mPos = chevron < 0 ? mTexte.size() : chevron;
}

bool JetonsOfx::Suivant(Jeton &jeton)
{
    for (;;) {
        if (mPos < 0 || mPos >= mTexte.size()) {
            if (!Prendre())
                return false;
            continue;
        }
        jeton.index = mPos;
        if (mTexte[mPos] == u'<') {
            mDebutLigne = false;
            if (LireChevron(jeton))
                return true;
            continue;
        }
        const qsizetype chevron = ProchainChevron(mTexte, mPos, jeton.esperluette);
        const qsizetype fin = chevron < 0 ? mTexte.size() : chevron;
        jeton.texte = LecteurReleve::Rogner(mTexte.sliced(mPos, fin - mPos));
        jeton.sorte = Sorte::Texte;
        jeton.brut = false;
        jeton.debutLigne = mDebutLigne;
        jeton.finLigne = chevron < 0 && !mSuite;
        mDebutLigne = false;
        mPos = fin;
        if (!jeton.texte.isEmpty())
            return true;
    }
}

bool JetonsOfx::LireChevron(Jeton &jeton)
{
    const QStringView reste = mTexte.sliced(mPos);
    jeton.sorte = Sorte::Autre;
    jeton.debutLigne = false;
    jeton.finLigne = false;
    jeton.brut = false;
    const bool declaration = reste.size() > 1 && (reste[1] == u'!' || reste[1] == u'?');
    bool fermante = false;
    if (const qsizetype longueur = declaration ? 0 : LireBalise(reste, jeton.texte, fermante); longueur > 0) {
        jeton.sorte = fermante ? Sorte::Fermante : Sorte::Balise;
        mPos += longueur;
        return true;
    }
    // A comment or a CDATA section holds nothing to read, tags included, and may go on over several lines; a
    // processing instruction ends at its "?>". Anything else is a tag not well formed, up to the next "<".
    QStringView fin;
    if (reste.startsWith(u"<!--"))
        fin = u"-->";
    else if (reste.startsWith(kCdata, Qt::CaseInsensitive))
        fin = kFinCdata;
    else if (declaration && reste[1] == u'?')
        fin = kFinInstruction;
    else {
        AllerAuChevron(mPos + 1);
        return true;
    }
    const qsizetype position = mTexte.indexOf(fin, mPos + (fin == kFinInstruction ? 2 : 4));
    if (position < 0) {
        if (fin == kFinInstruction)
            AllerAuChevron(mPos + 1);
        else {
            mFinAttendue = fin;
            mPos = mTexte.size();
        }
        return true;
    }
    if (fin == kFinCdata) {
        // A CDATA section on one line is a text taken as written, "<" and "&" included.
        const qsizetype contenu = mPos + kCdata.size();
        jeton.sorte = Sorte::Texte;
        jeton.brut = true;
        jeton.esperluette = false;
        jeton.texte = LecteurReleve::Rogner(mTexte.sliced(contenu, position - contenu));
    }
    AllerAuChevron(position + fin.size());
    return true;
}
