#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

// The one reader of a file's first bytes, for whatever tells a file's nature by them (a database's header, a
// statement's format): read from the file's start whatever the descriptor's offset, which it leaves alone, and never
// more than asked.
namespace DebutFichier {

// The first `taille` bytes of the file open on `fd` (fewer when it is shorter); nothing, errno set, when it cannot be
// read.
std::optional<QByteArray> Lire(int fd, qint64 taille);
// The same from the file at `chemin`, opened read-only for the reading; nothing, with the system's reason in
// `raison` (when given), when it cannot be opened or read.
std::optional<QByteArray> Lire(const QString &chemin, qint64 taille, QString *raison = nullptr);

} // namespace DebutFichier
