/*
 * Keeps the SHA-256 hex digests of regular files in one process-wide table, keyed by device,
 * inode, size and modification time, with one mutex guarding it. Lire answers from the table or
 * reads the file itself: it refuses a file that a holder declared with Tenir, opens the name
 * without following links, checks that the descriptor is the file whose key was taken, hashes it
 * in blocks while reporting progress, and keeps the digest only if the key is unchanged
 * afterwards. Connue and Noter let a holder fetch or store a digest without this process opening
 * the file. The read counters exist for tests.
 */
#include "storage/CacheEmpreintes.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Size of each read and the step of the progress reports: 1 << 20 = 1 048 576 bytes.
constexpr qint64 kBloc = qint64(1) << 20;

// Nanoseconds are part of the key, so a file rewritten at the same size within the same second
// still misses the table.
struct Cle
{
    quint64 Peripherique = 0;
    quint64 Noeud = 0;
    qint64 Taille = -1;
    qint64 Seconde = 0;
    qint64 Nano = 0;
    bool operator==(const Cle &autre) const = default;
};

// Combines all five fields, the same ones operator== compares, so equal keys always hash alike;
// found by QHash through the anonymous namespace that also holds Cle.
size_t qHash(const Cle &cle, size_t graine = 0)
{
    return qHashMulti(graine, cle.Peripherique, cle.Noeud, cle.Taille, cle.Seconde, cle.Nano);
}

// Every field is read and written only with Garde held.
struct Etat
{
    std::mutex Garde;
    QHash<Cle, QByteArray> Empreintes;
    // Files held locked by this process (device, inode), by holder.
    QHash<const void *, QPair<quint64, quint64>> Tenus;
    CacheEmpreintes::Suivi Suivi;
    int Lectures = 0;
    // Counted by (device, inode), so a renamed file still counts as the same file.
    QHash<QPair<quint64, quint64>, int> LecturesParFichier;
};

Etat &Partage()
{
    // Never destroyed: connections closed during the program's exit (the environment's) still declare it.
    static Etat *const etat = new Etat;
    return *etat;
}

// The key of a regular file as it stands now (never following a link at its name); nothing when it cannot be seen.
std::optional<Cle> CleDe(const QString &fichier)
{
    struct stat info
    {
    };
    // lstat gives nothing for a symbolic link, and the S_ISREG test excludes directories and
    // devices; an empty name never reaches the system call.
    if (fichier.isEmpty() || ::lstat(QFile::encodeName(fichier).constData(), &info) != 0
        || !S_ISREG(info.st_mode))
        return std::nullopt;
    return Cle {quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size), qint64(info.st_mtim.tv_sec),
        qint64(info.st_mtim.tv_nsec)};
}

} // namespace

QByteArray CacheEmpreintes::Connue(const QString &fichier)
{
    const std::optional<Cle> cle = CleDe(fichier);
    if (!cle)
        return {};
    Etat &etat = Partage();
    const std::lock_guard garde(etat.Garde);
    return etat.Empreintes.value(*cle);
}

void CacheEmpreintes::Noter(const QString &fichier, const QByteArray &empreinte)
{
    const std::optional<Cle> cle = CleDe(fichier);
    // An empty digest is never kept, because callers read an empty result as none being known.
    if (!cle || empreinte.isEmpty())
        return;
    Etat &etat = Partage();
    const std::lock_guard garde(etat.Garde);
    etat.Empreintes.insert(*cle, empreinte);
}

