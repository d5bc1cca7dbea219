#pragma once

#include "platform/DossierExecutable.h"
#include "platform/Horloge.h"
#include "platform/VersionApplication.h"

#include <QDateTime>
#include <QString>
#include <csignal>
#include <optional>
#include <sys/resource.h>

// Scoped replacements for tests: each installs its value when built and puts the real one back when destroyed,
// also when the test fails half-way.
namespace TestSupport {

// Horloge::Maintenant answers the given moment.
class HorlogeFixee
{
public:
    explicit HorlogeFixee(const QDateTime &moment) { Horloge::Remplacer(moment); }
    ~HorlogeFixee() { Horloge::Remplacer(std::nullopt); }
    HorlogeFixee(const HorlogeFixee &) = delete;
    HorlogeFixee &operator=(const HorlogeFixee &) = delete;
};

// VersionApplication::Courants answers the given numbers.
class VersionFixee
{
public:
    explicit VersionFixee(const VersionApplication::Numeros &numeros)
    {
        VersionApplication::Remplacer(numeros);
    }
    ~VersionFixee() { VersionApplication::Remplacer(std::nullopt); }
    VersionFixee(const VersionFixee &) = delete;
    VersionFixee &operator=(const VersionFixee &) = delete;
};

// DossierExecutable::Chemin answers the given folder (an empty text: no known folder).
class DossierExecutableFixe
{
public:
    explicit DossierExecutableFixe(const QString &dossier) { DossierExecutable::Remplacer(dossier); }
    ~DossierExecutableFixe() { DossierExecutable::Remplacer(std::nullopt); }
    DossierExecutableFixe(const DossierExecutableFixe &) = delete;
    DossierExecutableFixe &operator=(const DossierExecutableFixe &) = delete;
};

// Limits the size of the files the process writes, which stands for a full disk: a write past the limit fails
// with EFBIG ("File too large") instead of raising SIGXFSZ, ignored meanwhile. Check Active() before relying on it.
class LimiteTailleFichier
{
public:
    explicit LimiteTailleFichier(rlim_t octets)
    {
        if (getrlimit(RLIMIT_FSIZE, &mAvant) != 0)
            return;
        mSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limite = mAvant;
        limite.rlim_cur = octets;
        mActive = setrlimit(RLIMIT_FSIZE, &limite) == 0;
    }
    ~LimiteTailleFichier()
    {
        if (mActive)
            setrlimit(RLIMIT_FSIZE, &mAvant);
        if (mSignal != SIG_ERR)
            std::signal(SIGXFSZ, mSignal);
    }
    LimiteTailleFichier(const LimiteTailleFichier &) = delete;
    LimiteTailleFichier &operator=(const LimiteTailleFichier &) = delete;

    bool Active() const { return mActive; }

private:
    rlimit mAvant {};
    void (*mSignal)(int) = SIG_ERR;
    bool mActive = false;
};

} // namespace TestSupport
