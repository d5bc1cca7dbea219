#pragma once

#include "placement/IdentiteBase.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// The SHA-256 digests of the data files, which only the previous version's notes ask for (they prove a file by its
// content; this version's prove it by the identity the database holds, IdentiteBase), each computed at most once per
// run of the program: a digest is kept under
// the file's device, inode, size, modification time and change time, and read again only when one of them changed.
// A file written again within one tick of its clock keeps its times: a digest read within two seconds of the file's
// modification time (the coarsest clock of the shares) is therefore not kept, and the file is read again next time.
// That distance is taken on the clock of the file's folder (a share's server stamps its files), measured once per
// run by a byte written there; a time ahead of that clock is as far from it as one behind.
// The digests its holder notes (Noter) are kept whatever their age: nobody else writes a file while it holds it.
//
// Whether a file begins as a SQLite database is kept the same way, from the same reading.
//
// A file this process holds database locks on is never opened here: closing any descriptor of a file drops every
// POSIX lock the process holds on it, the database engine's included. The connections that lock a data file declare
// it (Tenir) for as long as they hold it; its digest is then given only from what is kept, or by the holder
// (Noter, once it has read the file through its own handle).
class CacheEmpreintes
{
public:
    // Progress of a reading: the file, the bytes read of it, its size.
    using Suivi = std::function<void(const QString &fichier, qint64 faits, qint64 total)>;

    // The hexadecimal digest of the file, read when nothing kept matches it; empty when it cannot be read or is
    // held locked by this process and nothing kept matches it. `estBase` (when given) receives what EstBase would
    // answer, from the same reading.
    static QByteArray Lire(const QString &fichier, std::optional<bool> *estBase = nullptr);
    // The digest kept for the file as it stands now (identity, size and time compared); empty when none. Never
    // opens the file.
    static QByteArray Connue(const QString &fichier);
    // Keeps the digest of the file as it stands now, read by its holder (or renamed by it, which changes its change
    // time but not its content).
    static void Noter(const QString &fichier, const QByteArray &empreinte);

    // Whether the file is a SQLite database by its first bytes: false for an empty file, one shorter than the
    // engine's 100-byte header or one that does not begin with its "SQLite format 3"; nothing when that is not known
    // (the file cannot be read, this process holds it locked, or `lire` is false and nothing is kept for it). Read
    // at most once for each state of the file, or taken from the digest's reading.
    static std::optional<bool> EstBase(const QString &fichier, bool lire = true);

    // What the database file says of itself (IdentiteBase::LireFichier), read at most once for each state of the file
    // (its identity, size and times, as the digests), so that the snapshots a start and its acts take again never
    // open a file twice; unknown when it cannot be read or this process holds it locked.
    static IdentiteBase::Identite LireIdentite(const QString &fichier);
    // The bytes of a small file (a move's note), read at most once for each state of the file (its identity, size and
    // times), so that the snapshots a start and its acts take again never open a note twice, even within two seconds
    // of its writing (notes are never written in place: a new one is a new file); nothing when it is missing, cannot
    // be read or holds more than `taille` bytes.
    static std::optional<QByteArray> LireNote(const QString &fichier, qint64 taille);
    // True when this process holds the file locked (Tenir): it is then never opened but by its holder.
    static bool EstTenu(const QString &fichier);

    // `porteur` (a connection) holds the file locked from now on, whatever name the file takes later; until Lacher.
    static void Tenir(const void *porteur, const QString &fichier);
    static void Lacher(const void *porteur);
    // What the file `porteur` holds says of itself (IdentiteBase), read by the holder through its own handle: the
    // snapshot of a folder gives it for that file as long as it is held, and never opens the file for it.
    static void NoterIdentite(const void *porteur, const IdentiteBase::Identite &identite);
    // The identity noted by a holder of the file as it stands now; unknown when no holder noted one.
    static IdentiteBase::Identite IdentiteTenue(const QString &fichier);

    // Called during every reading, at its start and after each block, on the reading's thread (nullptr: none).
    static void RemplacerSuivi(Suivi suivi);

    // For tests: the readings done since the last Oublier (of a content or of an identity), the most readings of one
    // file (by device and inode) among them and the notes' (LireNote), and forgetting everything kept.
    static int Lectures();
    // Of those readings, the ones of a whole content (a digest computed).
    static int LecturesContenu();
    static int LecturesMax();
    static void Oublier();
};
