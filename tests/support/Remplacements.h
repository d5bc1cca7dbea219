#pragma once

#include "platform/DossierExecutable.h"
#include "platform/DossiersSysteme.h"
#include "platform/Horloge.h"
#include "platform/VersionApplication.h"

#include <QDateTime>
#include <QString>
#include <csignal>
#include <memory>
#include <optional>
#include <sys/resource.h>

// Scoped replacements for tests: each installs its value when built and puts the real one back when destroyed,
// also when the test fails half-way.
namespace TestSupport {

// Calls Remplacer(valeur) when built and Remplacer(std::nullopt) when destroyed.
template <typename T, void (*Remplacer)(std::optional<T>)> class Remplacement
{
public:
    explicit Remplacement(const T &valeur) { Remplacer(valeur); }
    ~Remplacement() { Remplacer(std::nullopt); }
    Remplacement(const Remplacement &) = delete;
    Remplacement &operator=(const Remplacement &) = delete;
};

// Horloge::Maintenant answers the given moment.
using HorlogeFixee = Remplacement<QDateTime, &Horloge::Remplacer>;
// VersionApplication::Courants answers the given numbers.
using VersionFixee = Remplacement<VersionApplication::Numeros, &VersionApplication::Remplacer>;
// DossierExecutable::Chemin answers the given folder (an empty text: no known folder).
using DossierExecutableFixe = Remplacement<QString, &DossierExecutable::Remplacer>;

// DossiersSysteme::Courant answers the given documents folder (the other folders stay the system's).
class DocumentsFixes
{
public:
    explicit DocumentsFixes(QString documents)
    {
        DossiersSysteme::Installer(std::make_shared<Fournisseur>(std::move(documents)));
    }
    ~DocumentsFixes() { DossiersSysteme::Installer(nullptr); }
    DocumentsFixes(const DocumentsFixes &) = delete;
    DocumentsFixes &operator=(const DocumentsFixes &) = delete;

private:
    class Fournisseur : public DossiersSysteme
    {
    public:
        explicit Fournisseur(QString documents)
            : mDocuments(std::move(documents))
        {
        }
        QString Documents() const override { return mDocuments; }

    private:
        QString mDocuments;
    };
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
