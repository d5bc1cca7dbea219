#include "import/LibelleEnCours.h"

#include "import/FormatReleve.h"

#include <optional>
#include <utility>

namespace {

// Direct searches may spend this many steps per character of the record's lines.
constexpr qint64 kCreditParCaractere = 8;

char16_t Replier(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z')
        return char16_t(u + (u'a' - u'A'));
    if (u < 0x80)
        return u;
    return c.toCaseFolded().unicode();
}

char16_t TelQuel(QChar c)
{
    return c.unicode();
}

// The text case-folded unit by unit, a pair of surrogates folded as the one character it writes. Every such
// folding stays within its block of 1,024 characters, so the high surrogate compares as QString's search
// compares it.
QString Plier(QStringView texte)
{
    QString plie(texte.size(), Qt::Uninitialized);
    QChar *sortie = plie.data();
    for (qsizetype i = 0; i < texte.size(); ++i) {
        if (texte[i].isHighSurrogate() && i + 1 < texte.size() && texte[i + 1].isLowSurrogate()) {
            const char32_t code = QChar::toCaseFolded(QChar::surrogateToUcs4(texte[i], texte[i + 1]));
            *sortie++ = QChar(QChar::highSurrogate(code));
            *sortie++ = QChar(QChar::lowSurrogate(code));
            ++i;
        } else {
            *sortie++ = QChar(Replier(texte[i]));
        }
    }
    return plie;
}

bool ContientSurrogat(QStringView texte)
{
    for (const QChar c : texte) {
        if (c.isSurrogate())
            return true;
    }
    return false;
}

// Whether the label contains the memo, their units compared through unite(), or nothing when that would take
// more than the credit left (which is then spent).
template <typename Unite>
std::optional<bool> ChercherDirectement(QStringView libelle, QStringView memo, qint64 &credit, Unite unite)
{
    const char16_t premier = unite(memo[0]);
    for (qsizetype i = 0; i + memo.size() <= libelle.size(); ++i) {
        if (--credit < 0)
            return std::nullopt;
        if (unite(libelle[i]) != premier)
            continue;
        qsizetype k = 1;
        while (k < memo.size() && unite(libelle[i + k]) == unite(memo[k]))
            ++k;
        credit -= k;
        if (k == memo.size())
            return true;
    }
    return false;
}

constexpr quint64 kBase = 0x100000001B3ull;

constexpr quint64 Puissance(quint64 base, qsizetype exposant)
{
    quint64 resultat = 1;
    for (qsizetype i = 0; i < exposant; ++i)
        resultat *= base;
    return resultat;
}

} // namespace

void LibelleEnCours::Filtre::Vider()
{
    mBits.clear();
    mNbBits = 0;
    mNbGrammes = 0;
}

size_t LibelleEnCours::Filtre::Bit(quint64 empreinte) const
{
    return size_t((empreinte * 0x9E3779B97F4A7C15ull) >> (64 - mNbBits));
}

void LibelleEnCours::Filtre::Marquer(QStringView texte, qsizetype debut)
{
    // A rolling hash of each run: the run's units as the digits of a number in base kBase, modulo 2^64.
    constexpr quint64 kPoidsSortant = Puissance(kBase, kTailleGramme - 1);
    quint64 empreinte = 0;
    for (qsizetype i = debut; i < texte.size(); ++i) {
        if (i - debut >= kTailleGramme)
            empreinte -= texte[i - kTailleGramme].unicode() * kPoidsSortant;
        empreinte = empreinte * kBase + texte[i].unicode();
        if (i - debut + 1 >= kTailleGramme) {
            const size_t bit = Bit(empreinte);
            mBits[bit / 64] |= quint64(1) << (bit % 64);
        }
    }
}

void LibelleEnCours::Filtre::Ajouter(QStringView texte, qsizetype debut)
{
    const qsizetype premiereRun = std::max<qsizetype>(0, debut - kTailleGramme + 1);
    const qsizetype nouvelles = texte.size() - kTailleGramme + 1 - premiereRun;
    if (nouvelles <= 0)
        return;
    mNbGrammes += nouvelles;
    // Eight to sixteen bits per run keep a run absent from the text taken for present one time in eight at
    // most, in a set small enough to stay in the processor's cache; the set doubles, rebuilt from the whole
    // text, when the runs outgrow it.
    if (mNbGrammes * 8 > (qsizetype(1) << mNbBits) || mBits.empty()) {
        mNbBits = 12;
        while ((qsizetype(1) << mNbBits) < mNbGrammes * 16)
            ++mNbBits;
        mBits.assign(size_t(1) << (mNbBits - 6), 0);
        Marquer(texte, 0);
        return;
    }
    Marquer(texte, premiereRun);
}

