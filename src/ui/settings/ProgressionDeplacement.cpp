#include "ui/settings/ProgressionDeplacement.h"

#include "platform/PrioriteFil.h"
#include "storage/DeplacementBase.h"
#include "ui/common/CurseurAttente.h"
#include "ui/common/StylesControles.h"
#include "ui/common/TacheFond.h"
#include "ui/common/Theme.h"

#include <QLocale>
#include <QProgressDialog>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace ProgressionDeplacement {

namespace {

QString Megaoctets(qint64 octets)
{
    return QLocale(QLocale::French).toString(double(octets) / (1024.0 * 1024.0), 'f', 1) + u" Mo"_s;
}

} // namespace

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
            ? QString(
                u"Copie de la base de données : "_s + Megaoctets(faits) + u" sur "_s + Megaoctets(total))
            : QString(u"Copie terminée ("_s + Megaoctets(total) + u") : vérification en cours…"_s);
        dialogue.setLabelText(texte);
    };
    QTimer minuterie;
    minuterie.setInterval(50);
    QObject::connect(&minuterie, &QTimer::timeout, &dialogue, afficher);
    QObject::connect(
        &dialogue, &QProgressDialog::canceled, &dialogue, [&deplacement] { deplacement.Annuler(); });

    const CurseurAttente curseur;
    // The configuration belongs to the window's thread: the worker hands its writes over to it.
    const auto ecrireIci = [&ecrireConfiguration](const QString &dossier, QString &raison) {
        bool ecrite = false;
        TacheFond::SurFilDeLaFenetre([&] { ecrite = ecrireConfiguration(dossier, raison); });
        return ecrite;
    };
    dialogue.show();
    minuterie.start();
    // The window's common wait: only the window beneath drops its input, the dialog's "Annuler" answers, and the
    // application's end waits for the move to finish or be undone at its next step, the configuration still
    // written on this thread meanwhile.
    TacheFond::AttendreSurFil(parent, [&deplacement, &ecrireIci, base] {
        // The copy yields the processor to the windows.
        PrioriteFil::AbaisserFilCourant();
        if (deplacement.Copier())
            deplacement.Conclure(ecrireIci, base);
    });
    minuterie.stop();
}

} // namespace ProgressionDeplacement
