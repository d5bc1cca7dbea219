/*
 * Implements the error handling that all repositories share. The constructor refuses a null
 * connection. Every failure sets mDerniereErreur to its French message and, except through Echec,
 * passes it to ErreursNotees::Noter.
 */
#include "storage/RepositoryBase.h"

#include "storage/ErreursNotees.h"

using namespace Qt::Literals::StringLiterals;

RepositoryBase::RepositoryBase(std::shared_ptr<Connexion> base, const QString &nomClasse)
    : mBase(std::move(base))
{
    if (!mBase)
        throw ErreurObjetNul(nomClasse + u" : la base ne peut pas être Nil."_s);
}

RepositoryBase::~RepositoryBase() = default;

QString RepositoryBase::DerniereErreur() const
{
    return mDerniereErreur;
}

bool RepositoryBase::Echec(const QString &message)
{
    mDerniereErreur = message;
    return false;
}

void RepositoryBase::NoterErreur(const QString &phrase, const ErreurBaseDeDonnees &erreur)
{
    static const QString separateur = u" : "_s;
    // Either form of the phrase gives one separator: "Lecture impossible : " and "Lecture
    // impossible" both give "Lecture impossible : <engine message>".
    if (phrase.endsWith(separateur))
        mDerniereErreur = phrase + erreur.Message();
    else
        mDerniereErreur = phrase + separateur + erreur.Message();
    ErreursNotees::Noter(mDerniereErreur);
}

void RepositoryBase::NoterErreurEcriture(
    const QString &phrase, const QString &phraseDoublon, const ErreurBaseDeDonnees &erreur)
{
    if (EstDoublon(erreur)) {
        mDerniereErreur = phraseDoublon;
        ErreursNotees::Noter(mDerniereErreur);
    } else {
        NoterErreur(phrase, erreur);
    }
}

bool RepositoryBase::EstDoublon(const ErreurBaseDeDonnees &erreur)
{
    // This is a plain substring test on the engine's text, so any message containing "unique" in
    // any case counts as a duplicate.
    return erreur.Message().contains(u"UNIQUE"_s, Qt::CaseInsensitive);
}
