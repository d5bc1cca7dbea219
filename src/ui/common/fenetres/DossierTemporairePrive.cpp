/*
 * Finds the private folder for temporary files, or a folder set in its place for tests, and makes
 * sure it exists as a directory of this user with mode 0700. The path is chosen first; a single
 * check then creates, inspects and narrows it, and any failure gives an empty path along with a
 * reason.
 */
#include "ui/common/fenetres/DossierTemporairePrive.h"

#include "platform/OutilsDonnees.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace DossierTemporairePrive {

namespace {

// The test replacement, kept as a function-local static; std::nullopt means the real folder is
// used.
std::optional<QString> &Remplacant()
{
    static std::optional<QString> chemin;
    return chemin;
}

// Creates the folder with mode 0700 when missing, then checks, without following a link, that it is a folder of
// this user with no rights for anyone else. On failure `raison` says why.
bool AssurerDossierPrive(const QString &chemin, QString &raison)
{
    const QByteArray local = QFile::encodeName(chemin);
    const auto echec = [&](const QString &motif) {
        raison = QDir::toNativeSeparators(chemin) % u" : "_s % motif;
        return false;
    };
    // errno is read when the lambda is called, which happens right after the system call that
    // failed.
    const auto erreurSysteme = [] { return OutilsDonnees::MessageSysteme(errno); };
    // EEXIST is accepted because an existing entry is checked just below; the process umask may
    // make a newly created folder narrower than 0700, but never wider.
    if (::mkdir(local.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return echec(erreurSysteme());
    struct stat etat
    {
    };
    // lstat describes a symbolic link itself, so a link to a folder fails the S_ISDIR test below.
    if (::lstat(local.constData(), &etat) != 0)
        return echec(erreurSysteme());
    if (!S_ISDIR(etat.st_mode))
        return echec(u"un fichier ou un lien occupe sa place"_s);
    if (etat.st_uid != ::getuid())
        return echec(u"il appartient à un autre utilisateur"_s);
    // Only group and other bits are checked; chmod runs just when one of them is set.
    if ((etat.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::chmod(local.constData(), S_IRWXU) != 0)
        return echec(erreurSysteme());
    return true;
}

} // namespace

QString Chemin(QString *raison)
{
    QString chemin;
    // A replacement with empty text keeps the path empty and reaches the "no temporary folder"
    // failure below.
    if (const auto &remplacant = Remplacant()) {
        chemin = *remplacant;
    } else {
        const QString execution = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        // The runtime folder is used only when it exists; otherwise the user id keeps users apart
        // in the shared folder, for example "quillmare-1000" for uid 1000.
        if (!execution.isEmpty() && QDir(execution).exists())
            chemin = QDir(execution).filePath(u"quillmare"_s);
        else
            chemin = QDir(QDir::tempPath()).filePath(u"quillmare-"_s % QString::number(::getuid()));
    }
    QString motif;
    if (chemin.isEmpty())
        motif = u"aucun répertoire temporaire n'est disponible"_s;
    else if (AssurerDossierPrive(chemin, motif))
        return chemin;
    // The reason is given only on failure; a success leaves `raison` untouched.
    if (raison)
        *raison = motif;
    return QString();
}

void Remplacer(std::optional<QString> chemin)
{
    Remplacant() = std::move(chemin);
}

} // namespace DossierTemporairePrive
