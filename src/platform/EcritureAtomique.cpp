#include "platform/EcritureAtomique.h"

#include "platform/OutilsDonnees.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

std::function<int()> &SondeVidage()
{
    static std::function<int()> sonde;
    return sonde;
}

// The longest name of a file that the usual Linux file systems accept, in bytes.
constexpr qsizetype kOctetsNomMax = 255;

// "." + the file's name + the end, the name cut (never inside a UTF-8 sequence) so that the whole stays a
// valid file name even when the file's own name already uses every byte allowed.
QByteArray NomTemporaire(const QByteArray &nom, const QByteArray &fin)
{
    qsizetype garde = std::min(nom.size(), kOctetsNomMax - 1 - fin.size());
    while (garde > 0 && garde < nom.size() && (uchar(nom.at(garde)) & 0xC0) == 0x80)
        --garde;
    return '.' + nom.left(garde) + fin;
}

// Whether the entry's name is a temporary name of the file: "." + the (possibly cut) name + "." + 1 to 10
// lower-case letters or digits (48 random bits in base 36) + ".tmp".
bool EstTemporaireDe(const QByteArray &entree, const QByteArray &nom)
{
    if (!entree.startsWith('.') || !entree.endsWith(".tmp"))
        return false;
    const QByteArray sansFin = entree.chopped(4);
    const QByteArray hasard = sansFin.mid(sansFin.lastIndexOf('.') + 1);
    if (hasard.isEmpty() || hasard.size() > 10 || hasard.size() == sansFin.size())
        return false;
    for (const char c : hasard) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return NomTemporaire(nom, '.' + hasard + ".tmp") == entree;
}

} // namespace

EcritureAtomique::EcritureAtomique(const QString &destination, Lien lien)
    : mDestination(destination)
    , mLien(lien)
{
}

EcritureAtomique::~EcritureAtomique()
{
    Abandonner();
}

bool EcritureAtomique::Echouer(int erreur)
{
    mEchec = true;
    mRaison = OutilsDonnees::MessageSysteme(erreur);
    Abandonner();
    return false;
}

