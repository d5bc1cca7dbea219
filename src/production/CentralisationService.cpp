#include "production/CentralisationService.h"

#include <algorithm>
#include <limits>
#include <numeric>

using namespace Qt::Literals::StringLiterals;

CentralisationService::CentralisationService(const QString &codeJournal, const QString &compteBanque,
    const QString &libelleCentralisation, bool centralise)
    : mCodeJournal(codeJournal.trimmed())
    , mCompteBanque(compteBanque.trimmed())
    , mLibelleCentralisation(libelleCentralisation.trimmed())
    , mModeCentralise(centralise)
{
    if (mLibelleCentralisation.isEmpty())
        mLibelleCentralisation = u"Centralisation Banque"_s;
}

bool CentralisationService::EstEquilibre() const
{
    return !mDepassement && mTotalDebitCts == mTotalCreditCts;
}

qint64 CentralisationService::TotalCreditCts() const
{
    return mTotalCreditCts;
}

qint64 CentralisationService::TotalDebitCts() const
{
    return mTotalDebitCts;
}

QList<LigneEcriture> CentralisationService::Produire(const QList<OperationBancaire> &operations)
{
    LignesLot lignes;
    ProduireDans(operations, lignes);
    return lignes.Liste();
}

void CentralisationService::ProduireDans(const QList<OperationBancaire> &operations, LignesLot &lignes)
{
    Produire(operations, nullptr, lignes);
}

void CentralisationService::ProduireEnLiberant(QList<OperationBancaire> &operations, LignesLot &lignes)
{
    // data() of a list no copy shares gives its own records, without copying them.
    Produire(operations, operations.isDetached() ? operations.data() : nullptr, lignes);
}

namespace {

void LibererTextes(OperationBancaire *liberables, const QList<OperationBancaire> &operations,
    const OperationBancaire &operation)
{
    if (!liberables)
        return;
    OperationBancaire &propre = liberables[&operation - operations.constData()];
    propre.Libelle = QString();
    propre.NumeroCheque = QString();
    propre.Reference = QString();
}

} // namespace

void CentralisationService::Produire(
    const QList<OperationBancaire> &operations, OperationBancaire *liberables, LignesLot &lignes)
{
    mTotalDebitCts = 0;
    mTotalCreditCts = 0;
    mNbLignes = 0;
    mDepassement = false;
    lignes.clear();
    if (mModeCentralise)
        ProduireCentralise(operations, liberables, lignes);
    else
        ProduireLigneALigne(operations, liberables, lignes);
    lignes.Terminer();
}

void CentralisationService::Cumuler(qint64 &cumulCts, qint64 montantCts)
{
    // Amounts come from statement files: two huge ones must not wrap around into a plausible total.
    if (__builtin_add_overflow(cumulCts, montantCts, &cumulCts)) {
        mDepassement = true;
        cumulCts = montantCts < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    }
}

void CentralisationService::Ajouter(LignesLot &lignes, const LigneEcriture &ligne)
{
    Cumuler(mTotalDebitCts, ligne.DebitCts);
    Cumuler(mTotalCreditCts, ligne.CreditCts);
    lignes.append(ligne);
}

void CentralisationService::Poser(LignesLot &lignes, std::size_t place, LigneEcriture &ligne)
{
    // The totals add magnitudes, never negative: their sums, saturated or not, do not depend on the order.
    ligne.Ligne = qint64(place) + 1;
    Cumuler(mTotalDebitCts, ligne.DebitCts);
    Cumuler(mTotalCreditCts, ligne.CreditCts);
    lignes.Poser(qsizetype(place), ligne);
}

qint64 CentralisationService::ProchainNumero()
{
    return ++mNbLignes;
}

LigneEcriture CentralisationService::NouvelleLigne(const OperationBancaire &operation, qint64 numero)
{
    LigneEcriture ligne;
    RemplirLigne(ligne, operation, numero);
    return ligne;
}

void CentralisationService::RemplirLigne(
    LigneEcriture &ligne, const OperationBancaire &operation, qint64 numero)
{
    ligne.Ligne = numero;
    ligne.DateEcriture = operation.DateOperation;
    ligne.CodeJournal = mCodeJournal;
    ligne.Compte = operation.CompteAffecte;
    ligne.Libelle = operation.Libelle;
    ligne.Piece = operation.NumeroCheque;
    ligne.Ventilee = operation.Ventilee;
}