bool LibelleEnCours::Filtre::PeutContenir(QStringView memo) const
{
    if (memo.size() < kTailleGramme || mBits.empty())
        return true;
    constexpr quint64 kPoidsSortant = Puissance(kBase, kTailleGramme - 1);
    quint64 empreinte = 0;
    for (qsizetype i = 0; i < memo.size(); ++i) {
        if (i >= kTailleGramme)
            empreinte -= memo[i - kTailleGramme].unicode() * kPoidsSortant;
        empreinte = empreinte * kBase + memo[i].unicode();
        if (i + 1 >= kTailleGramme) {
            const size_t bit = Bit(empreinte);
            if ((mBits[bit / 64] & (quint64(1) << (bit % 64))) == 0)
                return false;
        }
    }
    return true;
}

LibelleEnCours::LibelleEnCours(qint64 creditInitial, qsizetype longueurLongue)
    : mCreditInitial(creditInitial)
    , mLongueurLongue(longueurLongue)
    , mCredit(creditInitial)
{
}

void LibelleEnCours::Oublier()
{
    if (mLong) {
        mPlie.clear();
        mFiltre.Vider();
        mLong = false;
    }
    if (mIndexe) {
        mIndex.Vider();
        mIndexe = false;
    }
}

void LibelleEnCours::Allonger()
{
    mPlie = Plier(mTexte);
    mFiltre.Vider();
    mFiltre.Ajouter(mPlie, 0);
    mLong = true;
}

void LibelleEnCours::Remplacer(QStringView valeur)
{
    mCredit += kCreditParCaractere * valeur.size();
    Oublier();
    mTexte = FormatReleve::NormaliserEspaces(valeur);
    mAjoutMemos = 0;
    mPlein = false;
}

QString LibelleEnCours::Prendre()
{
    Oublier();
    mCredit = mCreditInitial;
    mAjoutMemos = 0;
    mPlein = false;
    return std::exchange(mTexte, QString());
}

bool LibelleEnCours::AjouterMemo(QStringView valeur)
{
    if (mPlein)
        return true;
    mCredit += kCreditParCaractere * valeur.size();
    const QString memo = FormatReleve::NormaliserEspaces(valeur);
    if (memo.isEmpty())
        return true;
    if (mTexte.isEmpty()) {
        mTexte = memo;
        return true;
    }

    if (!mLong) {
        // A short label is searched as it stands, while that stays cheap and exact.
        std::optional<bool> trouve;
        if (memo.size() > mTexte.size())
            trouve = false;
        else if (mTexte.size() < mLongueurLongue && !ContientSurrogat(memo))
            trouve = ChercherDirectement(mTexte, memo, mCredit, Replier);
        if (trouve) {
            if (*trouve)
                return true;
            if (!Admettre(memo))
                return false;
            mTexte.reserve(mTexte.size() + 1 + memo.size());
            mTexte.append(u' ');
            mTexte.append(memo);
            return true;
        }
        Allonger();
    }

    const QString plie = Plier(memo);
    const std::optional<bool> trouve = Contient(memo, plie);
    if (trouve && *trouve)
        return true;
    if (!trouve) {
        // Too long to index and too costly to search directly any further.
        mPlein = true;
        return false;
    }
    if (!Admettre(memo))
        return false;
    // Appended without reserving: a long label grows geometrically instead of being copied at every memo.
    mTexte.append(u' ');
    mTexte.append(memo);
    const qsizetype debut = mPlie.size();
    mPlie.append(u' ');
    mPlie.append(plie);
    mFiltre.Ajouter(mPlie, debut);
    if (mIndexe) {
        for (qsizetype i = debut; i < mPlie.size(); ++i)
            mIndex.Ajouter(mPlie[i].unicode());
    }
    return true;
}

bool LibelleEnCours::Admettre(QStringView memo)
{
    if (mAjoutMemos + 1 + memo.size() > kAjoutMemosMaximal) {
        mPlein = true;
        return false;
    }
    mAjoutMemos += 1 + memo.size();
    return true;
}

std::optional<bool> LibelleEnCours::Contient(QStringView memo, const QString &memoPlie)
{
    if (memo.size() > mTexte.size() || !mFiltre.PeutContenir(memoPlie))
        return false;
    if (!mIndexe) {
        if (const std::optional<bool> trouve = ChercherDirectement(mPlie, memoPlie, mCredit, TelQuel))
            return *trouve;
        if (mPlie.size() > kLongueurIndexable)
            return std::nullopt;
        mIndex.Vider();
        for (const QChar c : std::as_const(mPlie))
            mIndex.Ajouter(c.unicode());
        mIndexe = true;
    }
    return mIndex.Contient(memoPlie);
}
