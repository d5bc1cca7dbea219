#pragma once

class DeplacementBase;
class QWidget;

// Shows the copy of a database move while it runs on a worker thread, for the settings window and the first-run
// wizard: a wait cursor and a modal progress dialog (objectName "ProgressionDeplacement") with the megabytes done
// and "Annuler", which blocks the input of every other window meanwhile. The event loop keeps running, so the
// windows repaint throughout.
namespace ProgressionDeplacement {

// Runs deplacement.Copier() on a worker thread and returns once it has ended, answering what it answered.
// "Annuler" asks the copy to stop at its next block; the dialog is gone when this returns.
bool Copier(QWidget *parent, DeplacementBase &deplacement);

} // namespace ProgressionDeplacement
