#include "ui/settings/ProgressionDeplacement.h"

#include "platform/PrioriteFil.h"
#include "storage/DeplacementBase.h"
#include "ui/common/StylesControles.h"
#include "ui/common/Theme.h"

#include <QApplication>
#include <QEventLoop>
#include <QLocale>
#include <QProgressDialog>
#include <QTimer>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace ProgressionDeplacement {

namespace {

QString Megaoctets(qint64 octets)
{
    return QLocale(QLocale::French).toString(double(octets) / (1024.0 * 1024.0), 'f', 1) + u" Mo"_s;
}

// The wait cursor for the life of the object.
struct CurseurAttente
{
    CurseurAttente() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CurseurAttente() { QApplication::restoreOverrideCursor(); }
    CurseurAttente(const CurseurAttente &) = delete;
    CurseurAttente &operator=(const CurseurAttente &) = delete;
};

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
    QEventLoop boucle;
    // The configuration belongs to this thread: the worker hands its writes over and waits for them.
    const auto ecrireIci = [&boucle, &ecrireConfiguration](const QString &dossier, QString &raison) {
        bool ecrite = false;
        QMetaObject::invokeMethod(
            &boucle, [&] { ecrite = ecrireConfiguration(dossier, raison); }, Qt::BlockingQueuedConnection);
        return ecrite;
    };
    std::thread travail([&] {
        // The copy yields the processor to the windows.
        PrioriteFil::AbaisserFilCourant();
        if (deplacement.Copier())
            deplacement.Conclure(ecrireIci, base);
        QMetaObject::invokeMethod(&boucle, &QEventLoop::quit, Qt::QueuedConnection);
    });
    dialogue.show();
    minuterie.start();
    boucle.exec(QEventLoop::AllEvents);
    travail.join();
    minuterie.stop();
}

} // namespace ProgressionDeplacement
