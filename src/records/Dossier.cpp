#include "records/Dossier.h"

#include "records/ValidationTexte.h"

using namespace Qt::Literals::StringLiterals;

QString Dossier::Valider() const
{
    if (ValidationTexte::EstVide(RaisonSociale))
        return u"La raison sociale est obligatoire."_s;
    if (ValidationTexte::EstVide(CompteAttente))
        return u"Le compte d'attente est obligatoire : c'est lui qui recueille les opérations qu'aucune règle de ventilation ne reconnaît."_s;
    return QString();
}
