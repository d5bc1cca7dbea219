/*
 * Answers what the start-up and settings screens ask of a data folder: whether it holds the
 * database entry, the text for a full folder, creating a folder with its missing parents, and
 * whether a path can be written into the configuration. CreerDossier climbs from the cleaned path
 * to the first existing ancestor, creates the missing folders from the top down, and on any
 * failure removes the ones it made.
 */
#include "storage/DossierDonnees.h"

#include "platform/OutilsDonnees.h"
#include "storage/Connexion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace DossierDonnees {

bool ContientBase(const QString &dossier)
{
    if (dossier.isEmpty())
        return false;
    return QFileInfo::exists(QDir(dossier).filePath(Connexion::NomFichierBase()));
}

QString TextePlein(int erreur)
{
    return u"Ce répertoire est plein : la base ne peut pas y être placée. "_s
        + OutilsDonnees::PhraseComplete(OutilsDonnees::MessageSysteme(erreur));
}

bool CreerDossier(const QString &dossier, QString &raison)
{
    raison.clear();
    QString chemin = OutilsDonnees::CheminNettoye(dossier);
    // The missing folders, deepest first.
    QStringList manquants;
    // Stops at the first existing ancestor, or at the root, whose parent is itself; for "/a/b/c"
    // where only "/a" exists, manquants is ["/a/b/c", "/a/b"] and the loop below makes "/a/b"
    // first.
    while (!chemin.isEmpty() && !QFileInfo::exists(chemin)) {
        manquants << chemin;
        const QString parent = QFileInfo(chemin).absolutePath();
        if (parent == chemin)
            break;
        chemin = parent;
    }
    QStringList crees;
    for (auto it = manquants.crbegin(); it != manquants.crend(); ++it) {
        if (::mkdir(QFile::encodeName(*it).constData(), 0777) == 0) {
            crees << *it;
            continue;
        }
        const int erreur = errno;
        // Another process made this folder in between: it is used as is but not added to crees, so
        // a later failure never removes it.
        if (erreur == EEXIST)
            continue;
        raison = OutilsDonnees::MessageSysteme(erreur);
        // Undone deepest first, so each folder is empty by the time rmdir reaches it.
        for (auto cree = crees.crbegin(); cree != crees.crend(); ++cree)
            ::rmdir(QFile::encodeName(*cree).constData());
        return false;
    }
    // Also catches a path that already existed as a file, for which no mkdir ran.
    if (!QFileInfo(dossier).isDir()) {
        raison = OutilsDonnees::MessageSysteme(ENOTDIR);
        return false;
    }
    return true;
}

QString RaisonCheminRefuse(const QString &chemin)
{
    bool controle = false;
    for (const QChar c : chemin) {
        if (c.category() == QChar::Other_Control)
            controle = true;
    }
    // A tab, a line feed or any other control character anywhere refuses the path, as do blanks at
    // either end.
    if (controle || chemin != chemin.trimmed())
        return u"Ce chemin ne peut pas être inscrit dans quillmare.ini : il contient un caractère de "
               u"contrôle "
               u"ou commence ou finit par un espace. Choisissez un autre répertoire."_s;
    return {};
}

} // namespace DossierDonnees
