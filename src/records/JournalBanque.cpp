/*
 * Validates a bank journal: the link to a file is checked first, then name, journal code and bank
 * account in that order, answering only the first failure's message.
 */
#include "records/JournalBanque.h"

#include "records/ValidationTexte.h"

using namespace Qt::Literals::StringLiterals;

QString JournalBanque::Valider() const
{
    if (DossierId <= 0)
        return u"Le journal doit être rattaché à un dossier."_s;
    return ValidationTexte::PremierManquant({
        {NomJournal, u"Le nom du journal est obligatoire."_s},
        {CodeJournal, u"Le code journal est obligatoire : il identifie le journal dans Coala."_s},
        {CompteBanque,
            u"Le compte comptable de banque est obligatoire : c'est la contrepartie de toutes les écritures produites pour ce journal."_s},
    });
}
