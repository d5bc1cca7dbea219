#include "production/RechercheMotsCles.h"

#include <QChar>
#include <algorithm>
#include <array>
#include <utility>

namespace {

using Pliage = std::array<char16_t, 0x10000>;

// Simple case folding of every UTF-16 code unit outside the surrogate range, computed once. Folding never
// moves a character between the basic plane and the supplementary planes, so a unit folds to a unit.
const Pliage &TablePliage()
{
    static const Pliage table = [] {
        Pliage t {};
        for (char32_t u = 0; u < 0x10000; ++u) {
            const char32_t plie = QChar::isSurrogate(u) ? u : QChar::toCaseFolded(u);
            t[u] = QChar::requiresSurrogates(plie) ? char16_t(u) : char16_t(plie);
        }
        return t;
    }();
    return table;
}

// Folds the code point of a surrogate pair. The result is again outside the basic plane: simple case folding
// keeps every code point in its plane.
char32_t PlierPaire(char16_t haut, char16_t bas)
{
    return QChar::toCaseFolded(QChar::surrogateToUcs4(haut, bas));
}

// Calls emettre(unit) for each code unit of the folded text, a surrogate pair being folded as one code point.
template <typename Emettre> void PlierUnites(QStringView texte, const Pliage &pliage, Emettre &&emettre)
{
    const char16_t *p = texte.utf16();
    const char16_t *fin = p + texte.size();
    while (p != fin) {
        const char16_t u = *p++;
        if (QChar::isHighSurrogate(u) && p != fin && QChar::isLowSurrogate(*p)) {
            const char32_t plie = PlierPaire(u, *p++);
            emettre(QChar::highSurrogate(plie));
            emettre(QChar::lowSurrogate(plie));
        } else {
            emettre(pliage[u]);
        }
    }
}

// Children of a trie state: (class, state) pairs.
using Enfants = std::vector<std::pair<quint32, qint32>>;

// The trie of the folded keywords, states numbered as they are created, and the classes of the folded units.
struct Trie
{
    std::vector<Enfants> Etats = std::vector<Enfants>(1);
    std::vector<quint32> ClasseDuPlie = std::vector<quint32>(0x10000, 0); // 0: a unit in no keyword
    quint32 NbClasses = 1;
    std::vector<qint32> Fin; // state at the end of each keyword; -1 for an empty keyword
};

Trie ConstruireTrie(const QStringList &motsCles, const Pliage &pliage)
{
    Trie trie;
    trie.Fin.assign(motsCles.size(), -1);
    std::vector<qint32> enfantsRacine(1, 0); // by class: the root has many children
    for (qsizetype k = 0; k < motsCles.size(); ++k) {
        qint32 etat = 0;
        PlierUnites(motsCles.at(k), pliage, [&](char16_t unite) {
            quint32 &classe = trie.ClasseDuPlie[unite];
            if (classe == 0) {
                classe = trie.NbClasses++;
                enfantsRacine.push_back(0);
            }
            if (etat == 0 && enfantsRacine[classe] != 0) {
                etat = enfantsRacine[classe];
                return;
            }
            Enfants &liste = trie.Etats[etat];
            const auto trouve = std::find_if(
                liste.begin(), liste.end(), [classe](const auto &e) { return e.first == classe; });
            if (trouve != liste.end()) {
                etat = trouve->second;
            } else {
                const qint32 nouveau = qint32(trie.Etats.size());
                liste.emplace_back(classe, nouveau);
                if (etat == 0)
                    enfantsRacine[classe] = nouveau;
                etat = nouveau;
                trie.Etats.emplace_back();
            }
        });
        if (etat != 0)
            trie.Fin[k] = etat;
    }
    return trie;
}

// Renumbers the states breadth first, sorting each state's children by class: the shallow states, where a
// search spends most of its steps, sit together, and every failure link points to a lower number. Gives the
// new number of each old state.
std::vector<qint32> NumeroterEnLargeur(std::vector<Enfants> &etats)
{
    const size_t nbEtats = etats.size();
    std::vector<qint32> numero(nbEtats, 0);
    std::vector<qint32> ordre {0};
    ordre.reserve(nbEtats);
    for (size_t i = 0; i < ordre.size(); ++i) {
        Enfants &liste = etats[ordre[i]];
        std::sort(liste.begin(), liste.end());
        for (const auto &[classe, cible] : liste) {
            Q_UNUSED(classe);
            numero[cible] = qint32(ordre.size());
            ordre.push_back(cible);
        }
    }
    std::vector<Enfants> renumerote(nbEtats);
    for (size_t ancien = 0; ancien < nbEtats; ++ancien) {
        Enfants &liste = renumerote[numero[ancien]];
        liste = std::move(etats[ancien]);
        for (auto &enfant : liste)
            enfant.second = numero[enfant.second];
    }
    etats = std::move(renumerote);
    return numero;
}

// Failure links and outputs, in state order: a state's failure link has a lower number, already done.
// `propre` is the highest keyword ending exactly at each state.
void CalculerLiensEchec(const std::vector<Enfants> &etats, const std::vector<qint32> &racine,
    const std::vector<qint32> &propre, std::vector<qint32> &echec, std::vector<qint32> &sortie)
{
    auto enfant = [&](qint32 etat, quint32 classe) -> qint32 {
        if (etat == 0)
            return racine[classe];
        const Enfants &liste = etats[etat];
        const auto trouve
            = std::lower_bound(liste.begin(), liste.end(), std::pair<quint32, qint32>(classe, 0));
        return trouve != liste.end() && trouve->first == classe ? trouve->second : -1;
    };
    const qint32 nbEtats = qint32(etats.size());
    echec.assign(nbEtats, 0);
    sortie = propre;
    for (qint32 etat = 1; etat < nbEtats; ++etat) {
        for (const auto &[classe, cible] : etats[etat]) {
            qint32 repli = echec[etat];
            qint32 suite = enfant(repli, classe);
            while (suite < 0) {
                repli = echec[repli];
                suite = enfant(repli, classe);
            }
            echec[cible] = suite;
            sortie[cible] = std::max(propre[cible], sortie[suite]);
        }
    }
}

// The full table turns every step into one lookup; a state's row is its failure link's row, already
// complete, overwritten by its own transitions.
std::vector<quint16> ConstruireTable(
    const std::vector<Enfants> &etats, const std::vector<qint32> &racine, const std::vector<qint32> &echec)
{
    const qint32 nbEtats = qint32(etats.size());
    const ptrdiff_t nbClasses = ptrdiff_t(racine.size());
    std::vector<quint16> table(size_t(nbEtats) * size_t(nbClasses), 0);
    std::copy(racine.begin(), racine.end(), table.begin());
    for (qint32 etat = 1; etat < nbEtats; ++etat) {
        const auto repli = table.begin() + ptrdiff_t(echec[etat]) * nbClasses;
        const auto ligne = table.begin() + ptrdiff_t(etat) * nbClasses;
        std::copy(repli + 1, repli + nbClasses, ligne + 1);
        for (const auto &[classe, cible] : etats[etat])
            ligne[classe] = quint16(cible);
    }
    return table;
}

} // namespace

