#include "ui/settings/ProgressionDeplacement.h"

#include "placement/Placement.h"
#include "platform/OutilsDonnees.h"
#include "platform/PrioriteFil.h"
#include "ui/common/apparence/StylesControles.h"
#include "ui/common/apparence/Theme.h"
#include "ui/common/attente/AttenteFenetre.h"
#include "ui/common/attente/CurseurAttente.h"

#include <QProgressDialog>
#include <QTimer>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace ProgressionDeplacement {

void Deplacer(QWidget *parent, DeplacementBase &deplacement,
    const std::function<bool(const QString &, QString &)> &ecrireConfiguration, Connexion *base)
{
    QProgressDialog dialogue(parent);
    dialogue.setObjectName(u"ProgressionDeplacement"_s);
    dialogue.setWindowTitle(u"Déplacement de la base"_s);
    dialogue.setLabelText(u"Copie de la base de données…"_s);
    dialogue.setCancelButtonText(u"Annuler"_s);
    dialogue.setWindowModality(Qt::ApplicationModal);
    dialogue.setAutoClose(false);
    dialogue.setAutoReset(false);
    dialogue.setMinimumDuration(0);
    dialogue.setMinimumWidth(460);
    // Per mille: a byte count may not fit the bar's int.
    dialogue.setRange(0, 1000);
    dialogue.setValue(0);
    StylesControles::DefinirCouleurFond(&dialogue, Theme::CouleurFond());

    const auto afficher = [&] {
        const qint64 total = deplacement.OctetsTotal();
        const qint64 faits = deplacement.OctetsFaits();
        if (total <= 0)
            return;
        // Once copied, the copy is checked and put in place, which tells nothing until it is done (reads and
        // flushes of seconds behind a busy disk): the bar's busy display, which the style animates, says it goes on.
        if (faits < total)
            dialogue.setValue(int(faits * 1000 / total));
        else
            dialogue.setRange(0, 0);
        const QString texte = faits < total
            ? QString(u"Copie de la base de données : "_s + OutilsDonnees::Megaoctets(faits) + u" sur "_s
                + OutilsDonnees::Megaoctets(total))
            : QString(
                u"Copie terminée ("_s + OutilsDonnees::Megaoctets(total) + u") : vérification en cours…"_s);
        dialogue.setLabelText(texte);
    };
    QTimer minuterie;
    minuterie.setInterval(50);
    QObject::connect(&minuterie, &QTimer::timeout, &dialogue, afficher);
    QObject::connect(
        &dialogue, &QProgressDialog::canceled, &dialogue, [&deplacement] { deplacement.Annuler(); });

    const CurseurAttente curseur;
    dialogue.show();
    minuterie.start();
    // The move in the window's common waits, one after the other, so that no thread ever waits on another: its copy
    // and check on a worker, then the copy put in place on a worker; the configuration, which belongs to this
    // thread, written here; then the move's end on a worker (or, when the end undoes the move, the configuration naming the
    // source again here, then the undo on a worker). Only the window beneath drops its input, and the dialog's
    // "Annuler" answers. When the application ends meanwhile, the copy under way stops at its next block (the
    // dialog's close cancels it) and nothing is changed; a move past its copy goes on to its end or its undo, the
    // waits that follow running at once, the application's loop gone.
    const auto attendre = [parent](const std::function<void()> &etape) {
        AttenteFenetre::AttendreSurFil(parent, [&etape] {
            // The move yields the processor to the windows.
            PrioriteFil::AbaisserFilCourant();
            etape();
        });
    };
    bool copiee = false;
    attendre([&deplacement, &copiee] { copiee = deplacement.Copier(); });
    if (copiee)
        deplacement.Conclure(ecrireConfiguration, base, attendre);
    minuterie.stop();
}

} // namespace ProgressionDeplacement
