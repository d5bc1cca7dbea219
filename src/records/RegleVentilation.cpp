/*
 * Refreshes a rule's normalized keyword on request and checks that its keyword and target account
 * are filled.
 */
#include "records/RegleVentilation.h"

#include "records/NormalisationTexte.h"
#include "records/ValidationTexte.h"

using namespace Qt::Literals::StringLiterals;

void RegleVentilation::AppliquerNormalisation()
{
    DeclencheurNormalise = NormalisationTexte::NormaliserTexte(Declencheur);
}

QString RegleVentilation::Valider() const
{
    // The keyword is checked before the account, so a rule missing both reports the keyword.
    return ValidationTexte::PremierManquant({
        {Declencheur, u"Le mot-clé déclencheur est obligatoire."_s},
        {CompteAffectation,
            u"Le compte d'affectation est obligatoire : c'est lui qui reçoit les opérations reconnues par ce mot-clé."_s},
    });
}