void CentralisationService::PoserSyntheseBanque(
    LignesLot &lignes, std::size_t place, const QString &date, qint64 debitCts, qint64 creditCts)
{
    auto ligneBanque = [&] {
        LigneEcriture ligne;
        ligne.DateEcriture = date;
        ligne.CodeJournal = mCodeJournal;
        ligne.Compte = mCompteBanque;
        ligne.Libelle = mLibelleCentralisation;
        return ligne;
    };
    if (debitCts > 0) {
        LigneEcriture ligne = ligneBanque();
        ligne.PorterDebit(debitCts);
        Poser(lignes, place++, ligne);
    }
    if (creditCts > 0) {
        LigneEcriture ligne = ligneBanque();
        ligne.PorterCredit(creditCts);
        Poser(lignes, place, ligne);
    }
}

QStringView CentralisationService::PeriodeDe(const QString &date)
{
    return QStringView(date).left(7);
}

namespace {

// A date text as a number in the order of its text, case ignored: up to 15 ASCII characters, folded, from the
// most significant byte down, zeros after them, and the length in the last byte, so that a text sorts after
// the texts that begin it. Computed once per operation, then compared as two integers.
struct CleDate
{
    quint64 Haut = 0;
    quint64 Bas = 0;
    auto operator<=>(const CleDate &) const = default;
};

constexpr qsizetype kLongueurCleMax = 15;

bool CalculerCle(QStringView date, CleDate &cle)
{
    if (date.size() > kLongueurCleMax)
        return false;
    quint64 mots[2] = {0, 0};
    for (qsizetype i = 0; i < date.size(); ++i) {
        char16_t u = date[i].unicode();
        if (u >= 0x80)
            return false;
        if (u >= u'A' && u <= u'Z')
            u = char16_t(u + (u'a' - u'A'));
        mots[i / 8] |= quint64(u) << (8 * (7 - i % 8));
    }
    mots[1] |= quint64(date.size());
    cle = {mots[0], mots[1]};
    return true;
}

// The month of a key, as PeriodeDe takes it from the text (its first 7 characters, case ignored): the first
// seven bytes and the length of the period in the last one; 0 for the empty date alone.
quint64 MoisDeCle(const CleDate &cle)
{
    const quint64 longueur = std::min<quint64>(cle.Bas & 0xFFu, 7);
    return (cle.Haut & ~quint64(0xFF)) | longueur;
}

// The distinct keys of a statement, numbered in the order they are met: an open-addressing table, since a
// statement's dates span few distinct days.
class NumerosDeCles
{
public:
    quint32 Numero(const CleDate &cle)
    {
        // A quarter full at most, so that a search seldom looks past its first place.
        if (4 * (mCles.size() + 1) > mCases.size())
            Agrandir();
        for (std::size_t i = Case(cle);; i = (i + 1) & (mCases.size() - 1)) {
            const quint32 numero = mCases[i];
            if (numero == kVide) {
                mCases[i] = quint32(mCles.size());
                mCles.push_back(cle);
                return mCases[i];
            }
            if (mCles[numero] == cle)
                return numero;
        }
    }
    const std::vector<CleDate> &Cles() const { return mCles; }

private:
    static constexpr quint32 kVide = 0xFFFFFFFFu;

    std::size_t Case(const CleDate &cle) const
    {
        // Multiply-shift over both halves, the high bits taken: dates differ in a few bytes of each.
        const quint64 h = (cle.Haut * 0x9E3779B97F4A7C15ull) ^ (cle.Bas * 0xC2B2AE3D27D4EB4Full);
        return std::size_t(h >> (64 - mBits));
    }
    void Agrandir()
    {
        mBits = mCases.empty() ? 6 : mBits + 1;
        mCases.assign(std::size_t(1) << mBits, kVide);
        for (quint32 numero = 0; numero < mCles.size(); ++numero) {
            std::size_t i = Case(mCles[numero]);
            while (mCases[i] != kVide)
                i = (i + 1) & (mCases.size() - 1);
            mCases[i] = numero;
        }
    }

    std::vector<CleDate> mCles;
    std::vector<quint32> mCases;
    int mBits = 0;
};

} // namespace

