#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// The SHA-256 digests of the data files, each computed at most once per run of the program: a digest is kept under
// the file's device, inode, size and modification time, and read again only when one of them changed.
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
    // held locked by this process and nothing kept matches it.
    static QByteArray Lire(const QString &fichier);
    // The digest kept for the file as it stands now (identity, size and time compared); empty when none. Never
    // opens the file.
    static QByteArray Connue(const QString &fichier);
    // Keeps the digest of the file as it stands now, read by its holder.
    static void Noter(const QString &fichier, const QByteArray &empreinte);

    // `porteur` (a connection) holds the file locked from now on, whatever name the file takes later; until Lacher.
    static void Tenir(const void *porteur, const QString &fichier);
    static void Lacher(const void *porteur);

    // Called during every reading, at its start and after each block, on the reading's thread (nullptr: none).
    static void RemplacerSuivi(Suivi suivi);

    // For tests: the readings done since the last Oublier, the most readings of one file (by device and inode)
    // among them, and forgetting everything kept.
    static int Lectures();
    static int LecturesMax();
    static void Oublier();
};
