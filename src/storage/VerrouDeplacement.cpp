#include "storage/VerrouDeplacement.h"

#include "platform/Horloge.h"
#include "platform/OutilsDonnees.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Far more than a description ever holds.
constexpr qint64 kTailleMax = 64 * 1024;

// Asks for a lock of the whole file (F_OFD_SETLK, or F_OFD_GETLK to see who holds one): 0 or the errno.
int Verrou(int fd, int commande, short genre, short *tenu = nullptr)
{
    struct flock verrou
    {
    };
    verrou.l_type = genre;
    verrou.l_whence = SEEK_SET;
    verrou.l_start = 0;
    verrou.l_len = 0;
    verrou.l_pid = 0;
    if (::fcntl(fd, commande, &verrou) != 0)
        return errno;
    if (tenu)
        *tenu = verrou.l_type;
    return 0;
}

// True when the descriptor still opens the file that bears the name: a move that ended removed its file, perhaps
// after this descriptor was opened.
bool MemeFichier(int fd, const QByteArray &chemin)
{
    struct stat ouvert
    {
    };
    struct stat nomme
    {
    };
    return ::fstat(fd, &ouvert) == 0 && ::stat(chemin.constData(), &nomme) == 0
        && ouvert.st_dev == nomme.st_dev && ouvert.st_ino == nomme.st_ino;
}

// The description a move wrote into its lock file; empty fields when it cannot be read.
DecisionDonnees::DeplacementEnCours Lire(int fd)
{
    QByteArray octets(kTailleMax, '\0');
    const ssize_t lus = ::pread(fd, octets.data(), size_t(octets.size()), 0);
    octets.truncate(lus > 0 ? qsizetype(lus) : 0);
    const QJsonObject objet = QJsonDocument::fromJson(octets).object();
    DecisionDonnees::DeplacementEnCours enCours;
    enCours.Poste = objet.value(u"poste"_s).toString();
    enCours.Vers = objet.value(u"vers"_s).toString();
    enCours.Depuis = QDateTime::fromString(objet.value(u"depuis"_s).toString(), Qt::ISODate).toLocalTime();
    return enCours;
}

} // namespace

VerrouDeplacement::~VerrouDeplacement()
{
    Liberer();
}

QString VerrouDeplacement::NomFichier()
{
    return u"quillmare.deplacement-en-cours"_s;
}

bool VerrouDeplacement::Prendre(const QString &dossier, const QString &vers,
    std::optional<DecisionDonnees::DeplacementEnCours> &enCours, QString &raison)
{
    Liberer();
    enCours.reset();
    raison.clear();
    const QByteArray chemin = QFile::encodeName(QDir(dossier).filePath(NomFichier()));
    for (int essai = 0; essai < 100; ++essai) {
        const int fd = ::open(chemin.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            raison = OutilsDonnees::MessageSysteme(errno);
            return false;
        }
        if (const int erreur = Verrou(fd, F_OFD_SETLK, F_WRLCK)) {
            if (erreur == EAGAIN || erreur == EACCES)
                enCours = Lire(fd);
            else
                raison = OutilsDonnees::MessageSysteme(erreur);
            ::close(fd);
            return false;
        }
        if (!MemeFichier(fd, chemin)) {
            ::close(fd);
            continue;
        }
        mFd = fd;
        mExclusif = true;
        mChemin = QDir(dossier).filePath(NomFichier());
        break;
    }
    if (mFd < 0) {
        raison = OutilsDonnees::MessageSysteme(EAGAIN);
        return false;
    }
    // The description, for the other workstations' messages. The lock holds without it.
    QJsonObject objet;
    objet.insert(u"poste"_s, QSysInfo::machineHostName());
    objet.insert(u"vers"_s, vers);
    objet.insert(u"depuis"_s, Horloge::Maintenant().toUTC().toString(Qt::ISODate));
    const QByteArray texte = QJsonDocument(objet).toJson(QJsonDocument::Compact);
    if (::ftruncate(mFd, 0) == 0 && ::pwrite(mFd, texte.constData(), size_t(texte.size()), 0) == texte.size())
        (void)::fsync(mFd);
    return true;
}

bool VerrouDeplacement::Partager(
    const QString &dossier, std::optional<DecisionDonnees::DeplacementEnCours> &enCours)
{
    Liberer();
    enCours.reset();
    const QByteArray chemin = QFile::encodeName(QDir(dossier).filePath(NomFichier()));
    for (int essai = 0; essai < 100; ++essai) {
        const int fd = ::open(chemin.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        // No lock file: no move works on the folder; one that begins now takes the database's own lock, which the
        // act takes too.
        if (fd < 0)
            return true;
        if (const int erreur = Verrou(fd, F_OFD_SETLK, F_RDLCK)) {
            if (erreur == EAGAIN || erreur == EACCES) {
                enCours = Lire(fd);
                ::close(fd);
                return false;
            }
            // A file system without such locks: nothing more to learn from it.
            ::close(fd);
            return true;
        }
        if (!MemeFichier(fd, chemin)) {
            ::close(fd);
            continue;
        }
        mFd = fd;
        mExclusif = false;
        mChemin = QDir(dossier).filePath(NomFichier());
        return true;
    }
    return true;
}

void VerrouDeplacement::Liberer()
{
    if (mFd < 0)
        return;
    // Removed while still locked: a move that opens the name afterwards finds the file gone (MemeFichier) and
    // makes a new one.
    if (mExclusif)
        (void)::unlink(QFile::encodeName(mChemin).constData());
    ::close(mFd);
    mFd = -1;
    mExclusif = false;
    mChemin.clear();
}

std::optional<DecisionDonnees::DeplacementEnCours> VerrouDeplacement::EnCours(const QString &dossier)
{
    if (dossier.isEmpty())
        return std::nullopt;
    const QByteArray chemin = QFile::encodeName(QDir(dossier).filePath(NomFichier()));
    const int fd = ::open(chemin.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // A read lock conflicts with a move's write lock only, not with the start-ups' shared ones.
    short tenu = F_UNLCK;
    std::optional<DecisionDonnees::DeplacementEnCours> enCours;
    if (Verrou(fd, F_OFD_GETLK, F_RDLCK, &tenu) == 0 && tenu == F_WRLCK)
        enCours = Lire(fd);
    ::close(fd);
    return enCours;
}
