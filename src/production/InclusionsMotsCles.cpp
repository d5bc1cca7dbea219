#include "production/InclusionsMotsCles.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <numeric>

namespace {

// How many units or states of work pass between two readings of the stop.
constexpr qint64 kPasArret = 4096;

// Raised out of the sort when the stop holds: a sort cannot be left halfway otherwise.
struct Interruption
{
};

// The first case to look at for a key, in a table of `cases` (a power of two) cases.
size_t Case(quint64 cle, size_t cases)
{
    return static_cast<size_t>((cle * 0x9E3779B97F4A7C15ULL) >> 32) & (cases - 1);
}

qsizetype PrefixeCommun(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const QChar *pa = a.constData();
    return std::mismatch(pa, pa + n, b.constData()).first - pa;
}

} // namespace

InclusionsMotsCles::InclusionsMotsCles(const std::vector<QString> &textes, const std::atomic<bool> *arret)
    : mTextes(textes)
{
    if (!Construire(arret)) {
        mInterrompu = true;
        mCaractere = {};
        mFinSousArbre = {};
        mSortie = {};
        mRacine = {};
        mGrand = {};
        mCles = {};
        mCibles = {};
        mTexteDuRang = {};
        mSortieSuivante = {};
    }
}

bool InclusionsMotsCles::Construire(const std::atomic<bool> *arret)
{
    const auto arreter = [arret] { return arret && arret->load(std::memory_order_relaxed); };
    qint64 travail = 0;
    // Counts `unites` of work and reads the stop each time kPasArret more have been done.
    const auto avancer = [&](qint64 unites) {
        const qint64 avant = travail;
        travail += unites;
        return travail / kPasArret == avant / kPasArret || !arreter();
    };

    // The texts in sorted order: the texts that share a prefix stand together, so the trie is built depth first
    // in one pass, each text adding the states past its common prefix with the one before it.
    const auto nombre = static_cast<qint32>(mTextes.size());
    mTexteDuRang.resize(static_cast<size_t>(nombre));
    std::iota(mTexteDuRang.begin(), mTexteDuRang.end(), 0);
    try {
        std::sort(mTexteDuRang.begin(), mTexteDuRang.end(), [&](qint32 a, qint32 b) {
            const QString &ta = mTextes[static_cast<size_t>(a)];
            const QString &tb = mTextes[static_cast<size_t>(b)];
            if (!avancer(std::min(ta.size(), tb.size()) / 16 + 1))
                throw Interruption();
            return ta < tb;
        });
    } catch (const Interruption &) {
        return false;
    }
    std::vector<qint32> prefixes(static_cast<size_t>(nombre), 0);
    qint64 nbEtats = 1;
    for (qint32 r = 0; r < nombre; ++r) {
        const QString &texte = mTextes[static_cast<size_t>(mTexteDuRang[static_cast<size_t>(r)])];
        const qsizetype commun = r == 0
            ? 0
            : PrefixeCommun(mTextes[static_cast<size_t>(mTexteDuRang[static_cast<size_t>(r - 1)])], texte);
        prefixes[static_cast<size_t>(r)] = static_cast<qint32>(commun);
        nbEtats += texte.size() - commun;
        if (!avancer(commun / 16 + 1))
            return false;
    }
    if (nbEtats > std::numeric_limits<qint32>::max())
        throw std::bad_alloc();

    // The arrays are reserved whole but filled state by state, so that their memory is taken (page by page, which
    // for long keywords costs more than the rest) inside the loops that read the stop.
    const auto total = static_cast<size_t>(nbEtats);
    mCaractere.reserve(total);
    mFinSousArbre.reserve(total);
    mSortie.reserve(total);
    mCaractere.push_back(0);
    mFinSousArbre.push_back(0);
    mSortie.push_back(-1);
    mRacine.assign(0x10000, -1);
    mSortieSuivante.assign(static_cast<size_t>(nombre), -1);
    mMarque.assign(static_cast<size_t>(nombre), -1);

    // Depth first: `chemin` holds the states from the root to the end of the text before; the states past the
    // common prefix are closed (their subtree ends here), then the new text's own states follow one another.
    std::vector<qint32> chemin {0};
    qint32 suivant = 1;
    std::vector<qint32> degres {0}; // the children of each state of `chemin` so far
    std::vector<qint32> grands;     // the states of more than kDegreListe children, the root excepted
    qsizetype transitionsGrands = 0;
    const auto fermer = [&] {
        const qint32 etat = chemin.back();
        mFinSousArbre[static_cast<size_t>(etat)] = suivant;
        if (etat != 0 && degres.back() > kDegreListe) {
            grands.push_back(etat);
            transitionsGrands += degres.back();
        }
        chemin.pop_back();
        degres.pop_back();
    };
    for (qint32 r = 0; r < nombre; ++r) {
        const QString &texte = mTextes[static_cast<size_t>(mTexteDuRang[static_cast<size_t>(r)])];
        const auto commun = static_cast<size_t>(prefixes[static_cast<size_t>(r)]);
        while (chemin.size() > commun + 1)
            fermer();
        for (qsizetype k = static_cast<qsizetype>(commun); k < texte.size(); ++k) {
            const char16_t unite = texte[k].unicode();
            const qint32 etat = suivant++;
            mCaractere.push_back(unite);
            mFinSousArbre.push_back(0);
            mSortie.push_back(-1);
            if (chemin.size() == 1)
                mRacine[unite] = etat;
            ++degres.back();
            chemin.push_back(etat);
            degres.push_back(0);
            if (!avancer(1))
                return false;
        }
        // An empty text ends at the root and, as a keyword, occurs nowhere.
        if (chemin.size() > 1)
            mSortie[static_cast<size_t>(chemin.back())] = r;
    }
    while (!chemin.empty())
        fermer();

    // The transitions of the states of many children, hashed.
    mGrand.assign(total, false);
    size_t cases = 16;
    while (cases < 2 * static_cast<size_t>(transitionsGrands))
        cases *= 2;
    mCles.assign(cases, kCaseLibre);
    mCibles.assign(cases, -1);
    for (const qint32 g : grands) {
        mGrand[static_cast<size_t>(g)] = true;
        const qint32 fin = mFinSousArbre[static_cast<size_t>(g)];
        for (qint32 k = g + 1; k < fin; k = mFinSousArbre[static_cast<size_t>(k)]) {
            const quint64 cle = (quint64(g) << 16) | mCaractere[static_cast<size_t>(k)];
            size_t i = Case(cle, mCles.size());
            while (mCles[i] != kCaseLibre)
                i = (i + 1) & (mCles.size() - 1);
            mCles[i] = cle;
            mCibles[i] = k;
            if (!avancer(1))
                return false;
        }
    }

    // Failure links, one level of the trie after the other (a link goes to a shallower state, done before), and
    // with them the nearest keyword along each state's links. A level holds at most one state per text.
    // Written for each state before it is read, as the level above is done: left unset until then.
    const std::unique_ptr<qint32[]> echec = std::make_unique_for_overwrite<qint32[]>(total);
    std::vector<qint32> niveau {0};
    std::vector<qint32> prochain;
    while (!niveau.empty()) {
        prochain.clear();
        for (const qint32 u : niveau) {
            const qint32 fin = mFinSousArbre[static_cast<size_t>(u)];
            for (qint32 v = u + 1; v < fin; v = mFinSousArbre[static_cast<size_t>(v)]) {
                qint32 cible = 0;
                if (u != 0) {
                    const char16_t unite = mCaractere[static_cast<size_t>(v)];
                    for (qint32 repli = echec[static_cast<size_t>(u)];;) {
                        const qint32 w = Enfant(repli, unite);
                        if (w >= 0) {
                            cible = w;
                            break;
                        }
                        if (repli == 0)
                            break;
                        repli = echec[static_cast<size_t>(repli)];
                    }
                }
                echec[static_cast<size_t>(v)] = cible;
                const qint32 heritee = mSortie[static_cast<size_t>(cible)];
                qint32 &propre = mSortie[static_cast<size_t>(v)];
                if (propre >= 0)
                    mSortieSuivante[static_cast<size_t>(propre)] = heritee;
                else
                    propre = heritee;
                prochain.push_back(v);
                if (!avancer(1))
                    return false;
            }
        }
        niveau.swap(prochain);
    }
    return true;
}

qint32 InclusionsMotsCles::EnfantDUnGrand(qint32 etat, char16_t unite) const
{
    const quint64 cle = (quint64(etat) << 16) | unite;
    for (size_t i = Case(cle, mCles.size());; i = (i + 1) & (mCles.size() - 1)) {
        if (mCles[i] == cle)
            return mCibles[i];
        if (mCles[i] == kCaseLibre)
            return -1;
    }
}

void InclusionsMotsCles::OublierMarques()
{
    std::fill(mMarque.begin(), mMarque.end(), -1);
}
