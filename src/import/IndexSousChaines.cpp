#include "import/IndexSousChaines.h"

IndexSousChaines::IndexSousChaines()
{
    Vider();
}

void IndexSousChaines::Vider()
{
    mEtats.clear();
    mTransitions.clear();
    mTable.clear();
    mBitsTable = 0;
    mNbHachees = 0;
    mLongueur = 0;
    mDernier = NouvelEtat(0, -1);
}

qint32 IndexSousChaines::NouvelEtat(qint32 longueur, qint32 lien)
{
    mEtats.push_back({longueur, lien, -1, 0});
    return qint32(mEtats.size() - 1);
}

size_t IndexSousChaines::Case(qint32 etat, char16_t unite) const
{
    // Fibonacci hashing: the high bits of the product spread neighbouring states and units over the table.
    const quint64 cle = (quint64(quint32(etat)) << 16) | unite;
    return size_t((cle * 0x9E3779B97F4A7C15ull) >> (64 - mBitsTable));
}

qint32 IndexSousChaines::Trouver(qint32 etat, char16_t unite) const
{
    const Etat &e = mEtats[size_t(etat)];
    if (e.degre <= kDegreListe) {
        for (qint32 t = e.premiere; t >= 0; t = mTransitions[size_t(t)].suivante) {
            if (mTransitions[size_t(t)].unite == unite)
                return t;
        }
        return -1;
    }
    const size_t masque = mTable.size() - 1;
    for (size_t i = Case(etat, unite);; i = (i + 1) & masque) {
        const qint32 t = mTable[i];
        if (t < 0 || (mTransitions[size_t(t)].source == etat && mTransitions[size_t(t)].unite == unite))
            return t;
    }
}

void IndexSousChaines::Hacher(qint32 transition)
{
    if (size_t(mNbHachees + 1) * 2 > mTable.size()) {
        // Doubled, at most half full, so that a search meets a free slot soon.
        std::vector<qint32> ancienne(std::max<size_t>(mTable.size() * 2, 64), -1);
        ancienne.swap(mTable);
        mBitsTable = 0;
        while ((size_t(1) << mBitsTable) < mTable.size())
            ++mBitsTable;
        mNbHachees = 0;
        for (const qint32 t : ancienne) {
            if (t >= 0)
                Hacher(t);
        }
    }
    const Transition &tr = mTransitions[size_t(transition)];
    const size_t masque = mTable.size() - 1;
    size_t i = Case(tr.source, tr.unite);
    while (mTable[i] >= 0)
        i = (i + 1) & masque;
    mTable[i] = transition;
    ++mNbHachees;
}

void IndexSousChaines::AjouterTransition(qint32 etat, char16_t unite, qint32 cible)
{
    const qint32 t = qint32(mTransitions.size());
    mTransitions.push_back({etat, cible, mEtats[size_t(etat)].premiere, unite});
    Etat &e = mEtats[size_t(etat)];
    e.premiere = t;
    ++e.degre;
    if (e.degre == kDegreListe + 1) {
        for (qint32 u = t; u >= 0; u = mTransitions[size_t(u)].suivante)
            Hacher(u);
    } else if (e.degre > kDegreListe + 1) {
        Hacher(t);
    }
}

void IndexSousChaines::Ajouter(char16_t unite)
{
    // The classic online construction: the new state ends every suffix of the longer text; the states of the
    // older suffixes that had no way out on this unit get one to it, and the first that had one decides the
    // new state's suffix link, splitting its target when that target also stands for longer texts.
    const qint32 nouveau = NouvelEtat(mEtats[size_t(mDernier)].longueur + 1, -1);
    qint32 p = mDernier;
    qint32 t = -1;
    while (p >= 0 && (t = Trouver(p, unite)) < 0) {
        AjouterTransition(p, unite, nouveau);
        p = mEtats[size_t(p)].lien;
    }
    if (p < 0) {
        mEtats[size_t(nouveau)].lien = 0;
    } else {
        const qint32 q = mTransitions[size_t(t)].cible;
        if (mEtats[size_t(p)].longueur + 1 == mEtats[size_t(q)].longueur) {
            mEtats[size_t(nouveau)].lien = q;
        } else {
            const qint32 copie = NouvelEtat(mEtats[size_t(p)].longueur + 1, mEtats[size_t(q)].lien);
            for (qint32 u = mEtats[size_t(q)].premiere; u >= 0;) {
                const Transition tr = mTransitions[size_t(u)];
                AjouterTransition(copie, tr.unite, tr.cible);
                u = tr.suivante;
            }
            for (; p >= 0; p = mEtats[size_t(p)].lien) {
                t = Trouver(p, unite);
                if (t < 0 || mTransitions[size_t(t)].cible != q)
                    break;
                mTransitions[size_t(t)].cible = copie;
            }
            mEtats[size_t(q)].lien = copie;
            mEtats[size_t(nouveau)].lien = copie;
        }
    }
    mDernier = nouveau;
    ++mLongueur;
}

bool IndexSousChaines::Contient(QStringView motif) const
{
    qint32 etat = 0;
    for (const QChar c : motif) {
        const qint32 t = Trouver(etat, c.unicode());
        if (t < 0)
            return false;
        etat = mTransitions[size_t(t)].cible;
    }
    return true;
}