RechercheMotsCles::RechercheMotsCles(const QStringList &motsCles, qsizetype limiteTableComplete)
    : mClasse(0x10000, 0)
{
    const Pliage &pliage = TablePliage();
    Trie trie = ConstruireTrie(motsCles, pliage);
    const qint32 nbEtats = qint32(trie.Etats.size());
    const quint32 nbClasses = trie.NbClasses;

    // A unit as read goes to the class of its folded form; surrogates fold as pairs, when read.
    for (size_t u = 0; u < mClasse.size(); ++u)
        mClasse[u] = trie.ClasseDuPlie[pliage[u]];

    const std::vector<qint32> numero = NumeroterEnLargeur(trie.Etats);
    const std::vector<Enfants> &etats = trie.Etats;

    mTerminal.assign(motsCles.size(), -1);
    std::vector<qint32> propre(nbEtats, -1);
    for (qsizetype k = 0; k < motsCles.size(); ++k) {
        if (trie.Fin[k] < 0)
            continue; // an empty keyword never occurs
        mTerminal[k] = numero[trie.Fin[k]];
        // Keywords come in ascending index, so the last one to end at a state is the highest.
        propre[mTerminal[k]] = qint32(k);
        mDernierIndex = qint32(k);
    }

    mRacine.assign(nbClasses, 0);
    for (const auto &[classe, cible] : etats[0])
        mRacine[classe] = cible;

    CalculerLiensEchec(etats, mRacine, propre, mEchec, mSortie);

    if (nbEtats <= 0x10000 && qsizetype(nbEtats) * qsizetype(nbClasses) <= limiteTableComplete) {
        mTable = ConstruireTable(etats, mRacine, mEchec);
        return;
    }

    // Otherwise each state keeps only its own transitions, sorted by class.
    mDebutEnfants.assign(nbEtats + 1, 0);
    for (qint32 etat = 1; etat < nbEtats; ++etat)
        mDebutEnfants[etat + 1] = mDebutEnfants[etat] + qint32(etats[etat].size());
    mClasseEnfant.reserve(mDebutEnfants.back());
    mCibleEnfant.reserve(mDebutEnfants.back());
    for (qint32 etat = 1; etat < nbEtats; ++etat) {
        for (const auto &[classe, cible] : etats[etat]) {
            mClasseEnfant.push_back(classe);
            mCibleEnfant.push_back(cible);
        }
    }
}

