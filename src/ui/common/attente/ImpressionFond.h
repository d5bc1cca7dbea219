#pragma once

#include <QString>
#include <functional>
#include <memory>

class QWidget;
class RapportPdf;
class TacheFond;

// Printed documents of the windows, built and saved on the window's worker (TacheFond) so that the window keeps
// answering: the report is built from copies of what the window shows, the save-file dialog is asked on the
// window's thread, the file is written on the worker, and the outcome is shown on the window's thread in the
// usual texts. A window that closes meanwhile drops what is left (TacheFond::Abandonner): a report still being
// built is never written; a save under way ends, complete (RapportPdf writes through QSaveFile), and nothing is
// shown.
namespace ImpressionFond {

struct Impression
{
    // Builds the report on the worker, from copies only. An error it raises is shown as "La préparation du
    // document a échoué.", a blank line and the error's message; nothing is then asked nor written.
    std::function<std::unique_ptr<RapportPdf>()> Construire;
    // The save-file dialog: its title, the name it proposes and the folder it starts in (may be empty).
    QString TitreDialogue;
    QString NomPropose;
    QString DossierInitial;
    // On the window's thread, once the file is written: by default "Le document a été enregistré.", a blank line
    // and the file's native path.
    std::function<void(const QString &fichier, const RapportPdf &rapport)> Enregistre;
    // On the window's thread whenever the work starts, pauses for the dialog or ends, so that the window updates
    // its wait cursor and the buttons that would start it again (TacheFond::EnCours tells whether it runs).
    std::function<void()> Etat;
};

// Starts the printing on the worker; false, and nothing started, while the worker is busy.
bool Imprimer(QWidget *fenetre, TacheFond &tache, Impression impression);

// Writes the report into the file on the worker, then gives `fin`, on the window's thread, whether it was written
// and the report's reason when not. An error other than a failed write reaches the application's handler.
bool Enregistrer(TacheFond &tache, std::shared_ptr<RapportPdf> rapport, const QString &fichier,
    std::function<void(bool enregistre, const QString &erreur)> fin);

// "Le document a été enregistré.", a blank line and the file's absolute native path; or "L'enregistrement a
// échoué.", a blank line and the reason.
void SignalerEnregistrement(QWidget *fenetre, bool enregistre, const QString &fichier, const QString &erreur);

} // namespace ImpressionFond
