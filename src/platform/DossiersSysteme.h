#pragma once

#include <QString>
#include <memory>

// The special folders of the platform that the application needs to place its data. The class itself answers
// with the Linux folders; a test installs a subclass that answers with temporary folders.
//
// Every answer is an absolute path, or the empty text when the platform has no such folder. Only
// DonneesApplicationPartagees creates anything (the folder it names, when missing); the others only compose paths.
class DossiersSysteme
{
public:
    virtual ~DossiersSysteme();

    // The folder of the operating system whose volume receives the usual data directory. Linux has no such
    // folder that a user may write beside: the user's home folder stands in for it.
    virtual QString Systeme() const;
    // The user's own application-data folder: the XDG configuration home (~/.config).
    virtual QString DonneesApplication() const;
    // The user's documents folder (~/Documents).
    virtual QString Documents() const;
    // The application-data folder shared by the programs of the machine: the XDG data home (~/.local/share),
    // created when missing; empty when it cannot be determined.
    virtual QString DonneesApplicationPartagees() const;
    // True when the folder is the root of a volume, where the search for a volume's root stops before reaching a
    // folder without parent. On Linux the user's home folder is the root of the user's volume.
    virtual bool EstRacineVolume(const QString &dossier) const;

    // The provider in use: the one installed last, else the Linux one.
    static const DossiersSysteme &Courant();
    // Installs a provider; a null pointer puts back the Linux one.
    static void Installer(std::shared_ptr<const DossiersSysteme> fournisseur);
};