qint32 RechercheMotsCles::SuivantParLiens(qint32 etat, quint32 classe) const
{
    // A unit that belongs to no keyword cannot lie inside an occurrence.
    if (classe == 0)
        return 0;
    for (;;) {
        if (etat == 0)
            return mRacine[classe];
        const quint32 *debut = mClasseEnfant.data() + mDebutEnfants[etat];
        const quint32 *fin = mClasseEnfant.data() + mDebutEnfants[etat + 1];
        const quint32 *trouve
            = fin - debut <= 8 ? std::find(debut, fin, classe) : std::lower_bound(debut, fin, classe);
        if (trouve != fin && *trouve == classe)
            return mCibleEnfant[trouve - mClasseEnfant.data()];
        etat = mEchec[etat];
    }
}

template <typename Fonction>
void RechercheMotsCles::Parcourir(QStringView texte, Fonction &&surPosition) const
{
    const char16_t *p = texte.utf16();
    const char16_t *fin = p + texte.size();
    qint32 etat = 0;
    while (p != fin) {
        const char16_t u = *p++;
        if (QChar::isHighSurrogate(u) && p != fin && QChar::isLowSurrogate(*p)) [[unlikely]] {
            const char32_t plie = PlierPaire(u, *p++);
            etat = Suivant(etat, mClasse[QChar::highSurrogate(plie)]);
            if (!surPosition(etat))
                return;
            etat = Suivant(etat, mClasse[QChar::lowSurrogate(plie)]);
        } else {
            etat = Suivant(etat, mClasse[u]);
        }
        if (!surPosition(etat))
            return;
    }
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
    : mRecherche(recherche)
    , mEtatsAtteints(recherche.mEchec.size(), false)
{
}

qsizetype RechercheMotsCles::Releve::Noter(QStringView texte)
{
    qint32 meilleur = -1;
    mRecherche.Parcourir(texte, [this, &meilleur](qint32 etat) {
        mEtatsAtteints[etat] = true;
        meilleur = std::max(meilleur, mRecherche.mSortie[etat]);
        return true;
    });
    return meilleur;
}

std::vector<bool> RechercheMotsCles::Releve::MotsTrouves() const
{
    // A state reached means every keyword ending on its chain of failure links occurred; walking from the
    // highest state number down carries the mark along each chain.
    std::vector<bool> atteints = mEtatsAtteints;
    for (size_t etat = atteints.size(); etat-- > 1;)
        if (atteints[etat])
            atteints[mRecherche.mEchec[etat]] = true;

    std::vector<bool> trouves(mRecherche.mTerminal.size(), false);
    for (size_t k = 0; k < trouves.size(); ++k) {
        const qint32 terminal = mRecherche.mTerminal[k];
        trouves[k] = terminal >= 0 && atteints[terminal];
    }
    return trouves;
}