CentralisationService::OperationsDatees CentralisationService::TrierParDate(
    const QList<OperationBancaire> &operations)
{
    OperationsDatees datees;
    std::vector<const OperationBancaire *> &prises = datees.Prises;
    prises.reserve(operations.size());
    for (const OperationBancaire &operation : operations) {
        if (!operation.Ignoree)
            prises.push_back(&operation);
    }
    const std::size_t n = prises.size();
    datees.Jour.resize(n);

    // Dates compare as text, case ignored. Each date's key is computed once per operation and its day numbered
    // as the distinct dates, few in one statement, are met. In a statement that lists its operations by date,
    // as banks do, that numbering is the date order already; otherwise the distinct dates are sorted and the
    // days numbered again.
    NumerosDeCles numeros;
    CleDate precedente;
    bool enCles = true;
    bool enOrdre = true;
    for (std::size_t i = 0; i < n && enCles; ++i) {
        CleDate cle;
        enCles = CalculerCle(prises[i]->DateOperation, cle);
        if (i > 0 && cle == precedente) {
            datees.Jour[i] = datees.Jour[i - 1];
            continue;
        }
        enOrdre = enOrdre && (i == 0 || precedente < cle);
        datees.Jour[i] = numeros.Numero(cle);
        precedente = cle;
    }
    if (enCles) {
        const std::vector<CleDate> &distinctes = numeros.Cles();
        if (enOrdre) {
            for (const CleDate &cle : distinctes)
                datees.MoisDuJour.push_back(MoisDeCle(cle));
            return datees;
        }
        std::vector<quint32> parDate(distinctes.size());
        std::iota(parDate.begin(), parDate.end(), 0u);
        std::sort(parDate.begin(), parDate.end(),
            [&distinctes](quint32 a, quint32 b) { return distinctes[a] < distinctes[b]; });
        std::vector<quint32> rang(distinctes.size());
        for (std::size_t r = 0; r < parDate.size(); ++r) {
            rang[parDate[r]] = quint32(r);
            datees.MoisDuJour.push_back(MoisDeCle(distinctes[parDate[r]]));
        }
        for (quint32 &jour : datees.Jour)
            jour = rang[jour];
        return datees;
    }

    // Longer or non-ASCII dates: each date is case-folded once and the folded texts are sorted as they stand
    // (for ASCII texts, the keys' order); the days and the months are numbered as they change, the empty
    // date's month 0.
    std::vector<QString> pliees(n);
    for (std::size_t i = 0; i < n; ++i)
        pliees[i] = prises[i]->DateOperation.toCaseFolded();
    std::vector<std::size_t> ordre(n);
    std::iota(ordre.begin(), ordre.end(), std::size_t(0));
    std::stable_sort(ordre.begin(), ordre.end(),
        [&pliees](std::size_t a, std::size_t b) { return pliees[a] < pliees[b]; });
    quint64 mois = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const QString &date = pliees[ordre[k]];
        if (k == 0 || date != pliees[ordre[k - 1]]) {
            const QStringView periode = PeriodeDe(date);
            if (!periode.isEmpty() && (k == 0 || periode != PeriodeDe(pliees[ordre[k - 1]])))
                ++mois;
            datees.MoisDuJour.push_back(periode.isEmpty() ? 0 : mois);
        }
        datees.Jour[ordre[k]] = quint32(datees.MoisDuJour.size() - 1);
    }
    return datees;
}

void CentralisationService::ProduireLigneALigne(
    const QList<OperationBancaire> &operations, OperationBancaire *liberables, LignesLot &lignes)
{
    const auto nbPrises = std::count_if(
        operations.cbegin(), operations.cend(), [](const OperationBancaire &o) { return !o.Ignoree; });
    lignes.Reserver(2 * nbPrises);
    for (const OperationBancaire &operation : operations) {
        if (operation.Ignoree)
            continue;
        LigneEcriture ligneOperation = NouvelleLigne(operation, ProchainNumero());
        LigneEcriture ligneBanque = NouvelleLigne(operation, ProchainNumero());
        ligneBanque.Compte = mCompteBanque;
        if (operation.EstDebit) {
            ligneOperation.PorterDebit(operation.MontantCts);
            ligneBanque.PorterCredit(operation.MontantCts);
        } else {
            ligneOperation.PorterCredit(operation.MontantCts);
            ligneBanque.PorterDebit(operation.MontantCts);
        }
        Ajouter(lignes, ligneOperation);
        Ajouter(lignes, ligneBanque);
        LibererTextes(liberables, operations, operation);
    }
}

