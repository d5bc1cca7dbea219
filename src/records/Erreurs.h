#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <exception>

// The errors the system raises. Operations report ordinary failures by their results; an exception is raised
// only for a missing object handed to a constructor, an input/output or database failure caught by the layer
// that knows how to word it, or an index or operation that must not happen. Each error keeps its class name,
// its message and the call stack captured when it was constructed, for the technical error report.
class Erreur : public std::exception
{
public:
    explicit Erreur(const QString &message);
    ~Erreur() override;

    // Name of the error's own class ("ErreurBaseDeDonnees"); the error report picks its message by this exact name.
    virtual QString NomClasse() const;
    const QString &Message() const { return mMessage; }
    // One text per routine active at construction, innermost first: its function's name, with the source file
    // and line where the program carries them, else the address as the system describes it; empty when the
    // platform gave none. Recorded as addresses when the error is constructed, described when read.
    QStringList PileAppels() const;
    const char *what() const noexcept override { return mUtf8.constData(); }

protected:
    // For the kinds below: the stack starts at `appelant`, the return address into the code that raised the error,
    // so that the constructors of the error itself are left out of it.
    Erreur(const QString &message, const void *appelant);

private:
    QString mMessage;
    QByteArray mUtf8;
    QList<quintptr> mAdresses;
};

// The kinds of error a caller may catch apart: each its own class, which adds to Erreur nothing but its name.
template <const char *Nom> class ErreurNommee : public Erreur
{
public:
    // Out of line, made once for each kind below: the recorded stack starts at the function that raised it.
    explicit ErreurNommee(const QString &message);
    QString NomClasse() const override { return QString::fromLatin1(Nom); }
};

namespace NomsErreurs {
inline constexpr char ObjetNul[] = "ErreurObjetNul";
inline constexpr char EntreeSortie[] = "ErreurEntreeSortie";
inline constexpr char BaseDeDonnees[] = "ErreurBaseDeDonnees";
inline constexpr char HorsLimites[] = "ErreurHorsLimites";
inline constexpr char OperationNonSupportee[] = "ErreurOperationNonSupportee";
} // namespace NomsErreurs

// Use of an object that is missing (a null connection handed to a repository, for example).
using ErreurObjetNul = ErreurNommee<NomsErreurs::ObjetNul>;
// A file or stream could not be read or written.
using ErreurEntreeSortie = ErreurNommee<NomsErreurs::EntreeSortie>;
// The database engine refused a statement; the message carries the engine's own text.
using ErreurBaseDeDonnees = ErreurNommee<NomsErreurs::BaseDeDonnees>;
// An index outside a list or array.
using ErreurHorsLimites = ErreurNommee<NomsErreurs::HorsLimites>;
// An operation that is not allowed in the object's state.
using ErreurOperationNonSupportee = ErreurNommee<NomsErreurs::OperationNonSupportee>;
