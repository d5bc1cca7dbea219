#include "production/CentralisationService.h"

#include <algorithm>
#include <limits>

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
    mTotalDebitCts = 0;
    mTotalCreditCts = 0;
    mNbLignes = 0;
    mDepassement = false;
    return mModeCentralise ? ProduireCentralise(operations) : ProduireLigneALigne(operations);
}

void CentralisationService::Cumuler(qint64 &cumulCts, qint64 montantCts)
{
    // Amounts come from statement files: two huge ones must not wrap around into a plausible total.
    if (__builtin_add_overflow(cumulCts, montantCts, &cumulCts)) {
        mDepassement = true;
        cumulCts = montantCts < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    }
}

void CentralisationService::Ajouter(QList<LigneEcriture> &lignes, LigneEcriture &&ligne)
{
    Cumuler(mTotalDebitCts, ligne.DebitCts);
    Cumuler(mTotalCreditCts, ligne.CreditCts);
    lignes.append(std::move(ligne));
}

qint64 CentralisationService::ProchainNumero()
{
    return ++mNbLignes;
}

LigneEcriture CentralisationService::NouvelleLigne(const OperationBancaire &operation)
{
    LigneEcriture ligne;
    ligne.Ligne = ProchainNumero();
    ligne.DateEcriture = operation.DateOperation;
    ligne.CodeJournal = mCodeJournal;
    ligne.Compte = operation.CompteAffecte;
    ligne.Libelle = operation.Libelle;
    ligne.Piece = operation.NumeroCheque;
    ligne.Ventilee = operation.Ventilee;
    return ligne;
}

void CentralisationService::AjouterSyntheseBanque(
    QList<LigneEcriture> &lignes, const QString &date, qint64 debitCts, qint64 creditCts)
{
    auto ligneBanque = [&] {
        LigneEcriture ligne;
        ligne.Ligne = ProchainNumero();
        ligne.DateEcriture = date;
        ligne.CodeJournal = mCodeJournal;
        ligne.Compte = mCompteBanque;
        ligne.Libelle = mLibelleCentralisation;
        return ligne;
    };
    if (debitCts > 0) {
        LigneEcriture ligne = ligneBanque();
        ligne.PorterDebit(debitCts);
        Ajouter(lignes, std::move(ligne));
    }
    if (creditCts > 0) {
        LigneEcriture ligne = ligneBanque();
        ligne.PorterCredit(creditCts);
        Ajouter(lignes, std::move(ligne));
    }
}

QStringView CentralisationService::PeriodeDe(const QString &date)
{
    return QStringView(date).left(7);
}

std::vector<const OperationBancaire *> CentralisationService::TrierParDate(
    const QList<OperationBancaire> &operations)
{
    // Dates compare as text, case ignored: each date is case-folded once, then the folded texts are compared as
    // they stand, which spares a folding per comparison.
    struct Cle
    {
        QString date;
        const OperationBancaire *operation;
    };
    std::vector<Cle> cles;
    cles.reserve(operations.size());
    for (const OperationBancaire &operation : operations)
        cles.push_back({operation.DateOperation.toCaseFolded(), &operation});
    std::stable_sort(cles.begin(), cles.end(), [](const Cle &a, const Cle &b) { return a.date < b.date; });

    std::vector<const OperationBancaire *> triees;
    triees.reserve(cles.size());
    for (const Cle &cle : cles)
        triees.push_back(cle.operation);
    return triees;
}

QList<LigneEcriture> CentralisationService::ProduireLigneALigne(const QList<OperationBancaire> &operations)
{
    QList<LigneEcriture> lignes;
    lignes.reserve(operations.size() * 2);
    for (const OperationBancaire &operation : operations) {
        if (operation.Ignoree)
            continue;
        LigneEcriture ligneOperation = NouvelleLigne(operation);
        LigneEcriture ligneBanque = NouvelleLigne(operation);
        ligneBanque.Compte = mCompteBanque;
        if (operation.EstDebit) {
            ligneOperation.PorterDebit(operation.MontantCts);
            ligneBanque.PorterCredit(operation.MontantCts);
        } else {
            ligneOperation.PorterCredit(operation.MontantCts);
            ligneBanque.PorterDebit(operation.MontantCts);
        }
        Ajouter(lignes, std::move(ligneOperation));
        Ajouter(lignes, std::move(ligneBanque));
    }
    return lignes;
}

QList<LigneEcriture> CentralisationService::ProduireCentralise(const QList<OperationBancaire> &operations)
{
    QList<LigneEcriture> lignes;
    lignes.reserve(operations.size() + operations.size() / 8 + 2);

    // An operation with an empty date sorts first and has an empty month: it joins the next month's sums.
    QStringView mois;
    QString derniereDate;
    qint64 sommeDebitsCts = 0;
    qint64 sommeCreditsCts = 0;
    for (const OperationBancaire *operation : TrierParDate(operations)) {
        if (operation->Ignoree)
            continue;
        const QStringView periode = PeriodeDe(operation->DateOperation);
        if (!mois.isEmpty() && periode.compare(mois, Qt::CaseInsensitive) != 0) {
            AjouterSyntheseBanque(lignes, derniereDate, sommeCreditsCts, sommeDebitsCts);
            sommeDebitsCts = 0;
            sommeCreditsCts = 0;
        }
        mois = periode;
        derniereDate = operation->DateOperation;

        LigneEcriture ligne = NouvelleLigne(*operation);
        if (operation->EstDebit) {
            ligne.PorterDebit(operation->MontantCts);
            Cumuler(sommeDebitsCts, operation->MontantCts);
        } else {
            ligne.PorterCredit(operation->MontantCts);
            Cumuler(sommeCreditsCts, operation->MontantCts);
        }
        Ajouter(lignes, std::move(ligne));
    }
    if (!mois.isEmpty())
        AjouterSyntheseBanque(lignes, derniereDate, sommeCreditsCts, sommeDebitsCts);
    return lignes;
}
