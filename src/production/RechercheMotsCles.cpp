#include "production/RechercheMotsCles.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <deque>
#include <utility>

namespace {

using Pliage = std::array<char16_t, 0x10000>;

// Simple case folding of every UTF-16 code unit outside the surrogate range, computed once. Folding never
// moves a character between the basic plane and the supplementary planes, so a unit folds to a unit.
const Pliage &TablePliage()
{
    static const Pliage table = [] {
        Pliage t{};
        for (char32_t u = 0; u < 0x10000; ++u) {
            const char32_t plie = QChar::isSurrogate(u) ? u : QChar::toCaseFolded(u);
            t[u] = QChar::requiresSurrogates(plie) ? char16_t(u) : char16_t(plie);
        }
        return t;
    }();
    return table;
}

// Calls emettre(unit) for each code unit of the folded text. A surrogate pair is folded as one code point;
// a lone surrogate is kept as it is.
template<typename Emettre>
bool PlierUnites(QStringView texte, const Pliage &pliage, Emettre &&emettre)
{
    const char16_t *p = texte.utf16();
    const qsizetype n = texte.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i];
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            const char32_t plie = QChar::toCaseFolded(QChar::surrogateToUcs4(u, p[i + 1]));
            ++i;
            if (QChar::requiresSurrogates(plie)) {
                if (!emettre(QChar::highSurrogate(plie)) || !emettre(QChar::lowSurrogate(plie)))
                    return false;
            } else if (!emettre(char16_t(plie))) {
                return false;
            }
            continue;
        }
        if (!emettre(pliage[u]))
            return false;
    }
    return true;
}

} // namespace

RechercheMotsCles::RechercheMotsCles(const QStringList &motsCles)
    : mClasseDuPlie(0x10000, 0), mRacine(1, 0)
{
    const Pliage &pliage = TablePliage();

    // The trie, with unsorted child lists while it grows.
    std::vector<std::vector<std::pair<quint32, qint32>>> enfants(1);
    std::vector<qint32> propre(1, -1);
    quint32 nbClasses = 1;

    mTerminal.reserve(motsCles.size());
    for (qsizetype k = 0; k < motsCles.size(); ++k) {
        qint32 etat = 0;
        bool vide = true;
        PlierUnites(motsCles.at(k), pliage, [&](char16_t unite) {
            vide = false;
            quint32 &classe = mClasseDuPlie[unite];
            if (classe == 0)
                classe = nbClasses++;
            auto &liste = enfants[etat];
            const auto trouve = std::find_if(liste.begin(), liste.end(),
                                             [classe](const auto &e) { return e.first == classe; });
            if (trouve != liste.end()) {
                etat = trouve->second;
            } else {
                const qint32 nouveau = qint32(enfants.size());
                liste.emplace_back(classe, nouveau);
                enfants.emplace_back();
                propre.push_back(-1);
                etat = nouveau;
            }
            return true;
        });
        if (vide) {
            mTerminal.push_back(-1);
            continue;
        }
        // Keywords come in ascending index, so the last one to end here is the highest.
        propre[etat] = qint32(k);
        mTerminal.push_back(etat);
        mDernierIndex = qint32(k);
    }

    const qint32 nbEtats = qint32(enfants.size());
    mRacine.assign(nbClasses, 0);
    for (const auto &[classe, cible] : enfants[0])
        mRacine[classe] = cible;

    // Failure links and outputs, breadth first: a state's failure link is a shallower state, already done.
    mEchec.assign(nbEtats, 0);
    mSortie = propre;
    mOrdreLargeur.reserve(nbEtats);
    mOrdreLargeur.push_back(0);
    auto enfantProvisoire = [&](qint32 etat, quint32 classe) -> qint32 {
        if (etat == 0)
            return mRacine[classe];
        for (const auto &[c, cible] : enfants[etat])
            if (c == classe)
                return cible;
        return -1;
    };
    std::deque<qint32> aTraiter;
    for (const auto &[classe, cible] : enfants[0]) {
        Q_UNUSED(classe);
        aTraiter.push_back(cible);
    }
    while (!aTraiter.empty()) {
        const qint32 etat = aTraiter.front();
        aTraiter.pop_front();
        mOrdreLargeur.push_back(etat);
        for (const auto &[classe, cible] : enfants[etat]) {
            qint32 repli = mEchec[etat];
            qint32 suite = enfantProvisoire(repli, classe);
            while (suite < 0) {
                repli = mEchec[repli];
                suite = enfantProvisoire(repli, classe);
            }
            mEchec[cible] = suite;
            mSortie[cible] = std::max(propre[cible], mSortie[suite]);
            aTraiter.push_back(cible);
        }
    }

    mDebutEnfants.assign(nbEtats + 1, 0);
    for (qint32 etat = 0; etat < nbEtats; ++etat) {
        auto &liste = enfants[etat];
        std::sort(liste.begin(), liste.end());
        mDebutEnfants[etat + 1] = mDebutEnfants[etat] + (etat == 0 ? 0 : qint32(liste.size()));
    }
    mClasseEnfant.reserve(mDebutEnfants.back());
    mCibleEnfant.reserve(mDebutEnfants.back());
    for (qint32 etat = 1; etat < nbEtats; ++etat) {
        for (const auto &[classe, cible] : enfants[etat]) {
            mClasseEnfant.push_back(classe);
            mCibleEnfant.push_back(cible);
        }
    }
}

