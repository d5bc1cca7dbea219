#pragma once

#include <QString>

// The rules window's title, printed as its list's title too, and its requests for a missing keyword or account: cleared as the field is typed in, shown when a rule
// is validated without it.
namespace TextesVentilations {

inline const QString Titre = QStringLiteral("Règles de ventilation");
inline const QString MotCleManquant = QStringLiteral("Saisissez le mot-clé recherché dans le libellé.");
inline const QString CompteManquant = QStringLiteral("Saisissez le compte d'affectation.");

} // namespace TextesVentilations
