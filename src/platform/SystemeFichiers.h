#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

struct stat;
struct statfs;

// Operations on the file system that several layers share.
namespace SystemeFichiers {

// The parent of a path, computed on the text alone (cleaned, made absolute); empty for a root.
QString Parent(const QString &chemin);

// Creates the folder with its missing parents, top down; nothing for an empty path or an existing one.
// Raises ErreurEntreeSortie with the system's message when a folder cannot be created (the parents made before
// remain).
void CreerDossierRecursif(const QString &dossier);

// A folder's number as a record of where a database lives: what a copy of the whole folder made elsewhere does not
// share. Only file systems that keep folder numbers across mounts and workstations give one: local disks of Linux
// (ext2/3/4, XFS, Btrfs, F2FS, ZFS, tmpfs for the life of its mount), NFS, and SMB shares mounted with the server's
// inode numbers. A network share mounted without them ("noserverino", which the kernel also chooses by itself when
// the server gives none), FAT, exFAT, NTFS, FUSE and any other file system give none: each workstation, or each
// mount, may see another number there. Where numbers collide (the roots of mounted file systems of one kind share
// theirs), the number is mixed with what tells the file system apart: a local disk's identity, a share's source.
// 0 with `raison` (a phrase) when none is given. `ancien` (when given): the number the previous version gave the
// same folder (the inode of a share's root, a local root's number mixed with its device and path).
quint64 NumeroDossier(const QString &dossier, QString *raison = nullptr, quint64 *ancien = nullptr);

// The bytes an unprivileged writer may still put in the file system that holds `dossier` (statfs); nothing when it
// cannot be told (the folder cannot be examined, or its file system counts no blocks).
std::optional<qint64> EspaceLibre(const QString &dossier);
// True when both paths lie on one file system (stat's device); false when either cannot be examined.
bool MemeSysteme(const QString &premier, const QString &second);

// Opens a file as open(2) does (the same flags and mode); -1 with errno on failure. The data folder's files are
// opened through it, the database engine's included, so that a test can count the openings of each file.
int Ouvrir(const char *chemin, int drapeaux, unsigned mode = 0);

// Creates a write probe in `dossier` under a name that was free (".quillmare_ecriture-" and a random suffix,
// O_EXCL, never following a link), so that no file of a person or of another workstation is ever written into or
// removed by it. The open descriptor, or -1 with errno; `chemin` receives the name made, which the caller removes.
int CreerSonde(const QString &dossier, QByteArray &chemin);

// The system calls the above go through, replaceable by the tests (nullptr restores the system's own): stat and
// statfs of a path, the text of /proc/self/mountinfo, and open.
struct Appels
{
    std::function<int(const char *chemin, struct stat *info)> Stat;
    std::function<int(const char *chemin, struct statfs *info)> Statfs;
    std::function<QByteArray()> Montages;
    std::function<int(const char *chemin, int drapeaux, unsigned mode)> Ouvrir;
};
void RemplacerAppels(const Appels &appels);

} // namespace SystemeFichiers