qint32 RechercheMotsCles::Suivant(qint32 etat, quint32 classe) const
{
    // A unit that belongs to no keyword cannot lie inside an occurrence.
    if (classe == 0)
        return 0;
    for (;;) {
        if (etat == 0)
            return mRacine[classe];
        const quint32 *debut = mClasseEnfant.data() + mDebutEnfants[etat];
        const quint32 *fin = mClasseEnfant.data() + mDebutEnfants[etat + 1];
        const quint32 *trouve = fin - debut <= 8 ? std::find(debut, fin, classe) : std::lower_bound(debut, fin, classe);
        if (trouve != fin && *trouve == classe)
            return mCibleEnfant[trouve - mClasseEnfant.data()];
        etat = mEchec[etat];
    }
}

template<typename Fonction>
void RechercheMotsCles::Parcourir(QStringView texte, Fonction &&surPosition) const
{
    qint32 etat = 0;
    PlierUnites(texte, TablePliage(), [&](char16_t unite) {
        etat = Suivant(etat, mClasseDuPlie[unite]);
        return surPosition(etat);
    });
}

qsizetype RechercheMotsCles::DernierMotTrouve(QStringView texte) const
{
    qint32 meilleur = -1;
    if (mDernierIndex < 0)
        return meilleur;
    Parcourir(texte, [&](qint32 etat) {
        meilleur = std::max(meilleur, mSortie[etat]);
        return meilleur != mDernierIndex;
    });
    return meilleur;
}

RechercheMotsCles::Releve::Releve(const RechercheMotsCles &recherche)
    : mRecherche(recherche), mEtatsAtteints(recherche.mEchec.size(), false)
{
}

void RechercheMotsCles::Releve::Noter(QStringView texte)
{
    mRecherche.Parcourir(texte, [this](qint32 etat) {
        mEtatsAtteints[etat] = true;
        return true;
    });
}

std::vector<bool> RechercheMotsCles::Releve::MotsTrouves() const
{
    // A state reached means every keyword ending on its chain of failure links occurred; walking deepest
    // first carries the mark down each chain.
    std::vector<bool> atteints = mEtatsAtteints;
    const auto &ordre = mRecherche.mOrdreLargeur;
    for (auto it = ordre.rbegin(); it != ordre.rend(); ++it)
        if (atteints[*it])
            atteints[mRecherche.mEchec[*it]] = true;

    std::vector<bool> trouves(mRecherche.mTerminal.size(), false);
    for (size_t k = 0; k < trouves.size(); ++k) {
        const qint32 terminal = mRecherche.mTerminal[k];
        trouves[k] = terminal >= 0 && atteints[terminal];
    }
    return trouves;
}
