/*
 * Reads a file's first bytes by positioned reads, which neither use nor move the descriptor's
 * offset; the path overload opens the file with QFile and hands its descriptor to the other.
 */
#include "records/DebutFichier.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace DebutFichier {

std::optional<QByteArray> Lire(int fd, qint64 taille)
{
    // A negative size gives an empty buffer, so the loop is skipped and an empty result returned.
    QByteArray octets(qsizetype(std::max<qint64>(taille, 0)), '\0');
    qsizetype lus = 0;
    while (lus < octets.size()) {
        const ssize_t r = ::pread(fd, octets.data() + lus, size_t(octets.size() - lus), off_t(lus));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return std::nullopt;
        // End of file comes first: 100 bytes asked of a 40-byte file gives 40.
        if (r == 0)
            break;
        lus += r;
    }
    octets.truncate(lus);
    return octets;
}

std::optional<QByteArray> Lire(const QString &chemin, qint64 taille, QString *raison)
{
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::ReadOnly)) {
        if (raison)
            *raison = fichier.errorString();
        return std::nullopt;
    }
    const std::optional<QByteArray> octets = Lire(fichier.handle(), taille);
    if (!octets && raison)
        *raison = QString::fromLocal8Bit(std::strerror(errno));
    return octets;
}

} // namespace DebutFichier