bool EcritureAtomique::Ouvrir()
{
    if (mEchec)
        return false;
    if (mDescripteur >= 0)
        return true;
    if (mDestination.isEmpty())
        return Echouer(ENOENT);

    // A link is followed so that the file it names is replaced, as an editor would; a dangling link is
    // replaced by the file. Under a name the program made up, the link itself is replaced.
    QString cible = mDestination;
    const QFileInfo info(mDestination);
    if (mLien == Lien::Suivi && info.isSymLink()) {
        const QString nommee = info.canonicalFilePath();
        if (!nommee.isEmpty())
            cible = nommee;
    }
    mCible = QFile::encodeName(cible);

    const QFileInfo infoCible(cible);
    const QString dossier = infoCible.absolutePath();
    struct stat existant
    {
    };
    // A link left in place (Lien::Remplace) is not looked through: neither its target's type, nor its rights,
    // nor its permissions matter to the file that takes the link's place.
    const bool remplace = (mLien == Lien::Suivi ? ::stat(mCible.constData(), &existant)
                                                : ::lstat(mCible.constData(), &existant))
            == 0
        && !S_ISLNK(existant.st_mode);
    if (remplace && S_ISDIR(existant.st_mode))
        return Echouer(EISDIR);
    // A file the user may not write is not replaced behind his back, though its folder would allow it.
    if (remplace && ::access(mCible.constData(), W_OK) != 0)
        return Echouer(errno);

    mDossier = QFile::encodeName(dossier);
    mNom = QFile::encodeName(infoCible.fileName());
    for (int essai = 0; essai < 100; ++essai) {
        const QByteArray fin = '.'
            + QByteArray::number(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFFFull, 36) + ".tmp";
        mTemporaire = mDossier + '/' + NomTemporaire(mNom, fin);
        // 0666 less the process's umask, as for any new file.
        mDescripteur = ::open(mTemporaire.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (mDescripteur >= 0 || errno != EEXIST)
            break;
    }
    if (mDescripteur < 0) {
        const int erreur = errno;
        mTemporaire.clear();
        return Echouer(erreur);
    }
    // Held until the descriptor closes, so that another write of the same name does not take this file for one
    // a killed write left behind.
    (void)::flock(mDescripteur, LOCK_EX | LOCK_NB);
    if (remplace && ::fchmod(mDescripteur, existant.st_mode & 07777) != 0)
        return Echouer(errno);
    return true;
}

bool EcritureAtomique::Ecrire(QByteArrayView octets)
{
    if (mEchec || (mDescripteur < 0 && !Ouvrir()))
        return false;
    const char *p = octets.data();
    qsizetype reste = octets.size();
    while (reste > 0) {
        const ssize_t ecrits = ::write(mDescripteur, p, size_t(reste));
        if (ecrits < 0) {
            if (errno == EINTR)
                continue;
            return Echouer(errno);
        }
        if (ecrits == 0)
            return Echouer(EIO);
        p += ecrits;
        reste -= ecrits;
    }
    return true;
}

bool EcritureAtomique::Valider()
{
    if (mEchec || (mDescripteur < 0 && !Ouvrir()))
        return false;
    if (::fsync(mDescripteur) != 0)
        return Echouer(errno);
    const int descripteur = mDescripteur;
    mDescripteur = -1;
    if (::close(descripteur) != 0)
        return Echouer(errno);
    if (::rename(mTemporaire.constData(), mCible.constData()) != 0)
        return Echouer(errno);
    mTemporaire.clear();
    // The new name is durable only once the folder is flushed too: without it a crash may bring back the old file.
    // But from the rename on every reader finds the new content: the write is done, and a failed flush is only
    // reported (Avertissement), never taken for a failed write that the caller would undo while the file stays.
    const int fdDossier = ::open(mDossier.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int vidage = fdDossier < 0 ? errno : (::fsync(fdDossier) == 0 ? 0 : errno);
    if (fdDossier >= 0)
        ::close(fdDossier);
    if (vidage == 0 && SondeVidage())
        vidage = SondeVidage()();
    // EINVAL: a file system that cannot flush a folder, where there is nothing more to wait for.
    if (vidage != 0 && vidage != EINVAL)
        mAvertissement = u"le répertoire n'a pas pu être écrit sur le disque : "_s
            + OutilsDonnees::MessageSysteme(vidage);
    SupprimerTemporairesAbandonnes();
    return true;
}

void EcritureAtomique::RemplacerSondeVidage(std::function<int()> sonde)
{
    SondeVidage() = std::move(sonde);
}

bool EcritureAtomique::EstTemporaire(const QString &entree, const QString &nom)
{
    return EstTemporaireDe(QFile::encodeName(entree), QFile::encodeName(nom));
}

void EcritureAtomique::SupprimerTemporairesAbandonnes() const
{
    // Only regular files whose name is exactly a temporary name of this file, which no running write holds
    // locked, go; a link of that name is left alone, and so is a file whose lock cannot be tested.
    const std::unique_ptr<DIR, int (*)(DIR *)> dossier(::opendir(mDossier.constData()), ::closedir);
    if (!dossier)
        return;
    const int descripteurDossier = ::dirfd(dossier.get());
    while (const dirent *entree = ::readdir(dossier.get())) {
        const QByteArray nom(entree->d_name);
        if (!EstTemporaireDe(nom, mNom))
            continue;
        const int descripteur
            = ::openat(descripteurDossier, entree->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descripteur < 0)
            continue;
        struct stat etat
        {
        };
        if (::fstat(descripteur, &etat) == 0 && S_ISREG(etat.st_mode)
            && ::flock(descripteur, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(descripteurDossier, entree->d_name, 0);
        ::close(descripteur);
    }
}

void EcritureAtomique::Abandonner()
{
    if (mDescripteur >= 0) {
        ::close(mDescripteur);
        mDescripteur = -1;
    }
    if (!mTemporaire.isEmpty()) {
        ::unlink(mTemporaire.constData());
        mTemporaire.clear();
    }
}

bool EcritureAtomique::EcrireFichier(
    const QString &destination, QByteArrayView octets, QString &raison, Lien lien)
{
    EcritureAtomique ecriture(destination, lien);
    const bool ecrit = ecriture.Ouvrir() && ecriture.Ecrire(octets) && ecriture.Valider();
    raison = ecrit ? ecriture.Avertissement() : ecriture.Raison();
    return ecrit;
}
