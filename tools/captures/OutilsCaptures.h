#pragma once

#include "records/Dossier.h"
#include "records/JournalBanque.h"

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <functional>

// What the window captures share: where the pictures go, the statement the open-file dialog answers, the count of
// failures, and the ways to wait for a window and render it.
namespace OutilsCaptures {

// The output folder of the pictures.
extern QString Sortie;
// The statement file the open-file dialog answers.
extern QString Releve;

// The demo's client file and journal that the windows show.
struct Demo
{
    Dossier Martin;
    JournalBanque JournalMartin;
};

// Writes a line to the standard error.
void Dire(const QString &texte);
// Writes the failure and counts it.
void Echec(const QString &texte);
int NombreEchecs();

// Lets the event loop run for a while (layout, painting, timers).
void Patienter(int ms);
// Waits until the condition holds, at most `ms`.
bool AttendreQue(const std::function<bool()> &condition, int ms = 20000);
// Renders `fenetre` at its size into `nom`.png of the output folder.
void Capturer(QWidget *fenetre, const QString &nom);
// Calls `ouvrir`, which shows a modal window and returns once it has closed; as soon as the window is on screen,
// runs `pendant` on it and closes it.
void SurModal(
    const QString &quoi, const std::function<void()> &ouvrir, const std::function<void(QWidget *)> &pendant);

// The child named `nom`, counted as a failure when missing.
template <typename T> T *Controle(QWidget *fenetre, const QString &nom)
{
    T *controle = fenetre->findChild<T *>(nom);
    if (!controle)
        Echec(QStringLiteral("contrôle introuvable : ") + nom);
    return controle;
}

// On the main window's page 0: the demo's client file and journal chosen, and `releve` taken by "Parcourir…".
void ChoisirDossierEtReleve(QWidget *principale, const QString &releve);
// Writes `contenu` into the file `chemin` and answers the path.
QString EcrireFichier(const QString &chemin, const QByteArray &contenu);

} // namespace OutilsCaptures
