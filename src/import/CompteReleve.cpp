/*
 * CompteReleve turns one account into display text. ComptesReleve keeps the accounts met in file
 * order, keyed by kind and number, and tracks which one is current. A reader calls Commencer at
 * each statement and Nommer once the number is known. It calls Courant to get the index, then
 * Noter for each operation, and finally Lus for the accounts that had operations.
 */
#include "import/CompteReleve.h"

#include <QDate>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Dates are converted from ISO form, so "2024-03-01" becomes "01/03/2024"; a text that does not
// parse is returned unchanged.
QString DateAffichee(const QString &iso)
{
    const QDate date = QDate::fromString(iso, Qt::ISODate);
    return date.isValid() ? date.toString(u"dd/MM/yyyy"_s) : iso;
}

} // namespace

QString CompteReleve::NumeroMasque() const
{
    const QString numero = Numero.trimmed();
    if (numero.isEmpty())
        return u"sans numéro"_s;
    // A name without a number worth hiding ("Compte courant", "Visa") is shown whole.
    const auto chiffres = std::count_if(numero.cbegin(), numero.cend(), [](QChar c) { return c.isDigit(); });
    // "FR7612345678901234" gives "…1234", while "Visa" (four characters) and "Compte 1" (one
    // digit) are kept whole.
    if (numero.size() <= 4 || chiffres < 5)
        return numero;
    return u"…"_s + numero.right(4);
}

QString CompteReleve::Libelle() const
{
    QString texte = (Carte ? u"Carte "_s : u"Compte bancaire "_s) + NumeroMasque() + u" : "_s
        + QString::number(NbOperations) + u" opération(s)"_s;
    // The period is omitted when Debut is empty.
    if (!Debut.isEmpty())
        texte += u" du "_s + DateAffichee(Debut) + u" au "_s + DateAffichee(Fin);
    return texte;
}

void ComptesReleve::Vider()
{
    mComptes.clear();
    mCourant = -1;
    mCarte = false;
}

void ComptesReleve::Commencer(bool carte)
{
    mCarte = carte;
    // Clearing the current index makes Courant look up or create this statement's own account.
    mCourant = -1;
}

void ComptesReleve::Nommer(QStringView numero)
{
    // The kind prefix keeps a card and a bank account with the same number apart.
    const QString cle = (mCarte ? u"CARTE:"_s : u"BANQUE:"_s) + numero;
    for (qsizetype i = 0; i < mComptes.size(); ++i) {
        if (mComptes[i].Cle == cle) {
            mCourant = i;
            return;
        }
    }
    CompteReleve compte;
    compte.Cle = cle;
    compte.Numero = numero.toString();
    compte.Carte = mCarte;
    mComptes.append(compte);
    mCourant = mComptes.size() - 1;
}

qsizetype ComptesReleve::Courant()
{
    // An empty number means every unnamed statement of one kind shares a single account.
    if (mCourant < 0)
        Nommer({});
    return mCourant;
}

void ComptesReleve::Noter(qsizetype compte, const QString &date)
{
    CompteReleve &c = mComptes[compte];
    // The operations of one day share one date text (LecteurReleve::ControlerDate): a day already noted is not
    // compared again.
    if (c.NbOperations++ == 0) {
        c.Debut = date;
        c.Fin = date;
    } else if (date.constData() != c.Fin.constData() && date.constData() != c.Debut.constData()) {
        if (date < c.Debut)
            c.Debut = date;
        else if (date > c.Fin)
            c.Fin = date;
    }
}

QList<CompteReleve> ComptesReleve::Lus() const
{
    QList<CompteReleve> lus;
    for (const CompteReleve &compte : mComptes) {
        // Accounts that were named but had no operations are left out.
        if (compte.NbOperations > 0)
            lus.append(compte);
    }
    return lus;
}
