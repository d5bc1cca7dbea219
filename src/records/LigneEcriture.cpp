/*
 * Puts an amount on one side of an entry line by its magnitude, clearing the other side, and
 * checks a line: required texts first, then signs, then that exactly one side is non-zero.
 */
#include "records/LigneEcriture.h"

#include "records/ValidationTexte.h"

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

// The magnitude goes through a double, as it always has: exact up to 2^53 cents, rounded beyond. The result
// saturates rather than overflowing near 2^63.
qint64 Magnitude(qint64 montantCts)
{
    const double magnitude = std::fabs(static_cast<double>(montantCts));
    // The literal rounds to 2^63 as a double; -2^63, or a value rounding up to 2^63, would not fit
    // in a qint64, so the maximum is returned.
    if (magnitude >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(magnitude);
}

} // namespace

void LigneEcriture::PorterDebit(qint64 montantCts)
{
    DebitCts = Magnitude(montantCts);
    CreditCts = 0;
}

void LigneEcriture::PorterCredit(qint64 montantCts)
{
    CreditCts = Magnitude(montantCts);
    DebitCts = 0;
}

QString LigneEcriture::Valider() const
{
    if (QString manquant = ValidationTexte::PremierManquant({
            {DateEcriture, u"La date d'écriture est obligatoire."_s},
            {CodeJournal, u"Le code journal est obligatoire."_s},
            {Compte, u"Le compte comptable est obligatoire."_s},
        });
        !manquant.isEmpty())
        return manquant;
    if (DebitCts < 0 || CreditCts < 0)
        return u"Un montant d'écriture ne peut pas être négatif : le sens est porté par la colonne débit ou crédit, pas par le signe."_s;
    // True when both are zero or both non-zero: 0/0 and 500/300 fail, 500/0 passes.
    if ((DebitCts == 0) == (CreditCts == 0))
        return u"Une ligne d'écriture doit porter soit un débit, soit un crédit, et un seul des deux."_s;
    return QString();
}
