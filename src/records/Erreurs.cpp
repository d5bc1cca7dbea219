/*
 * Builds the error kinds: the base keeps the message, a UTF-8 copy for what() and the call stack
 * captured from a given return address, while each kind overrides NomClasse with its exact class
 * name, which the error report matches on.
 */
#include "records/Erreurs.h"

#include "records/PileAppels.h"

// Each constructor is written out of line and hands its own return address on: whatever the optimisation, the
// recorded stack starts at the function that raised the error.
Erreur::Erreur(const QString &message)
    : Erreur(message, __builtin_return_address(0))
{
}

// The UTF-8 copy is made once here, so what() can hand out a pointer valid as long as the error
// lives.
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

// Goes to the protected constructor directly rather than through Erreur(message), so the stack
// starts at this constructor's caller.
ErreurObjetNul::ErreurObjetNul(const QString &message)
    : Erreur(message, __builtin_return_address(0))
{
}

QString ErreurObjetNul::NomClasse() const
{
    return QStringLiteral("ErreurObjetNul");
}

ErreurEntreeSortie::ErreurEntreeSortie(const QString &message)
    : Erreur(message, __builtin_return_address(0))
{
}

QString ErreurEntreeSortie::NomClasse() const
{
    return QStringLiteral("ErreurEntreeSortie");
}

ErreurBaseDeDonnees::ErreurBaseDeDonnees(const QString &message)
    : Erreur(message, __builtin_return_address(0))
{
}

QString ErreurBaseDeDonnees::NomClasse() const
{
    return QStringLiteral("ErreurBaseDeDonnees");
}

ErreurHorsLimites::ErreurHorsLimites(const QString &message)
    : Erreur(message, __builtin_return_address(0))
{
}

QString ErreurHorsLimites::NomClasse() const
{
    return QStringLiteral("ErreurHorsLimites");
}

ErreurOperationNonSupportee::ErreurOperationNonSupportee(const QString &message)
    : Erreur(message, __builtin_return_address(0))
{
}

QString ErreurOperationNonSupportee::NomClasse() const
{
    return QStringLiteral("ErreurOperationNonSupportee");
}
