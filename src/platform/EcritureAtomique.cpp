#include "platform/EcritureAtomique.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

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

QString MessageSysteme(int erreur)
{
    return QString::fromLocal8Bit(std::generic_category().message(erreur));
}

} // namespace

EcritureAtomique::EcritureAtomique(const QString &destination)
    : mDestination(destination)
{
}

EcritureAtomique::~EcritureAtomique()
{
    Abandonner();
}

bool EcritureAtomique::Echouer(int erreur)
{
    mEchec = true;
    mRaison = MessageSysteme(erreur);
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
    // replaced by the file.
    QString cible = mDestination;
    const QFileInfo info(mDestination);
    if (info.isSymLink()) {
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
    const bool remplace = ::stat(mCible.constData(), &existant) == 0;
    if (remplace && S_ISDIR(existant.st_mode))
        return Echouer(EISDIR);
    // A file the user may not write is not replaced behind his back, though its folder would allow it.
    if (remplace && ::access(mCible.constData(), W_OK) != 0)
        return Echouer(errno);

    const QByteArray dossierEncode = QFile::encodeName(dossier);
    for (int essai = 0; essai < 100; ++essai) {
        const QByteArray fin = '.'
            + QByteArray::number(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFFFull, 36) + ".tmp";
        mTemporaire = dossierEncode + '/' + NomTemporaire(QFile::encodeName(infoCible.fileName()), fin);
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
    return true;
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

bool EcritureAtomique::EcrireFichier(const QString &destination, QByteArrayView octets, QString &raison)
{
    EcritureAtomique ecriture(destination);
    const bool ecrit = ecriture.Ouvrir() && ecriture.Ecrire(octets) && ecriture.Valider();
    raison = ecriture.Raison();
    return ecrit;
}
