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

// The index of the first "<" of the text from debut on, -1 when there is none; esperluette becomes true when an
// "&" stands before it. One pass serves both characters; it runs over every character of the file, eight at a
// time where the processor allows it. Inline: the tokenizer calls it for every text.
inline qsizetype Chevron(QStringView texte, qsizetype debut, bool &esperluette)
{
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

// True for a unit that ends a tag's name: ">", "<", "/" or white space. Letters, what names are made of, go
// through the first test.
inline bool FinitNom(char16_t u)
{
    if (u > u'>' && u < 0x80)
        return false;
    return u == u'>' || u == u'<' || u == u'/' || u == u' ' || (u >= u'\t' && u <= u'\r')
        || (u >= 0x80 && QChar::isSpace(u));
}

// The index of the first unit of the text that is not white space, the text's size when there is none. Lines
// written indented (OFX 2) start with blanks, passed over eight at a time where the processor allows it.
inline qsizetype PremierNonBlanc(QStringView texte)
{
    const char16_t *c = texte.utf16();
    const qsizetype fin = texte.size();
    // Most lines start with their first tag.
    if (fin > 0 && c[0] > u' ' && c[0] < 0x80)
        return 0;
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i espace = _mm_set1_epi16(short(u' '));
    const __m128i avantTab = _mm_set1_epi16(short(u'\t' - 1));
    const __m128i apresCr = _mm_set1_epi16(short(u'\r' + 1));
    for (; fin - i >= 8; i += 8) {
        const __m128i huit = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c + i));
        // ASCII blanks: the space, and TAB to CR; a blank past ASCII is found by the loop below.
        const __m128i blancs = _mm_or_si128(_mm_cmpeq_epi16(huit, espace),
            _mm_and_si128(_mm_cmpgt_epi16(huit, avantTab), _mm_cmplt_epi16(huit, apresCr)));
        if (const auto masque = unsigned(_mm_movemask_epi8(blancs)); masque != 0xFFFF) {
            i += std::countr_zero(~masque) / 2;
            break;
        }
    }
#endif
    while (i < fin && QChar::isSpace(c[i]))
        ++i;
    return i;
}

// The index of the first unit from i on that ends a tag's name, the text's end when none does. Names are short
// and read for every tag: where the processor allows it, eight units are tested at once for what may end a name
// (anything up to the space, "/", "<", ">", anything past ASCII), and only those are tested one by one.
inline qsizetype FinDuNom(const char16_t *c, qsizetype i, qsizetype fin)
{
#if defined(__SSE2__)
    const __m128i apresEspace = _mm_set1_epi16(0x21);
    const __m128i finAscii = _mm_set1_epi16(0x7F);
    const __m128i barre = _mm_set1_epi16(short(u'/'));
    const __m128i ouvrant = _mm_set1_epi16(short(u'<'));
    const __m128i fermant = _mm_set1_epi16(short(u'>'));
    for (; fin - i >= 8; i += 8) {
        const __m128i huit = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c + i));
        // Compared as signed: a unit from 0x8000 up is below the space, one from 0x80 up above 0x7F.
        const __m128i horsNom
            = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi16(huit, apresEspace), _mm_cmpgt_epi16(huit, finAscii)),
                _mm_or_si128(_mm_cmpeq_epi16(huit, barre),
                    _mm_or_si128(_mm_cmpeq_epi16(huit, ouvrant), _mm_cmpeq_epi16(huit, fermant))));
        // Two bits per unit: bit 2k for unit k.
        for (auto masque = unsigned(_mm_movemask_epi8(horsNom)); masque != 0; masque &= masque - 1) {
            const qsizetype rang = std::countr_zero(masque) / 2;
            if (FinitNom(c[i + rang]))
                return i + rang;
            masque &= masque - 1;
        }
    }
#endif
    for (; i < fin; ++i) {
        if (FinitNom(c[i]))
            return i;
    }
    return fin;
}

// LireBalise, inline for the tokenizer's loop.
inline qsizetype Balise(QStringView texte, QStringView &nom, bool &fermante)
{
    // "<", "/" for a closing tag, the name, blanks (XML allows them before the ">"), ">".
    const qsizetype taille = texte.size();
    fermante = taille > 1 && texte[1] == u'/';
    const qsizetype debut = fermante ? 2 : 1;
    qsizetype i = FinDuNom(texte.utf16(), debut, taille);
    if (i == debut)
        return 0;
    nom = texte.sliced(debut, i - debut);
    if (i < taille && texte[i] == u'>')
        return i + 1;
    while (i < taille && texte[i].isSpace())
        ++i;
    return i < taille && texte[i] == u'>' ? i + 1 : 0;
}

} // namespace

qsizetype JetonsOfx::ProchainChevron(QStringView texte, qsizetype debut, bool &esperluette)
{
    return Chevron(texte, debut, esperluette);
}

qsizetype JetonsOfx::LireBalise(QStringView texte, QStringView &nom, bool &fermante)
{
    return Balise(texte, nom, fermante);
}

// Inlined in JetonsOfx::Prendre, its one caller, which runs for every line.
Q_ALWAYS_INLINE void JetonsOfx::LigneLue::Prendre(QStringView texte, qint64 numero, bool suite)
{
    if (suite) {
        // No token of this piece starts the line.
        mPremier = -1;
    } else {
        mCaracteres = 0;
        mPremier = PremierNonBlanc(texte);
    }
    mTexte = texte;
    mNumero = numero;
    mCompte = 0;
}

JetonsOfx::Lieu JetonsOfx::LigneLue::Compter(qsizetype index)
{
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
        const qsizetype taille = mTexte.size();
        // mPos is -1 when a new piece must be taken.
        if (size_t(mPos) >= size_t(taille)) {
            if (!Prendre())
                return false;
            continue;
        }
        jeton.index = mPos;
        const char16_t *c = mTexte.utf16();
        if (c[mPos] == u'<') {
            mDebutLigne = false;
            // A well-formed tag, most tokens, is read here; the rest by LireChevron.
            bool fermante = false;
            if (mPos + 1 < taille && c[mPos + 1] != u'!' && c[mPos + 1] != u'?') {
                if (const qsizetype longueur = Balise(mTexte.sliced(mPos), jeton.texte, fermante);
                    longueur > 0) {
                    jeton.sorte = fermante ? Sorte::Fermante : Sorte::Balise;
                    jeton.debutLigne = false;
                    jeton.finLigne = false;
                    jeton.brut = false;
                    mPos += longueur;
                    return true;
                }
            }
            if (LireChevron(jeton))
                return true;
            continue;
        }
        const qsizetype chevron = Chevron(mTexte, mPos, jeton.esperluette);
        const qsizetype fin = chevron < 0 ? taille : chevron;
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
