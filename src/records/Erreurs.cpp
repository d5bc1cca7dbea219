#include "records/Erreurs.h"

#include "records/PileAppels.h"

// Each constructor is written out of line and hands its own return address on: whatever the optimisation, the
// recorded stack starts at the function that raised the error.
Erreur::Erreur(const QString &message)
    : Erreur(message, __builtin_return_address(0))
{
}

Erreur::Erreur(const QString &message, const void *appelant)
    : mMessage(message)
    , mUtf8(message.toUtf8())
    , mAdresses(::PileAppels::Capturer(appelant))
{
}

QStringList Erreur::PileAppels() const
{
    return ::PileAppels::Decrire(mAdresses);
}

Erreur::~Erreur() = default;

QString Erreur::NomClasse() const
{
    return QStringLiteral("Erreur");
}

template <const char *Nom>
ErreurNommee<Nom>::ErreurNommee(const QString &message)
    : Erreur(message, __builtin_return_address(0))
{
}

template class ErreurNommee<NomsErreurs::ObjetNul>;
template class ErreurNommee<NomsErreurs::EntreeSortie>;
template class ErreurNommee<NomsErreurs::BaseDeDonnees>;
template class ErreurNommee<NomsErreurs::HorsLimites>;
template class ErreurNommee<NomsErreurs::OperationNonSupportee>;
