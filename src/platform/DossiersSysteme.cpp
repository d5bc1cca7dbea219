/*
 * Supplies the platform folders the application places its data in, each cleaned to an absolute
 * path, or empty when unknown. Calls go through Courant, which returns the provider last passed to
 * Installer or else a built-in static instance.
 */
#include "platform/DossiersSysteme.h"

#include <QDir>
#include <QStandardPaths>

namespace {

std::shared_ptr<const DossiersSysteme> &Installe()
{
    // Holds the installed provider: null until Installer is called, and null again after a null
    // pointer is installed.
    static std::shared_ptr<const DossiersSysteme> fournisseur;
    return fournisseur;
}

QString Nettoyer(const QString &chemin)
{
    // Keeps an empty answer empty, since QDir of an empty path would give the current folder.
    return chemin.isEmpty() ? QString() : QDir::cleanPath(QDir(chemin).absolutePath());
}

} // namespace

DossiersSysteme::~DossiersSysteme() = default;

QString DossiersSysteme::Systeme() const
{
    return Nettoyer(QDir::homePath());
}

QString DossiersSysteme::DonneesApplication() const
{
    return Nettoyer(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

QString DossiersSysteme::Documents() const
{
    return Nettoyer(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString DossiersSysteme::DonneesApplicationPartagees() const
{
    const QString chemin = Nettoyer(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    // A fresh account may not have the XDG data home yet; it is the usual place for it, so it is made here.
    if (!chemin.isEmpty())
        QDir().mkpath(chemin);
    return chemin;
}

bool DossiersSysteme::EstRacineVolume(const QString &dossier) const
{
    const QString maison = Nettoyer(QDir::homePath());
    return !dossier.isEmpty() && !maison.isEmpty() && Nettoyer(dossier) == maison;
}

const DossiersSysteme &DossiersSysteme::Courant()
{
    static const DossiersSysteme systeme {};
    const auto &installe = Installe();
    // The reference stays valid only while the installed provider is held; a later Installer may
    // release it.
    return installe ? *installe : systeme;
}

void DossiersSysteme::Installer(std::shared_ptr<const DossiersSysteme> fournisseur)
{
    Installe() = std::move(fournisseur);
}
