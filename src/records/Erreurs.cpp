#include "records/Erreurs.h"

#include "records/PileAppels.h"

Erreur::Erreur(const QString &message)
    : mMessage(message)
    , mUtf8(message.toUtf8())
    , mAdresses(::PileAppels::Capturer(__builtin_return_address(0)))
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

QString ErreurObjetNul::NomClasse() const
{
    return QStringLiteral("ErreurObjetNul");
}

QString ErreurEntreeSortie::NomClasse() const
{
    return QStringLiteral("ErreurEntreeSortie");
}

QString ErreurBaseDeDonnees::NomClasse() const
{
    return QStringLiteral("ErreurBaseDeDonnees");
}

QString ErreurHorsLimites::NomClasse() const
{
    return QStringLiteral("ErreurHorsLimites");
}

QString ErreurOperationNonSupportee::NomClasse() const
{
    return QStringLiteral("ErreurOperationNonSupportee");
}
