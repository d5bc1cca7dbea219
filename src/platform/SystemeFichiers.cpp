#include "platform/SystemeFichiers.h"

#include "records/Erreurs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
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

} // namespace SystemeFichiers
