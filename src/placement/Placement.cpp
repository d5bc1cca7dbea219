/*
 * Forwards the room's two entry points: Decider hands a fresh DossierDonnees snapshot to the pure
 * DecisionDonnees rule, and Executer passes one act to ActesDonnees.
 */
#include "placement/Placement.h"

namespace Placement {

DecisionDonnees::Plan Decider(
    const QString &dossier, const QString &precedent, bool iniPresent, bool choisi, bool baseVideVoulue)
{
    return DecisionDonnees::Decider(
        DossierDonnees::ReleverInstantane(dossier, precedent, iniPresent, choisi, baseVideVoulue));
}

bool Executer(const DecisionDonnees::Retrait &acte, QString &pourquoi)
{
    return ActesDonnees::Executer(acte, pourquoi);
}

} // namespace Placement
