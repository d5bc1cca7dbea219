#include "records/Erreurs.h"

#include <cstdlib>
#include <execinfo.h>
#include <memory>

namespace {

QStringList CapturerPile()
{
    constexpr int kProfondeurMax = 64;
    void *adresses[kProfondeurMax];
    const int n = backtrace(adresses, kProfondeurMax);
    QStringList pile;
    if (n <= 0)
        return pile;
    std::unique_ptr<char *, decltype(&std::free)> symboles(backtrace_symbols(adresses, n), &std::free);
    if (!symboles)
        return pile;
    // The first entries are this function and the error's constructor.
    for (int i = 2; i < n; ++i)
        pile << QString::fromLocal8Bit(symboles.get()[i]);
    return pile;
}

} // namespace

Erreur::Erreur(const QString &message)
    : mMessage(message)
    , mUtf8(message.toUtf8())
    , mPile(CapturerPile())
{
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
