/*
 * Holds the four process-wide globals and works out the default locations: the configuration
 * beside the executable, the usual data folder under the root of the system volume, and a fallback
 * under the shared application-data folder. RacineVolumeSysteme takes the first existing folder
 * from a fixed list, then climbs through its parents until the platform reports a volume root. The
 * version and logging functions only forward to other modules; logging is dropped while Journal is
 * unset.
 */
#include "storage/Environnement.h"

#include "platform/DossierExecutable.h"
#include "platform/DossiersSysteme.h"
#include "platform/SystemeFichiers.h"
#include "platform/VersionApplication.h"
#include "storage/IniFile.h"
#include "storage/Logger.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace Environnement {

std::shared_ptr<Connexion> Base;
std::shared_ptr<IniFile> Configuration;
std::shared_ptr<Logger> Journal;
QString RepertoireDonnees;

namespace {

// Bounds the climb: a parent chain that never reports a root still ends, and the folder reached
// after 64 steps is returned.
constexpr int kMonteesMax = 64;

bool DossierExiste(const QString &dossier)
{
    return !dossier.isEmpty() && QFileInfo(dossier).isDir();
}

QString Enfant(const QString &dossier, const QString &nom)
{
    return QDir(dossier).filePath(nom);
}

} // namespace

QString FichierConfiguration()
{
    const QString dossier = DossierExecutable::Chemin();
    if (dossier.isEmpty())
        return {};
    return Enfant(dossier, u"quillmare.ini"_s);
}

QString RacineVolumeSysteme()
{
    const DossiersSysteme &dossiers = DossiersSysteme::Courant();
    QString candidat = dossiers.Systeme();
    if (!DossierExiste(candidat))
        candidat = dossiers.DonneesApplication();
    if (!DossierExiste(candidat))
        candidat = dossiers.Documents();
    if (!DossierExiste(candidat)) {
        const QString executable = DossierExecutable::Chemin();
        if (!executable.isEmpty())
            candidat = executable;
    }
    if (!DossierExiste(candidat))
        return {};

    // Cleaned and made absolute so that each parent step removes exactly one component.
    QString courant = QDir::cleanPath(QFileInfo(candidat).absoluteFilePath());
    for (int montees = 0; montees < kMonteesMax && !dossiers.EstRacineVolume(courant); ++montees) {
        const QString parent = SystemeFichiers::Parent(courant);
        // No parent left: the highest folder reached is returned even when it is not recognised as
        // a root.
        if (parent.isEmpty())
            break;
        courant = parent;
    }
    return courant;
}

QString RepertoireDonneesHabituel()
{
    const QString racine = RacineVolumeSysteme();
    if (racine.isEmpty())
        return {};
    // With a root of "/", gives "/MARBELOT/QUILLMARE/DATA".
    return Enfant(Enfant(Enfant(racine, u"MARBELOT"_s), u"QUILLMARE"_s), u"DATA"_s);
}

QString RepertoireDonneesSecours()
{
    const QString partage = DossiersSysteme::Courant().DonneesApplicationPartagees();
    if (!DossierExiste(partage))
        return {};
    return Enfant(Enfant(partage, u"MARBELOT"_s), u"Quillmare"_s);
}

QString VersionCourte()
{
    return VersionApplication::Courte();
}

QString VersionComplete()
{
    return VersionApplication::Complete();
}

QString VersionConstruction()
{
    return VersionApplication::Construction();
}

void JournaliserInfo(const QString &message)
{
    // Journal is set after Configuration and RepertoireDonnees at start-up, so messages sent
    // earlier are lost.
    if (Journal)
        Journal->Info(message);
}

void JournaliserErreur(const QString &message)
{
    if (Journal)
        Journal->Erreur(message);
}

void CreerDossierRecursif(const QString &dossier)
{
    SystemeFichiers::CreerDossierRecursif(dossier);
}

} // namespace Environnement
