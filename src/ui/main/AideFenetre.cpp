/*
 * Carries out the Help menu's actions for a window: the about message, opening the PDF manual
 * found beside the executable, and the update check. Every path that shows a message emits Fini,
 * so the window can place its focus. A successful open of the manual does not emit it here.
 */
#include "ui/main/AideFenetre.h"

#include "platform/DossierExecutable.h"
#include "platform/OuvreurSysteme.h"
#include "platform/VersionApplication.h"
#include "storage/Environnement.h"
#include "ui/common/Dialogues.h"
#include "ui/common/fenetres/MiseAJour.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString NomManuel = u"Quillmare - Manuel utilisateur.pdf"_s;

// The manual's path beside the program, its link followed; empty when the program's folder is unknown.
QString FichierManuel()
{
    const QString dossier = DossierExecutable::Chemin();
    if (dossier.isEmpty() || !QFileInfo(dossier).isDir())
        return {};
    // A link named like the manual is followed, so the path handed to the system opener is the
    // file it points to.
    const QFileInfo fichier(QDir(dossier).filePath(NomManuel));
    if (fichier.isSymLink())
        return fichier.symLinkTarget();
    return fichier.absoluteFilePath();
}

} // namespace

AideFenetre::AideFenetre(QWidget *fenetre)
    : QObject(fenetre)
    , mFenetre(fenetre)
{
}

void AideFenetre::MontrerAPropos()
{
    Dialogues::Courant().Message(mFenetre,
        u"Quillmare "_s + Environnement::VersionCourte() + u"\nRévision des sources : "_s
            + VersionApplication::Revision()
            + u"\n\nConversion de relevés bancaires en écritures comptables.\n\nÉditeur : Marbelot"_s);
    // Emitted once Message has returned.
    Q_EMIT Fini();
}

void AideFenetre::OuvrirManuel()
{
    const QString fichier = FichierManuel();
    // An empty path (unknown program folder) and a missing file get the same message.
    if (fichier.isEmpty() || !QFileInfo::exists(fichier)) {
        Dialogues::Courant().Message(mFenetre,
            u"Le manuel utilisateur n'a pas été trouvé.\n\nIl devrait se trouver à côté du programme, sous le nom :\n"_s
                + NomManuel + u"\n\nRéinstallez Quillmare pour le rétablir."_s);
        Q_EMIT Fini();
        return;
    }
    if (!OuvreurSysteme::OuvrirFichier(fichier)) {
        Dialogues::Courant().Message(mFenetre,
            u"Le manuel n'a pas pu être ouvert.\n\nAucun lecteur de PDF ne semble installé sur ce poste.\n"_s
                + QDir::toNativeSeparators(fichier));
        // On success nothing is emitted, only a failed open reports.
        Q_EMIT Fini();
    }
}

void AideFenetre::VerifierMiseAJour(bool silencieux)
{
    // The outcome may come later, through a dialog over the window: the focus is placed once it has closed.
    const QPointer<AideFenetre> aide(this);
    MiseAJour::VerifierMiseAJour(silencieux, [aide] {
        if (aide)
            Q_EMIT aide->Fini();
    });
}
