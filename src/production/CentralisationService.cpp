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
    QList<LigneEcriture> lignes;
    ProduireDans(operations, lignes);
    return lignes;
}

void CentralisationService::ProduireDans(
    const QList<OperationBancaire> &operations, QList<LigneEcriture> &lignes)
{
    mTotalDebitCts = 0;
    mTotalCreditCts = 0;
    mNbLignes = 0;
    mDepassement = false;
    lignes.clear();
    if (mModeCentralise)
        ProduireCentralise(operations, lignes);
    else
        ProduireLigneALigne(operations, lignes);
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

namespace {

bool EstAscii(QStringView texte)
{
    return std::all_of(texte.cbegin(), texte.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

char16_t MinusculeAscii(QChar c)
{
    const char16_t u = c.unicode();
    return u >= u'A' && u <= u'Z' ? char16_t(u + (u'a' - u'A')) : u;
}

// a before b for ASCII texts compared case ignored: the order of their case-folded forms.
bool AvantAscii(QStringView a, QStringView b)
{
    if (a.data() == b.data() && a.size() == b.size())
        return false;
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = MinusculeAscii(a[i]);
        const char16_t y = MinusculeAscii(b[i]);
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

} // namespace

std::vector<const OperationBancaire *> CentralisationService::TrierParDate(
    const QList<OperationBancaire> &operations)
{
    std::vector<const OperationBancaire *> triees;
    triees.reserve(operations.size());
    bool ascii = true;
    for (const OperationBancaire &operation : operations) {
        if (operation.Ignoree)
            continue;
        triees.push_back(&operation);
        ascii = ascii && EstAscii(operation.DateOperation);
    }

    // Dates compare as text, case ignored. ASCII dates, the readers' kind, compare in place, and a statement
    // that lists its operations by date, as banks do, is not sorted at all.
    if (ascii) {
        const auto avant = [](const OperationBancaire *a, const OperationBancaire *b) {
            return AvantAscii(a->DateOperation, b->DateOperation);
        };
        if (!std::is_sorted(triees.begin(), triees.end(), avant))
            std::stable_sort(triees.begin(), triees.end(), avant);
        return triees;
    }

    // Otherwise each date is case-folded once, then the folded texts are compared as they stand.
    struct Cle
    {
        QString date;
        const OperationBancaire *operation;
    };
    std::vector<Cle> cles;
    cles.reserve(triees.size());
    for (const OperationBancaire *operation : triees)
        cles.push_back({operation->DateOperation.toCaseFolded(), operation});
    std::stable_sort(cles.begin(), cles.end(), [](const Cle &a, const Cle &b) { return a.date < b.date; });
    for (size_t i = 0; i < cles.size(); ++i)
        triees[i] = cles[i].operation;
    return triees;
}

void CentralisationService::ProduireLigneALigne(
    const QList<OperationBancaire> &operations, QList<LigneEcriture> &lignes)
{
    const auto nbPrises = std::count_if(
        operations.cbegin(), operations.cend(), [](const OperationBancaire &o) { return !o.Ignoree; });
    lignes.reserve(2 * nbPrises);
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
}

qsizetype CentralisationService::CompterLignesCentralisees(
    const std::vector<const OperationBancaire *> &triees)
{
    // The months as ProduireCentralise groups them: one line per operation, and per month a bank line for its
    // credits and one for its debits when it has any.
    qsizetype nombre = 0;
    QStringView mois;
    bool credits = false;
    bool debits = false;
    for (const OperationBancaire *operation : triees) {
        const QStringView periode = PeriodeDe(operation->DateOperation);
        if (!mois.isEmpty() && periode.compare(mois, Qt::CaseInsensitive) != 0) {
            nombre += qsizetype(credits) + qsizetype(debits);
            credits = false;
            debits = false;
        }
        mois = periode;
        ++nombre;
        if (operation->MontantCts > 0)
            (operation->EstDebit ? debits : credits) = true;
    }
    if (!mois.isEmpty())
        nombre += qsizetype(credits) + qsizetype(debits);
    return nombre;
}

void CentralisationService::ProduireCentralise(
    const QList<OperationBancaire> &operations, QList<LigneEcriture> &lignes)
{
    const std::vector<const OperationBancaire *> triees = TrierParDate(operations);
    lignes.reserve(CompterLignesCentralisees(triees));

    // An operation with an empty date sorts first and has an empty month: it joins the next month's sums.
    QStringView mois;
    QString derniereDate;
    qint64 sommeDebitsCts = 0;
    qint64 sommeCreditsCts = 0;
    for (const OperationBancaire *operation : triees) {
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
}
