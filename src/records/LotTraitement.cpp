/*
 * Checks a batch header field by field in a fixed order and answers the French message of the
 * first failure, or an empty text when all pass.
 */
#include "records/LotTraitement.h"

#include "records/ValidationTexte.h"

using namespace Qt::Literals::StringLiterals;

QString LotTraitement::Valider() const
{
    // Zero, the default of a new header, counts as unattached, as does any negative id; the client
    // file is checked before the journal.
    if (DossierId <= 0)
        return u"Le lot doit être rattaché à un dossier."_s;
    if (JournalBanqueId <= 0)
        return u"Le lot doit être rattaché à un journal de banque."_s;
    if (ValidationTexte::EstVide(Reference))
        return u"La référence du lot est obligatoire."_s;
    // Compared without case and without trimming: " OFX" is refused.
    if (FormatSource.compare(u"OFX"_s, Qt::CaseInsensitive) != 0
        && FormatSource.compare(u"QIF"_s, Qt::CaseInsensitive) != 0
        && FormatSource.compare(u"CSV"_s, Qt::CaseInsensitive) != 0)
        return u"Le format source doit être OFX, QIF ou CSV."_s;
    return QString();
}
