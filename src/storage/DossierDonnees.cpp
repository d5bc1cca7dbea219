#include "storage/DossierDonnees.h"

#include "platform/OutilsDonnees.h"
#include "storage/Connexion.h"

#include <QDir>
#include <QFileInfo>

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

QString RaisonCheminRefuse(const QString &chemin)
{
    bool controle = false;
    for (const QChar c : chemin) {
        if (c.category() == QChar::Other_Control)
            controle = true;
    }
    if (controle || chemin != chemin.trimmed())
        return u"Ce chemin ne peut pas être inscrit dans quillmare.ini : il contient un caractère de "
               u"contrôle "
               u"ou commence ou finit par un espace. Choisissez un autre répertoire."_s;
    return {};
}

} // namespace DossierDonnees
