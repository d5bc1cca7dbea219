#pragma once

#include <QString>
#include <QtGlobal>

// Amount texts. All amounts are signed 64-bit integers in cents. Pure functions, safe on any thread.
namespace Montants {

// Reads a statement amount ("-12,50", "1.234,56", "(1 234,56)", "12.5 EUR"...) into its magnitude in cents and
// a separate sign. The last comma or point is the decimal separator; every non-digit is otherwise ignored.
// Returns false (magnitude 0) for a blank text, a text without any digit, or an integer part too large for
// an exact 64-bit magnitude; the sign flag may already be set then, and callers use neither output.
bool LireMontant(const QString &texte, qint64 &montantCts, bool &negatif);

// "1234,56", "-0,05", "0,00": units, a comma, two decimals; no grouping, no "+". Exact for every 64-bit value.
QString FormaterMontant(qint64 montantCts);

// The characters 0 to 9 of the text, in order.
QString ChiffresSeuls(const QString &texte);

} // namespace Montants
