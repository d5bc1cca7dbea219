/*
 * Shared helpers for the capture program: a standard-error reporter that also counts failures, two
 * waiting loops that keep Qt's events flowing, the rendering of a widget to a PNG, and a
 * timer-driven way to act on a modal window while the call that opened it is still blocked. Sortie
 * must be set before Capturer writes anything. Releve is what the open-file dialog answers, and
 * ChoisirDossierEtReleve changes it.
 */
#include "OutilsCaptures.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace OutilsCaptures {

QString Sortie;
QString Releve;

namespace {

// Echec raises this count and NombreEchecs reads it; main turns a non-zero count into exit code 1.
int gEchecs = 0;

} // namespace

void Dire(const QString &texte)
{
    std::fprintf(stderr, "%s\n", qUtf8Printable(texte));
}

void Echec(const QString &texte)
{
    Dire(u"ÉCHEC : "_s + texte);
    ++gEchecs;
}

int NombreEchecs()
{
    return gEchecs;
}

void Patienter(int ms)
{
    QElapsedTimer chrono;
    chrono.start();
    // Each pass processes events for at most 20 ms, so timers such as the one in SurModal still
    // fire while the caller waits.
    while (chrono.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool AttendreQue(const std::function<bool()> &condition, int ms)
{
    QElapsedTimer chrono;
    chrono.start();
    // The condition is tested before any event pass, so a condition that already holds returns
    // true at once; the default limit is 20000 ms.
    while (!condition()) {
        if (chrono.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void Capturer(QWidget *fenetre, const QString &nom)
{
    // 300 ms of events before the grab lets layout and painting settle, so the picture is not half
    // drawn.
    Patienter(300);
    const QString fichier = QDir(Sortie).filePath(nom + u".png"_s);
    if (!fenetre->grab().save(fichier))
        Echec(u"écriture de "_s + fichier);
    else
        Dire(u"%1 (%2 × %3)"_s.arg(fichier).arg(fenetre->width()).arg(fenetre->height()));
}

void SurModal(
    const QString &quoi, const std::function<void()> &ouvrir, const std::function<void(QWidget *)> &pendant)
{
    // A modal window already active before `ouvrir` runs is ignored, so an enclosing dialog is
    // never captured in place of the new one.
    QWidget *avant = QApplication::activeModalWidget();
    bool vu = false;
    QTimer minuteur;
    minuteur.setInterval(100);
    int stable = 0;
    // The timer fires inside the nested event loop that `ouvrir` runs, so `pendant` executes while
    // `ouvrir` is still blocked. The window must pass the check on four ticks (about 400 ms)
    // before it is used; `stable` is never reset. Rejecting or closing it lets `ouvrir` return.
    QObject::connect(&minuteur, &QTimer::timeout, [&] {
        QWidget *fenetre = QApplication::activeModalWidget();
        if (!fenetre || fenetre == avant || !fenetre->isVisible())
            return;
        if (++stable < 4)
            return;
        minuteur.stop();
        vu = true;
        pendant(fenetre);
        if (auto *dialogue = qobject_cast<QDialog *>(fenetre))
            dialogue->reject();
        else
            fenetre->close();
    });
    minuteur.start();
    ouvrir();
    minuteur.stop();
    // If no new modal window appeared, `ouvrir` has to return by itself, and only then is the
    // failure counted.
    if (!vu)
        Echec(quoi + u" ne s'est pas ouvert"_s);
}

void ChoisirDossierEtReleve(QWidget *principale, const QString &releve)
{
    if (auto *choix = Controle<QComboBox>(principale, u"ChoixDossier"_s)) {
        const int i = choix->findText(u"Boulangerie Martin et Fils"_s, Qt::MatchContains);
        // A missing name selects index 0 for the client file and index 1 for the journal below, so
        // a later step still has a choice to work with.
        choix->setCurrentIndex(i < 0 ? 0 : i);
    }
    if (auto *journal = Controle<QComboBox>(principale, u"ChoixJournal"_s)) {
        const int i = journal->findText(u"Crédit Agricole"_s, Qt::MatchContains);
        journal->setCurrentIndex(i < 0 ? 1 : i);
    }
    Releve = releve;
    if (auto *parcourir = Controle<QPushButton>(principale, u"BoutonParcourir"_s))
        parcourir->click();
}

QString EcrireFichier(const QString &chemin, const QByteArray &contenu)
{
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::WriteOnly) || fichier.write(contenu) != contenu.size())
        Echec(u"écriture de "_s + chemin);
    return chemin;
}

} // namespace OutilsCaptures
