/*
 * Remembers the folder of the last chosen statement in the configuration and picks where the
 * dialog opens, falling back to the documents folder, then the home folder.
 */
#include "ui/main/DossierReleves.h"

#include "platform/DossiersSysteme.h"
#include "records/Erreurs.h"
#include "storage/Environnement.h"
#include "storage/IniFile.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace DossierReleves {

namespace {

const QString Section = u"CHEMINS"_s;
const QString Cle = u"RELEVES"_s;

bool EstDossier(const QString &chemin)
{
    return !chemin.isEmpty() && QFileInfo(chemin).isDir();
}

QString DossierMemorise()
{
    // Without a configuration, the empty result fails EstDossier, so DossierInitial moves on to
    // the documents folder.
    if (!Environnement::Configuration)
        return QString();
    try {
        return QDir::fromNativeSeparators(Environnement::Configuration->Lire(Section, Cle).trimmed());
    } catch (const Erreur &) {
        // An unreadable configuration was reported at start-up; the dialog simply opens in the default folder.
        return QString();
    }
}

} // namespace

QString DossierInitial()
{
    if (const QString memorise = DossierMemorise(); EstDossier(memorise))
        return memorise;
    if (const QString documents = DossiersSysteme::Courant().Documents(); EstDossier(documents))
        return documents;
    return QDir::homePath();
}

void Retenir(const QString &fichier)
{
    if (!Environnement::Configuration || fichier.isEmpty())
        return;
    const QString dossier = QDir::toNativeSeparators(QFileInfo(fichier).absolutePath());
    // The folder is stored with native separators but compared in Qt's form, so picking another
    // file in the same folder writes and saves nothing.
    if (QDir::fromNativeSeparators(dossier) == DossierMemorise())
        return;
    try {
        Environnement::Configuration->Ecrire(Section, Cle, dossier);
        Environnement::Configuration->Enregistrer();
    } catch (const Erreur &erreur) {
        // A failed write or save is only logged, so the caller carries on with no message shown.
        Environnement::JournaliserErreur(
            u"Dossier des relevés non mémorisé ("_s + erreur.Message() + u")."_s);
    }
}

} // namespace DossierReleves
