#include "ui/main/DecompteReleve.h"

#include "import/FormatReleve.h"
#include "import/IReleveParser.h"
#include "import/OfxParser.h"
#include "import/QifParser.h"
#include "ui/common/attente/TacheFond.h"

#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace {

// Releases the operations of a counted statement without holding up the window's thread. The operations go
// first; their array stays. For a large statement that array is one block of a hundred megabytes or more, which
// the allocator hands back to the system in one unmapping, and the system keeps the process's memory map locked
// while it clears the block's pages: the window's thread, which needs that map for its own allocations, was
// measured waiting up to 70 ms (600,000 operations). So the array's pages are handed back first, by slices, which
// leaves the map usable meanwhile; the unmapping then finds no page left to clear. Only whole pages inside the
// array are handed back (the allocator's own bookkeeping lies outside them), and the array is freed right after,
// its content no longer read.
void LibererSansBloquer(QList<OperationBancaire> &operations)
{
    // Only the part of the array that held operations is handed back: it lies inside the block whatever room the
    // array keeps before or after it, and the pages of the room never written cost nothing to unmap. Should the
    // array have been shared, clear() gives this list a block of its own, never written, and the other owner's
    // block is left alone.
    const auto taille = static_cast<size_t>(operations.size()) * sizeof(OperationBancaire);
    operations.clear(); // keeps the array
    constexpr size_t kGrand = size_t(16) << 20;
    constexpr size_t kTranche = size_t(8) << 20;
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    if (taille >= kGrand && page > 0) {
        const auto debut = reinterpret_cast<uintptr_t>(operations.data());
        const uintptr_t premiere = (debut + page - 1) / page * page;
        const uintptr_t fin = (debut + taille) / page * page;
        for (uintptr_t p = premiere; p < fin; p += kTranche)
            madvise(reinterpret_cast<void *>(p), std::min<uintptr_t>(kTranche, fin - p), MADV_DONTNEED);
    }
    operations = QList<OperationBancaire>();
}

std::function<std::unique_ptr<IReleveParser>(FormatReleve::Formats)> &FabriqueLecteur()
{
    static std::function<std::unique_ptr<IReleveParser>(FormatReleve::Formats)> fabrique;
    return fabrique;
}

// A QIF reader for the QIF format; the OFX reader for any other, unrecognised included.
std::unique_ptr<IReleveParser> NouveauLecteur(FormatReleve::Formats format)
{
    if (const auto &fabrique = FabriqueLecteur())
        return fabrique(format);
    if (format == FormatReleve::Formats::Qif)
        return std::make_unique<QifParser>();
    return std::make_unique<OfxParser>();
}

} // namespace

DecompteReleve::DecompteReleve(QWidget *fenetre)
    : mTache(std::make_unique<TacheFond>(fenetre))
{
}

DecompteReleve::~DecompteReleve() = default;

void DecompteReleve::RemplacerFabriqueLecteur(
    std::function<std::unique_ptr<IReleveParser>(FormatReleve::Formats)> fabrique)
{
    FabriqueLecteur() = std::move(fabrique);
}

bool DecompteReleve::Lancer(const QString &fichier, FormatReleve::Formats format,
    std::function<void(std::exception_ptr, const Resultat &)> fin)
{
    // The reader is created here and given the file's name; the list of operations lives and dies on the worker
    // (LibererSansBloquer).
    struct Decompte
    {
        std::unique_ptr<IReleveParser> Lecteur;
        QString Fichier;
        Resultat Compte;
    };
    auto decompte = std::make_shared<Decompte>();
    decompte->Lecteur = NouveauLecteur(format);
    decompte->Fichier = fichier;
    return mTache->Lancer(
        [decompte] {
            QList<OperationBancaire> operations = decompte->Lecteur->Analyser(decompte->Fichier);
            decompte->Compte.Erreur = decompte->Lecteur->DerniereErreur();
            decompte->Compte.Nombre = operations.size();
            decompte->Compte.Ecartees = decompte->Lecteur->NbEcartees();
            decompte->Compte.Avertissements
                = std::max<qsizetype>(decompte->Lecteur->NbAvertissements() - decompte->Compte.Ecartees, 0);
            decompte->Compte.Comptes = decompte->Lecteur->Comptes();
            decompte->Lecteur.reset();
            LibererSansBloquer(operations);
        },
        [decompte, fin = std::move(fin)](std::exception_ptr erreur) { fin(erreur, decompte->Compte); });
}

bool DecompteReleve::EnCours() const
{
    return mTache->EnCours();
}

void DecompteReleve::Terminer()
{
    mTache->Terminer();
}

void DecompteReleve::Abandonner()
{
    mTache->Abandonner();
}
