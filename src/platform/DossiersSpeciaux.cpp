/*
 * Answers the platform's special folders as absolute, normalized paths built from the home folder
 * and Qt's standard locations. Courant hands out the provider that Installer set last, or else a
 * static default. Only DonneesApplicationPartagees creates a folder.
 */
#include "platform/DossiersSpeciaux.h"

#include <QDir>
#include <QStandardPaths>

namespace {

// A function-local static, so the slot exists at first use whatever order static objects are
// initialized in.
std::shared_ptr<const DossiersSpeciaux> &Installe()
{
    static std::shared_ptr<const DossiersSpeciaux> fournisseur;
    return fournisseur;
}

QString Nettoyer(const QString &chemin)
{
    // An empty path stays empty, because QDir of an empty text would resolve to the current
    // folder.
    return chemin.isEmpty() ? QString() : QDir::cleanPath(QDir(chemin).absolutePath());
}

} // namespace

DossiersSpeciaux::~DossiersSpeciaux() = default;

QString DossiersSpeciaux::Systeme() const
{
    return Nettoyer(QDir::homePath());
}

QString DossiersSpeciaux::DonneesApplication() const
{
    return Nettoyer(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

QString DossiersSpeciaux::Documents() const
{
    return Nettoyer(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString DossiersSpeciaux::DonneesApplicationPartagees() const
{
    const QString chemin = Nettoyer(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    // A fresh account may not have the XDG data home yet; it is the usual place for it, so it is made here.
    if (!chemin.isEmpty())
        QDir().mkpath(chemin);
    return chemin;
}

bool DossiersSpeciaux::EstRacineVolume(const QString &dossier) const
{
    const QString maison = Nettoyer(QDir::homePath());
    // An empty value on either side never matches, so an unknown home folder makes no folder a
    // root.
    return !dossier.isEmpty() && !maison.isEmpty() && Nettoyer(dossier) == maison;
}

const DossiersSpeciaux &DossiersSpeciaux::Courant()
{
    static const DossiersSpeciaux systeme{};
    const auto &installe = Installe();
    return installe ? *installe : systeme;
}

void DossiersSpeciaux::Installer(std::shared_ptr<const DossiersSpeciaux> fournisseur)
{
    Installe() = std::move(fournisseur);
}
