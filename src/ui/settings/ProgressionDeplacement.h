#pragma once

#include <QString>
#include <functional>

class Connexion;
class DeplacementBase;
class QWidget;

// Runs a database move in the window's common wait (AttenteFenetre::AttendreSurFil), for the settings window and the
// first-run wizard, while a wait cursor and a modal progress dialog (objectName "ProgressionDeplacement") show the
// megabytes copied and offer "Annuler"; the dialog blocks the input of every other window, and the event loop
// keeps running, so the windows repaint throughout.
namespace ProgressionDeplacement {

// deplacement.Copier() in one wait, then deplacement.Conclure with each of its steps in a wait of its own and
// `ecrireConfiguration` on the calling thread, which owns the configuration: each step a wait of the window, no
// thread ever waiting on another.
// Returns once everything has ended; deplacement.Etat() tells the outcome. "Annuler", and the dialog's close at the
// application's end, ask the copy to stop at its next block (without effect once the copy is checked); the dialog
// is gone when this returns.
void Deplacer(QWidget *parent, DeplacementBase &deplacement,
    const std::function<bool(const QString &dossier, QString &raison)> &ecrireConfiguration, Connexion *base);

} // namespace ProgressionDeplacement
