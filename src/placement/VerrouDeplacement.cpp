#include "placement/VerrouDeplacement.h"

#include "platform/Horloge.h"
#include "platform/OutilsDonnees.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    return u"quillmare.verrou-deplacement"_s;
}

QString VerrouDeplacement::NomFichierAncien()
{
    return u"quillmare.deplacement-en-cours"_s;
}

QString VerrouDeplacement::TexteErreurVerrou(int erreur)
{
    // A share mounted without byte-range locks (nobrl, nolock) answers so: nothing there can keep two moves apart.
    if (erreur == ENOLCK || erreur == EOPNOTSUPP || erreur == ENOSYS || erreur == EINVAL)
        return u"le partage ne gère pas les verrous"_s;
    return u"le verrou de déplacement n'a pas pu être pris : "_s + OutilsDonnees::MessageSysteme(erreur);
}

int VerrouDeplacement::Ouvrir(const QByteArray &chemin, bool creer, short genre)
{
    for (;;) {
        int fd = ::open(chemin.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0 || errno != ENOENT || !creer)
            return fd >= 0 || errno != EACCES ? fd
                                              : ::open(chemin.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        // Made once for the folder and never removed: writable by every account that shares the folder, whatever
        // the umask of the one that made it. Where the file system makes anonymous files, the file is locked before
        // it takes its name: an earlier version's move, which locks that name when it finds it, cannot slip in
        // between.
        const QByteArray dossier = QFile::encodeName(QFileInfo(QFile::decodeName(chemin)).absolutePath());
        fd = ::open(dossier.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (fd >= 0) {
            (void)::fchmod(fd, 0666);
            const QByteArray anonyme = "/proc/self/fd/" + QByteArray::number(fd);
            if (Verrou(fd, F_OFD_SETLK, genre) == 0
                && ::linkat(AT_FDCWD, anonyme.constData(), AT_FDCWD, chemin.constData(), AT_SYMLINK_FOLLOW)
                    == 0)
                return fd;
            const int erreur = errno;
            ::close(fd);
            if (erreur == EEXIST)
                continue; // made meanwhile by another: opened as it stands
        }
        fd = ::open(chemin.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            (void)::fchmod(fd, 0666);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
}

template <typename SiRefuse>
int VerrouDeplacement::EssayerFichier(
    const QByteArray &chemin, bool creer, short genre, QString &raison, SiRefuse siRefuse)
{
    for (int essai = 0; essai < 100; ++essai) {
        const int fd = Ouvrir(chemin, creer, genre);
        const int erreur = fd < 0 ? errno : Verrou(fd, F_OFD_SETLK, genre);
        if (fd < 0 || erreur != 0) {
            const int resultat = siRefuse(fd, erreur);
            if (fd >= 0)
                ::close(fd);
            if (resultat == kEncore)
                continue;
            return resultat;
        }
        if (!MemeFichier(fd, chemin)) {
            ::close(fd);
            continue;
        }
        return fd;
    }
    raison = TexteErreurVerrou(EAGAIN);
    return -1;
}

int VerrouDeplacement::PrendreFichier(const QByteArray &chemin, bool creer,
    std::optional<DecisionDonnees::DeplacementEnCours> &enCours, QString &raison)
{
    return EssayerFichier(chemin, creer, F_WRLCK, raison, [&](int fd, int erreur) {
        if (fd < 0 && !creer && erreur == ENOENT)
            return kAucunFichier;
        if (fd < 0) {
            raison = u"l'ancien répertoire n'autorise pas l'écriture : "_s
                + OutilsDonnees::MessageSysteme(erreur);
            return -1;
        }
        // What holds it: a move at work (a write lock, described in the file), or an act on the folder's files
        // (a start-up's or a move's, shared). A file that opens for reading only (EBADF), left by another
        // account before it was made writable by all, is never replaced: two moves could then lock two files.
        short tenu = F_UNLCK;
        const bool vu = Verrou(fd, F_OFD_GETLK, F_WRLCK, &tenu) == 0;
        if (vu && tenu == F_WRLCK)
            enCours = Lire(fd);
        else if (vu && tenu == F_RDLCK) {
            mOccupe = true;
            raison = u"un autre poste range en ce moment les fichiers de ce répertoire (démarrage de "_s
                     u"Quillmare ou fin d'un déplacement) : réessayez dans un instant"_s;
        } else if (erreur == EBADF)
            raison = u"le fichier de verrou « "_s + OutilsDonnees::CheminAffiche(QFile::decodeName(chemin))
                + u" » ne peut être ouvert qu'en lecture par ce compte : rendez-le accessible en écriture "_s
                  u"à tous les postes, puis réessayez"_s;
        else if (vu && (erreur == EAGAIN || erreur == EACCES))
            return kEncore; // released in between: asked again
        else if (erreur == EAGAIN || erreur == EACCES)
            enCours = Lire(fd);
        else
            raison = TexteErreurVerrou(erreur);
        return -1;
    });
}

bool VerrouDeplacement::Prendre(const QString &dossier, const QString &vers,
    std::optional<DecisionDonnees::DeplacementEnCours> &enCours, QString &raison)
{
    mOccupe = false;
    if (!Tenir(dossier, true, enCours, raison))
        return false;
    // The description, for the other workstations' messages. The lock holds without it.
    QJsonObject objet;
    objet.insert(u"poste"_s, QSysInfo::machineHostName());
    objet.insert(u"vers"_s, vers);
    objet.insert(u"depuis"_s, Horloge::Maintenant().toUTC().toString(Qt::ISODate));
    const QByteArray texte = QJsonDocument(objet).toJson(QJsonDocument::Compact);
    for (const int tenu : {mFd, mFdAncien}) {
        if (tenu >= 0 && ::ftruncate(tenu, 0) == 0
            && ::pwrite(tenu, texte.constData(), size_t(texte.size()), 0) == texte.size())
            (void)::fsync(tenu);
    }
    return true;
}

int VerrouDeplacement::PartagerFichier(const QByteArray &chemin, bool creer,
    std::optional<DecisionDonnees::DeplacementEnCours> &enCours, QString &raison)
{
    return EssayerFichier(chemin, creer, F_RDLCK, raison, [&](int fd, int erreur) {
        // No lock file, and none can be made (a folder that refuses writing, or that is not there): no move can
        // work on the folder either, as a move makes it.
        if (fd < 0
            && (erreur == EACCES || erreur == EROFS || erreur == EPERM || erreur == ENOENT
                || erreur == ENOTDIR)
            && !QFileInfo::exists(QFile::decodeName(chemin)))
            return kAucunFichier;
        if (fd >= 0 && (erreur == EAGAIN || erreur == EACCES))
            enCours = Lire(fd);
        else
            raison = TexteErreurVerrou(erreur);
        return -1;
    });
}

bool VerrouDeplacement::Partager(
    const QString &dossier, std::optional<DecisionDonnees::DeplacementEnCours> &enCours, QString &raison)
{
    return Tenir(dossier, false, enCours, raison);
}

bool VerrouDeplacement::Tenir(const QString &dossier, bool exclusif,
    std::optional<DecisionDonnees::DeplacementEnCours> &enCours, QString &raison)
{
    Liberer();
    enCours.reset();
    raison.clear();
    const auto tenir = [this, exclusif, &enCours, &raison](const QString &chemin, bool creer) {
        return exclusif ? PrendreFichier(QFile::encodeName(chemin), creer, enCours, raison)
                        : PartagerFichier(QFile::encodeName(chemin), creer, enCours, raison);
    };
    // The lock file is made for a move; a shared lock is also held where none can be made (no move can be there).
    const QString chemin = QDir(dossier).filePath(NomFichier());
    const int fd = tenir(chemin, true);
    if (fd == -1 || (exclusif && fd < 0))
        return false;
    if (fd >= 0) {
        mFd = fd;
        mChemin = chemin;
    }
    // The file of the name earlier versions lock: a move makes it where none stands and locks it too, before any
    // file changes, so that an earlier version's move, which makes and locks that name alone, is refused while this
    // one works (and this one while it does). A shared lock takes it only where it stands: no earlier version's move
    // can be at work without it.
    const QString ancien = QDir(dossier).filePath(NomFichierAncien());
    const int fdAncien = tenir(ancien, exclusif);
    if (fdAncien == -1) {
        Liberer();
        return false;
    }
    if (fdAncien >= 0) {
        mFdAncien = fdAncien;
        mCheminAncien = ancien;
    }
    return true;
}

bool VerrouDeplacement::Intact() const
{
    return mFd >= 0 && MemeFichier(mFd, QFile::encodeName(mChemin))
        && (mFdAncien < 0 || MemeFichier(mFdAncien, QFile::encodeName(mCheminAncien)));
}

void VerrouDeplacement::Liberer()
{
    // The files stay: removing one would let a move that opened it before and one that makes it afresh both hold
    // "the" lock.
    for (int *fd : {&mFd, &mFdAncien}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    mChemin.clear();
    mCheminAncien.clear();
}

std::optional<DecisionDonnees::DeplacementEnCours> VerrouDeplacement::EnCours(const QString &dossier)
{
    if (dossier.isEmpty())
        return std::nullopt;
    for (const QString &nom : {NomFichier(), NomFichierAncien()}) {
        if (std::optional<DecisionDonnees::DeplacementEnCours> enCours = EnCoursFichier(dossier, nom))
            return enCours;
    }
    return std::nullopt;
}

std::optional<DecisionDonnees::DeplacementEnCours> VerrouDeplacement::EnCoursFichier(
    const QString &dossier, const QString &nom)
{
    const QByteArray chemin = QFile::encodeName(QDir(dossier).filePath(nom));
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

std::optional<DecisionDonnees::DeplacementEnCours> VerrouDeplacement::Dernier(const QString &dossier)
{
    if (dossier.isEmpty())
        return std::nullopt;
    for (const QString &nom : {NomFichier(), NomFichierAncien()}) {
        const int fd = ::open(
            QFile::encodeName(QDir(dossier).filePath(nom)).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        DecisionDonnees::DeplacementEnCours decrit = Lire(fd);
        ::close(fd);
        if (!decrit.Vers.isEmpty() && QDir::isAbsolutePath(decrit.Vers))
            return decrit;
    }
    return std::nullopt;
}
