#pragma once

#include <QString>

// While one lives, every database error that a repository of the calling thread words into its last error
// (RepositoryBase::NoterErreur, NoterErreurEcriture) is also kept here: a window's read made of several
// repository calls then tells a failed read from an empty answer without asking each repository. Nested ones
// each keep what was noted during their own life.
//
// Threads: one per thread, made and dropped on the thread whose repositories it watches.
class ErreursNotees
{
public:
    ErreursNotees();
    ~ErreursNotees();
    ErreursNotees(const ErreursNotees &) = delete;
    ErreursNotees &operator=(const ErreursNotees &) = delete;

    // The first error noted since this object was made; empty when none was.
    const QString &Premiere() const { return mPremiere; }
    bool Aucune() const { return mPremiere.isEmpty(); }

    // Called by the repositories with the message they keep.
    static void Noter(const QString &message);

private:
    ErreursNotees *mEnglobante;
    QString mPremiere;
};