void CentralisationService::ProduireCentralise(
    const QList<OperationBancaire> &operations, OperationBancaire *liberables, LignesLot &lignes)
{
    const OperationsDatees datees = TrierParDate(operations);
    const std::size_t n = datees.Prises.size();

    // Each day's operations, in input order, which is their date order: their number, their sums by side and
    // the last of them. Amounts are magnitudes, never negative, so that a month's sum, saturated or not, is the
    // same whether it adds its operations one by one or day by day.
    struct Jour
    {
        std::size_t Nombre = 0;
        qint64 SommeDebitsCts = 0;
        qint64 SommeCreditsCts = 0;
        const OperationBancaire *Derniere = nullptr;
        std::size_t Place = 0;
    };
    std::vector<Jour> jours(datees.MoisDuJour.size());
    for (std::size_t i = 0; i < n; ++i) {
        const OperationBancaire *operation = datees.Prises[i];
        Jour &jour = jours[datees.Jour[i]];
        ++jour.Nombre;
        Cumuler(operation->EstDebit ? jour.SommeDebitsCts : jour.SommeCreditsCts, operation->MontantCts);
        jour.Derniere = operation;
    }

    // The days in date order give the places of the lines: each day's operation lines, and when the month
    // changes, the month's bank lines carrying its sums, dated with its last operation. An operation with an
    // empty date has an empty month: it joins the next month's sums.
    struct Synthese
    {
        std::size_t Place;
        const OperationBancaire *Derniere;
        qint64 SommeCreditsCts;
        qint64 SommeDebitsCts;
    };
    std::vector<Synthese> syntheses;
    std::size_t suivante = 0;
    quint64 mois = 0;
    const OperationBancaire *derniere = nullptr;
    qint64 sommeDebitsCts = 0;
    qint64 sommeCreditsCts = 0;
    const auto fermerMois = [&] {
        syntheses.push_back({suivante, derniere, sommeCreditsCts, sommeDebitsCts});
        suivante += std::size_t(sommeCreditsCts > 0) + std::size_t(sommeDebitsCts > 0);
        sommeDebitsCts = 0;
        sommeCreditsCts = 0;
    };
    for (std::size_t j = 0; j < jours.size(); ++j) {
        if (mois != 0 && datees.MoisDuJour[j] != mois)
            fermerMois();
        mois = datees.MoisDuJour[j];
        jours[j].Place = suivante;
        suivante += jours[j].Nombre;
        Cumuler(sommeDebitsCts, jours[j].SommeDebitsCts);
        Cumuler(sommeCreditsCts, jours[j].SommeCreditsCts);
        derniere = jours[j].Derniere;
    }
    if (mois != 0)
        fermerMois();
    std::vector<std::size_t> placeDe(n);
    for (std::size_t i = 0; i < n; ++i)
        placeDe[i] = jours[datees.Jour[i]].Place++;

    // Then the lines, made in input order, where the operations lie in memory, each put straight in its place.
    lignes.Reserver(qsizetype(suivante));
    lignes.Agrandir(qsizetype(suivante));
    LigneEcriture ligne;
    for (std::size_t i = 0; i < n; ++i) {
        const OperationBancaire &operation = *datees.Prises[i];
        RemplirLigne(ligne, operation, qint64(placeDe[i]) + 1);
        if (operation.EstDebit)
            ligne.PorterDebit(operation.MontantCts);
        else
            ligne.PorterCredit(operation.MontantCts);
        Cumuler(mTotalDebitCts, ligne.DebitCts);
        Cumuler(mTotalCreditCts, ligne.CreditCts);
        lignes.Poser(qsizetype(placeDe[i]), ligne);
        // The month's bank lines read its last operation's date alone: that stays.
        LibererTextes(liberables, operations, operation);
    }
    for (const Synthese &synthese : syntheses) {
        PoserSyntheseBanque(lignes, synthese.Place, synthese.Derniere->DateOperation,
            synthese.SommeCreditsCts, synthese.SommeDebitsCts);
    }
    mNbLignes = qint64(suivante);
}
