/*
 * Checks that a client file has a company name and a suspense account, answering the first missing
 * one's message.
 */
#include "records/Dossier.h"

#include "records/ValidationTexte.h"

using namespace Qt::Literals::StringLiterals;

QString Dossier::Valider() const
{
    return ValidationTexte::PremierManquant({
        {RaisonSociale, u"La raison sociale est obligatoire."_s},
        {CompteAttente,
            u"Le compte d'attente est obligatoire : c'est lui qui recueille les opérations qu'aucune règle de ventilation ne reconnaît."_s},
    });
}
