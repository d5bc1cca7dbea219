#pragma once

#include "storage/DecisionDonnees.h"

#include <QString>
#include <optional>

// The lock that says a database move works on a data folder: "quillmare.deplacement-en-cours", in the folder the
// database leaves, write-locked by the move from its first step to its last and removed when it ends. The lock is
// an open-file-description byte-range lock (fcntl F_OFD_SETLK), the kind of lock the database engine itself takes
// on a share: every workstation sees it, two opens conflict even within one process, closing another descriptor of
// the file does not drop it, and it dies with the process that holds it. The file says which workstation moves the
// database, into which folder, and since when; a file whose lock nobody holds is what a killed move left, and tells
// of nothing.
//
// The acts of the start-up (DeplacementBase::Executer) hold the same lock shared (a read lock): no move can begin on
// the folder while they act, and none is at work when they get it.
class VerrouDeplacement
{
public:
    VerrouDeplacement() = default;
    ~VerrouDeplacement();
    VerrouDeplacement(const VerrouDeplacement &) = delete;
    VerrouDeplacement &operator=(const VerrouDeplacement &) = delete;

    // Name of the lock file in a data folder.
    static QString NomFichier();

    // Takes the lock of `dossier` for a move into `vers` and writes the move's description into the file. False
    // when another move holds it (its description in `enCours`) or the file cannot be had (the system's reason in
    // `raison`).
    bool Prendre(const QString &dossier, const QString &vers,
        std::optional<DecisionDonnees::DeplacementEnCours> &enCours, QString &raison);
    // Takes the lock of `dossier` shared, for an act of the start-up. True when it is held, or when no move can work
    // on the folder (no lock file, and none can be made there); false when a move holds it (described in `enCours`).
    bool Partager(const QString &dossier, std::optional<DecisionDonnees::DeplacementEnCours> &enCours);
    // Releases the lock; a move's lock file is removed first.
    void Liberer();
    bool Tenu() const { return mFd >= 0; }

    // The move at work on `dossier`: nothing when there is no lock file or nobody holds its lock.
    static std::optional<DecisionDonnees::DeplacementEnCours> EnCours(const QString &dossier);

private:
    int mFd = -1;
    bool mExclusif = false;
    QString mChemin;
};
