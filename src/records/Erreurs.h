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

// Use of an object that is missing (a null connection handed to a repository, for example).
class ErreurObjetNul : public Erreur
{
public:
    explicit ErreurObjetNul(const QString &message);
    QString NomClasse() const override;
};

// A file or stream could not be read or written.
class ErreurEntreeSortie : public Erreur
{
public:
    explicit ErreurEntreeSortie(const QString &message);
    QString NomClasse() const override;
};

// The database engine refused a statement; the message carries the engine's own text.
class ErreurBaseDeDonnees : public Erreur
{
public:
    explicit ErreurBaseDeDonnees(const QString &message);
    QString NomClasse() const override;
};

// An index outside a list or array.
class ErreurHorsLimites : public Erreur
{
public:
    explicit ErreurHorsLimites(const QString &message);
    QString NomClasse() const override;
};

// An operation that is not allowed in the object's state.
class ErreurOperationNonSupportee : public Erreur
{
public:
    explicit ErreurOperationNonSupportee(const QString &message);
    QString NomClasse() const override;
};
