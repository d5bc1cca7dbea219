/*
 * Checks the firm's settings: whether a password is set, and whether the name and retention delay
 * are valid.
 */
#include "records/Parametre.h"

#include "records/ValidationTexte.h"

using namespace Qt::Literals::StringLiterals;

bool Parametre::MotDePasseDefini() const
{
    return !ValidationTexte::EstVide(MotDePasseHash) && !ValidationTexte::EstVide(MotDePasseSel);
}

QString Parametre::Valider() const
{
    if (ValidationTexte::EstVide(RaisonSociale))
        return u"La raison sociale du cabinet est obligatoire."_s;
    // Zero is allowed and means no limit; only negative values fail.
    if (RetentionEcrituresMois < 0)
        return u"Le délai de conservation ne peut pas être négatif. Indiquez 0 pour conserver les écritures sans limite de durée."_s;
    return QString();
}
