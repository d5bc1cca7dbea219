/*
 * Derives an operation's normalized label through the shared text normalization.
 */
#include "records/OperationBancaire.h"

#include "records/NormalisationTexte.h"

QString OperationBancaire::LibelleNormalise() const
{
    return NormalisationTexte::NormaliserTexte(Libelle);
}
