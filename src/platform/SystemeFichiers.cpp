#include "platform/SystemeFichiers.h"

#include "records/Erreurs.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <mutex>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <system_error>

using namespace Qt::Literals::StringLiterals;

namespace SystemeFichiers {

QString Parent(const QString &chemin)
{
    const QString propre = QDir::cleanPath(chemin);
    if (QDir(propre).isRoot())
        return {};
    const QString parent = QFileInfo(propre).absolutePath();
    return parent == propre ? QString() : parent;
}

void CreerDossierRecursif(const QString &dossier)
{
    if (dossier.isEmpty() || QFileInfo::exists(dossier))
        return;
    const QString parent = Parent(QFileInfo(dossier).absoluteFilePath());
    if (!parent.isEmpty() && !QFileInfo::exists(parent))
        CreerDossierRecursif(parent);
    std::error_code code;
    std::filesystem::create_directory(std::filesystem::path(QFile::encodeName(dossier).toStdString()), code);
    if (code)
        throw ErreurEntreeSortie(
            QDir::toNativeSeparators(dossier) + u" : "_s + QString::fromLocal8Bit(code.message().c_str()));
}

namespace {

std::mutex &Garde()
{
    static std::mutex garde;
    return garde;
}

Appels &Remplaces()
{
    static Appels appels;
    return appels;
}

Appels Courants()
{
    const std::lock_guard verrou(Garde());
    Appels appels = Remplaces();
    if (!appels.Stat)
        appels.Stat = [](const char *chemin, struct stat *info) { return ::stat(chemin, info); };
    if (!appels.Statfs)
        appels.Statfs = [](const char *chemin, struct statfs *info) { return ::statfs(chemin, info); };
    if (!appels.Montages)
        appels.Montages = [] {
            QFile fichier(u"/proc/self/mountinfo"_s);
            return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
        };
    return appels;
}

// What mountinfo says of the mount that holds the device `peripherique` ("major:minor"), the deepest mount point
// under which `chemin` lies: its super options, its source ("//serveur/compta", "serveur:/export") and the folder of
// that file system it shows. Empty when none is found.
struct Montage
{
    QByteArray Options;
    QByteArray Source;
    QByteArray Racine;
};

Montage MontageDe(const QByteArray &montages, quint64 peripherique, const QByteArray &chemin)
{
    const QByteArray numero = QByteArray::number(major(dev_t(peripherique))) + ':'
        + QByteArray::number(minor(dev_t(peripherique)));
    Montage trouve;
    qsizetype profondeur = -1;
    for (const QByteArray &ligne : montages.split('\n')) {
        // id parent major:minor root point options [optional fields] - type source super-options
        const QList<QByteArray> champs = ligne.split(' ');
        const qsizetype tiret = champs.indexOf("-");
        if (champs.size() < 5 || tiret < 0 || tiret + 3 >= champs.size() || champs[2] != numero)
            continue;
        const QByteArray point = champs[4];
        const bool dessous = chemin == point || point == "/" || chemin.startsWith(QByteArray(point + '/'));
        if (dessous && point.size() > profondeur) {
            profondeur = point.size();
            trouve = {champs[tiret + 3], champs[tiret + 2], champs[3]};
        }
    }
    return trouve;
}

// A number made of the parts that tell a mounted file system's root apart, with the top bit set so that it is
// never an inode number of an ordinary folder.
quint64 Melange(const QByteArray &parties)
{
    const QByteArray octets = QCryptographicHash::hash(parties, QCryptographicHash::Sha256);
    quint64 numero = 0;
    for (int i = 0; i < 8; ++i)
        numero = (numero << 8) | quint8(octets[i]);
    return numero | (quint64(1) << 63);
}

} // namespace

void RemplacerAppels(const Appels &appels)
{
    const std::lock_guard verrou(Garde());
    Remplaces() = appels;
}

int Ouvrir(const char *chemin, int drapeaux, unsigned mode)
{
    std::function<int(const char *, int, unsigned)> remplace;
    {
        const std::lock_guard verrou(Garde());
        remplace = Remplaces().Ouvrir;
    }
    if (remplace)
        return remplace(chemin, drapeaux, mode);
    return ::open(chemin, drapeaux, mode_t(mode));
}

int CreerSonde(const QString &dossier, QByteArray &chemin)
{
    int fd = -1;
    for (int essai = 0; essai < 8 && fd < 0; ++essai) {
        chemin = QFile::encodeName(QDir(dossier).filePath(u".quillmare_ecriture-"_s))
            + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
        fd = Ouvrir(chemin.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    return fd;
}

std::optional<qint64> EspaceLibre(const QString &dossier)
{
    struct statfs systeme
    {
    };
    if (dossier.isEmpty() || Courants().Statfs(QFile::encodeName(dossier).constData(), &systeme) != 0
        || systeme.f_blocks == 0 || systeme.f_bsize <= 0)
        return std::nullopt;
    const quint64 libres = quint64(systeme.f_bavail);
    const quint64 bloc = quint64(systeme.f_bsize);
    return libres > quint64(std::numeric_limits<qint64>::max()) / bloc ? std::numeric_limits<qint64>::max()
                                                                       : qint64(libres * bloc);
}

bool MemeSysteme(const QString &premier, const QString &second)
{
    const Appels appels = Courants();
    struct stat a
    {
    };
    struct stat b
    {
    };
    return !premier.isEmpty() && !second.isEmpty()
        && appels.Stat(QFile::encodeName(premier).constData(), &a) == 0
        && appels.Stat(QFile::encodeName(second).constData(), &b) == 0 && a.st_dev == b.st_dev;
}

quint64 NumeroDossier(const QString &dossier, QString *raison, quint64 *ancien)
{
    if (ancien)
        *ancien = 0;
    const auto sans = [raison](const QString &pourquoi) {
        if (raison)
            *raison = pourquoi;
        return quint64(0);
    };
    if (raison)
        raison->clear();
    if (dossier.isEmpty())
        return sans(u"aucun répertoire"_s);
    const Appels appels = Courants();
    const QByteArray chemin = QFile::encodeName(QDir::cleanPath(QFileInfo(dossier).absoluteFilePath()));
    // The mount is looked up by the folder's real path: a link that leads to a share is the share.
    const QString reel = QFileInfo(dossier).canonicalFilePath();
    const QByteArray cheminReel = reel.isEmpty() ? chemin : QFile::encodeName(reel);
    struct stat vu
    {
    };
    struct statfs systeme
    {
    };
    if (appels.Stat(chemin.constData(), &vu) != 0 || appels.Statfs(chemin.constData(), &systeme) != 0)
        return sans(u"le répertoire ne peut pas être examiné"_s);
    // Magic numbers of statfs's f_type (linux/magic.h).
    constexpr quint64 kExt = 0xEF53, kXfs = 0x58465342, kBtrfs = 0x9123683E, kF2fs = 0xF2F52010,
                      kZfs = 0x2FC12FC1, kTmpfs = 0x01021994, kNfs = 0x6969, kCifs = 0xFF534D42,
                      kSmb2 = 0xFE534D42, kMsdos = 0x4D44, kExfat = 0x2011BAB0, kNtfs = 0x5346544E,
                      kNtfs3 = 0x7366746E, kFuse = 0x65735546;
    const quint64 type = quint64(systeme.f_type) & 0xFFFFFFFFu;
    bool local = false;
    Montage montage;
    switch (type) {
    case kExt:
    case kXfs:
    case kBtrfs:
    case kF2fs:
    case kZfs:
    case kTmpfs:
        local = true;
        break;
    case kNfs:
        montage = MontageDe(appels.Montages(), quint64(vu.st_dev), cheminReel);
        break;
    case kCifs:
    case kSmb2: {
        montage = MontageDe(appels.Montages(), quint64(vu.st_dev), cheminReel);
        if (!QByteArray(',' + montage.Options + ',').contains(",serverino,"))
            return sans(
                u"le partage réseau est monté sans les numéros de fichiers du serveur (noserverino) : "_s
                u"chaque poste y voit d'autres numéros de dossiers"_s);
        break;
    }
    case kMsdos:
    case kExfat:
        return sans(u"le disque est au format FAT ou exFAT, qui renumérote les dossiers à chaque montage"_s);
    case kNtfs:
    case kNtfs3:
    case kFuse:
        return sans(u"ce système de fichiers ne garantit pas des numéros de dossiers stables"_s);
    default:
        return sans(u"ce système de fichiers (type 0x"_s + QString::number(type, 16)
            + u") n'est pas connu pour garder les numéros de ses dossiers"_s);
    }
    quint64 numero = quint64(vu.st_ino);
    if (ancien)
        *ancien = numero;
    // The root of a mounted file system: every one of its kind has the same number (2 for ext4, 256 for a Btrfs
    // subvolume), on a share as on a local disk. What tells two apart: a local disk's own identity (its file system's,
    // which follows it wherever it is mounted), a share's source and the folder of the server it shows (the same on
    // every workstation). A local file system without an identity (tmpfs) is told by its device and path.
    struct stat parent
    {
    };
    const QByteArray auDessus = QFile::encodeName(Parent(QFile::decodeName(chemin)));
    const bool racine = auDessus.isEmpty()
        || (appels.Stat(auDessus.constData(), &parent) == 0
            && (parent.st_dev != vu.st_dev || parent.st_ino == vu.st_ino));
    if (!racine)
        return numero;
    const QByteArray debut = QByteArray::number(numero) + '\0';
    // The number the previous version gave a local root, still known as this folder's.
    const quint64 parChemin = Melange(
        debut + QByteArray::number(quint64(vu.st_dev)) + '\0' + QByteArray::number(type) + '\0' + chemin);
    if (local) {
        if (ancien)
            *ancien = parChemin;
        int fsid[2] = {0, 0};
        static_assert(sizeof fsid == sizeof systeme.f_fsid);
        std::memcpy(fsid, &systeme.f_fsid, sizeof fsid);
        if (fsid[0] == 0 && fsid[1] == 0)
            return parChemin;
        return Melange(debut + QByteArray::number(fsid[0]) + ':' + QByteArray::number(fsid[1]) + '\0'
            + QByteArray::number(type));
    }
    return Melange(debut + QByteArray::number(type) + '\0' + montage.Source + '\0' + montage.Racine);
}

} // namespace SystemeFichiers
