#pragma once

#include "storage/Connexion.h"

#include <QString>
#include <memory>

namespace TestSupport {

// Another connection on a database file that holds its write lock, as a commit does while the disk flushes: from
// Tenir to Relacher no other connection reads the file (readers wait, up to the busy timeout, then fail). What it
// writes meanwhile (Executer) shows to the others once Relacher has committed it.
class BaseTenueAilleurs
{
public:
    explicit BaseTenueAilleurs(const QString &fichier)
        : mBase(Connexion::Ouvrir(fichier, false))
    {
    }
    ~BaseTenueAilleurs()
    {
        if (mTenue)
            Relacher();
    }
    BaseTenueAilleurs(const BaseTenueAilleurs &) = delete;
    BaseTenueAilleurs &operator=(const BaseTenueAilleurs &) = delete;

    void Tenir()
    {
        mBase->Executer("BEGIN EXCLUSIVE");
        mTenue = true;
    }
    void Relacher()
    {
        mBase->Executer("COMMIT");
        mTenue = false;
    }
    bool Tenue() const { return mTenue; }
    Connexion &Base() { return *mBase; }

private:
    std::shared_ptr<Connexion> mBase;
    bool mTenue = false;
};

} // namespace TestSupport