QByteArray CacheEmpreintes::Lire(const QString &fichier)
{
    const std::optional<Cle> cle = CleDe(fichier);
    if (!cle)
        return {};
    Etat &etat = Partage();
    Suivi suivi;
    {
        const std::lock_guard garde(etat.Garde);
        // A kept digest is returned even for a held file, since answering it opens nothing.
        if (const auto trouvee = etat.Empreintes.constFind(*cle); trouvee != etat.Empreintes.cend())
            return *trouvee;
        for (const QPair<quint64, quint64> &tenu : std::as_const(etat.Tenus)) {
            if (tenu == QPair<quint64, quint64>(cle->Peripherique, cle->Noeud))
                return {};
        }
        // The callback is copied under the lock and called without it, so a concurrent
        // RemplacerSuivi does not affect a reading already under way.
        suivi = etat.Suivi;
    }
    // O_NOFOLLOW refuses a link put in place of the name since lstat.
    const int fd = ::open(QFile::encodeName(fichier).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat ouvert
    {
    };
    // The file opened must be the one whose key was taken.
    if (::fstat(fd, &ouvert) != 0 || quint64(ouvert.st_ino) != cle->Noeud
        || quint64(ouvert.st_dev) != cle->Peripherique) {
        ::close(fd);
        return {};
    }
    {
        // Counted only once the opened file is known to be the right one.
        const std::lock_guard garde(etat.Garde);
        ++etat.Lectures;
        ++etat.LecturesParFichier[{cle->Peripherique, cle->Noeud}];
    }
    QCryptographicHash empreinte(QCryptographicHash::Sha256);
    std::vector<char> tampon(static_cast<size_t>(kBloc));
    qint64 faits = 0;
    // For a 3 MiB file the calls are (0, 3145728), (1048576, …), (2097152, …), (3145728, …).
    if (suivi)
        suivi(fichier, 0, cle->Taille);
    bool lu = true;
    for (;;) {
        const ssize_t r = ::read(fd, tampon.data(), tampon.size());
        // An interrupted read is retried; any other error marks the reading as failed.
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            lu = false;
            break;
        }
        if (r == 0)
            break;
        empreinte.addData(QByteArrayView(tampon.data(), r));
        faits += r;
        if (suivi)
            suivi(fichier, faits, cle->Taille);
    }
    ::close(fd);
    // A file that changed while it was read has no digest of its own.
    if (!lu || CleDe(fichier) != cle)
        return {};
    // 32 digest bytes become 64 lower-case hex characters.
    const QByteArray resultat = empreinte.result().toHex();
    const std::lock_guard garde(etat.Garde);
    etat.Empreintes.insert(*cle, resultat);
    return resultat;
}

// One file per holder: declaring again with the same holder replaces the first entry. A null
// holder or an unseen file is ignored.
void CacheEmpreintes::Tenir(const void *porteur, const QString &fichier)
{
    const std::optional<Cle> cle = CleDe(fichier);
    if (!cle || !porteur)
        return;
    Etat &etat = Partage();
    const std::lock_guard garde(etat.Garde);
    etat.Tenus.insert(porteur, {cle->Peripherique, cle->Noeud});
}

void CacheEmpreintes::Lacher(const void *porteur)
{
    Etat &etat = Partage();
    const std::lock_guard garde(etat.Garde);
    etat.Tenus.remove(porteur);
}

void CacheEmpreintes::RemplacerSuivi(Suivi suivi)
{
    Etat &etat = Partage();
    const std::lock_guard garde(etat.Garde);
    etat.Suivi = std::move(suivi);
}

int CacheEmpreintes::Lectures()
{
    Etat &etat = Partage();
    const std::lock_guard garde(etat.Garde);
    return etat.Lectures;
}

int CacheEmpreintes::LecturesMax()
{
    Etat &etat = Partage();
    const std::lock_guard garde(etat.Garde);
    int plus = 0;
    for (const int n : std::as_const(etat.LecturesParFichier))
        plus = std::max(plus, n);
    return plus;
}

// Holders and the progress callback survive this; only the digests and the counters are cleared.
void CacheEmpreintes::Oublier()
{
    Etat &etat = Partage();
    const std::lock_guard garde(etat.Garde);
    etat.Empreintes.clear();
    etat.Lectures = 0;
    etat.LecturesParFichier.clear();
}
