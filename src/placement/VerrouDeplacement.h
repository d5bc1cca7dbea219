#pragma once

#include "placement/DecisionDonnees.h"

#include <QString>
#include <optional>

// The lock that says a database move works on a data folder: "quillmare.verrou-deplacement", in the folder the
// database leaves (a file that stays there between moves, named so that it never reads as a move under way), write-locked by the move from its first step to its last. The file is made once per folder,
// writable by every account (mode 0666 whatever the umask), and never removed: two workstations can then never lock
// two different files under that name. The lock is an open-file-description byte-range lock (fcntl F_OFD_SETLK), the
// kind of lock the database engine itself takes on a share: every workstation of this version sees it (earlier
// versions do not), two opens conflict even within one process, closing another descriptor of the file does not
// drop it, and it dies with the process that holds it. The file says which workstation moves the database, into
// which folder, and since when; a file whose lock nobody holds tells of nothing.
//
// The acts on data files (ActesDonnees::Executer) hold the same lock shared (a read lock): no move can begin on the
// folder while they act, and none is at work when they get it. A lock that cannot be had for another reason than a
// move at work (a share without locks) refuses, never lets through.
class VerrouDeplacement
{
public:
    VerrouDeplacement() = default;
    ~VerrouDeplacement();
    VerrouDeplacement(const VerrouDeplacement &) = delete;
    VerrouDeplacement &operator=(const VerrouDeplacement &) = delete;

    // Name of the lock file in a data folder.
    static QString NomFichier();
    // The name earlier versions of this program lock ("quillmare.deplacement-en-cours"): a move makes it where it
    // is missing and locks it with its own from its first step; acts lock it shared where it stands; both names are
    // seen. A workstation not yet updated and an updated one so keep their moves of a folder apart, whichever began
    // first.
    static QString NomFichierAncien();

    // Takes the lock of `dossier` for a move into `vers` and writes the move's description into the file. False
    // when another move holds it (its description in `enCours`), when acts on the folder's files hold it shared
    // (Occupe() then, `raison` saying so), or the file cannot be had (the reason in `raison`). A lock file that this
    // account may only read is never replaced: the refusal says so.
    bool Prendre(const QString &dossier, const QString &vers,
        std::optional<DecisionDonnees::DeplacementEnCours> &enCours, QString &raison);
    // Takes the lock of `dossier` shared, for an act on its files. True when it is held, or when no move can work on
    // the folder (no lock file, and none can be made there); false when a move holds it (described in `enCours`)
    // or the lock cannot be had (the reason in `raison`).
    bool Partager(
        const QString &dossier, std::optional<DecisionDonnees::DeplacementEnCours> &enCours, QString &raison);
    // Releases the lock; the file stays.
    void Liberer();
    // True while the lock held is on the file that bears the lock's name (nobody removed or replaced it).
    bool Intact() const;
    bool Tenu() const { return mFd >= 0; }
    // The last Prendre was refused because acts on the folder's files held the lock shared, for a moment.
    bool Occupe() const { return mOccupe; }

    // The move at work on `dossier`: nothing when there is no lock file or nobody holds its lock.
    static std::optional<DecisionDonnees::DeplacementEnCours> EnCours(const QString &dossier);

    // The last move that took the lock of `dossier`, as its file describes it, whether it is at work or not (a move
    // killed keeps its description there); nothing when there is no lock file or it describes no move.
    static std::optional<DecisionDonnees::DeplacementEnCours> Dernier(const QString &dossier);

    // The text of a lock that could not be had for a reason (errno) other than a move at work.
    static QString TexteErreurVerrou(int erreur);

private:
    // Opens the lock file for writing (for reading only where another account's older file allows no more),
    // making it when `creer`, already holding the lock `genre` when the file system allows it (an anonymous file
    // locked, then named), so that nobody can lock the name between its creation and this lock; -1 with errno.
    static int Ouvrir(const QByteArray &chemin, bool creer, short genre);

    // The lock of one file, written (Prendre) or shared (Partager), made when `creer`: its descriptor; -1 when
    // refused (`enCours` or `raison` set); kAucunFichier when the file is absent and not to be made.
    static constexpr int kAucunFichier = -2;
    // What a refusal's handler answers to have the lock asked again (the lock was released in between).
    static constexpr int kEncore = -3;
    // Up to 100 tries at a lock of `chemin` (F_WRLCK or F_RDLCK), made when `creer`, over a file that another
    // workstation may replace meanwhile: the descriptor once it holds the file that bears the name. An open or a
    // lock refused goes to `siRefuse(fd, erreur)` (fd -1 when the open failed; the descriptor is closed after it),
    // whose answer is returned unless kEncore; tries used up: -1 with `raison` set.
    template <typename SiRefuse>
    static int EssayerFichier(
        const QByteArray &chemin, bool creer, short genre, QString &raison, SiRefuse siRefuse);
    // Both lock files of `dossier` locked, exclusively (a move) or shared; false with `enCours` or `raison` set.
    bool Tenir(const QString &dossier, bool exclusif,
        std::optional<DecisionDonnees::DeplacementEnCours> &enCours, QString &raison);
    int PrendreFichier(const QByteArray &chemin, bool creer,
        std::optional<DecisionDonnees::DeplacementEnCours> &enCours, QString &raison);
    static int PartagerFichier(const QByteArray &chemin, bool creer,
        std::optional<DecisionDonnees::DeplacementEnCours> &enCours, QString &raison);
    static std::optional<DecisionDonnees::DeplacementEnCours> EnCoursFichier(
        const QString &dossier, const QString &nom);

    int mFd = -1;
    QString mChemin;
    int mFdAncien = -1; // the lock of the file of the earlier versions' name, where one stands
    QString mCheminAncien;
    bool mOccupe = false;
};
