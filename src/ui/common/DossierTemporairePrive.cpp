#include "ui/common/DossierTemporairePrive.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace DossierTemporairePrive {

namespace {

std::optional<QString> &Remplacant()
{
    static std::optional<QString> chemin;
    return chemin;
}

// Creates the folder with mode 0700 when missing, then checks, without following a link, that it is a folder of
// this user with no rights for anyone else.
bool AssurerDossierPrive(const QString &chemin)
{
    const QByteArray local = QFile::encodeName(chemin);
    if (::mkdir(local.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return false;
    struct stat etat
    {
    };
    if (::lstat(local.constData(), &etat) != 0 || !S_ISDIR(etat.st_mode) || etat.st_uid != ::getuid())
        return false;
    if ((etat.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::chmod(local.constData(), S_IRWXU) != 0)
        return false;
    return true;
}

} // namespace

QString Chemin()
{
    if (const auto &remplacant = Remplacant())
        return *remplacant;

    const QString execution = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QString chemin;
    if (!execution.isEmpty() && QDir(execution).exists())
        chemin = QDir(execution).filePath(u"quillmare"_s);
    else
        chemin = QDir(QDir::tempPath()).filePath(u"quillmare-"_s % QString::number(::getuid()));
    return AssurerDossierPrive(chemin) ? chemin : QString();
}

void Remplacer(std::optional<QString> chemin)
{
    Remplacant() = std::move(chemin);
}

} // namespace DossierTemporairePrive
