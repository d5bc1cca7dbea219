#pragma once

#include "records/Dossier.h"
#include "records/JournalBanque.h"
#include "records/LignesLot.h"
#include "records/Parametre.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

class QWidget;
class RapportPdf;

// Opens the application's windows. A window never creates another window itself: it asks the factory, which
// creates the window for that one use, gives it its input (Preparer), shows it modally, reads back what the caller
// needs and discards it. Production uses the factory of the application (FabriqueFenetresQt, src/app); a window's
// test installs a fake that answers without showing anything.
class FabriqueFenetres
{
public:
    virtual ~FabriqueFenetres();

    // The main window, created and shown (non-modal); the application owns it until it quits.
    virtual std::unique_ptr<QWidget> CreerFenetrePrincipale() = 0;

    // Edit dialog of a client file: a new one when `dossier` is empty. Answers the client file as saved (its Id
    // set) when the dialog saved it, nothing when it was cancelled or closed.
    virtual std::optional<Dossier> SaisirDossier(QWidget *parent, const std::optional<Dossier> &dossier) = 0;
    // Edit dialog of a bank journal: a new journal of `dossier` when `journal` is empty. Answers the journal as
    // saved when the dialog saved it, nothing otherwise.
    virtual std::optional<JournalBanque> SaisirJournal(
        QWidget *parent, const std::optional<JournalBanque> &journal, const std::optional<Dossier> &dossier)
        = 0;

    // List windows; each reads its own data and stores each change itself.
    virtual void OuvrirDossiers(QWidget *parent) = 0;
    virtual void OuvrirJournaux(QWidget *parent) = 0;
    // The rules window, on client file `dossierId` (the one the opener works on), or on none when 0.
    virtual void OuvrirVentilations(QWidget *parent, qint64 dossierId) = 0;
    // The window that copies keyword rules between client files, opened from the rules window with the client
    // file it shows (0 when none).
    virtual void OuvrirCopieVentilations(QWidget *parent, qint64 dossierId) = 0;

    // The administration password prompt for the loaded settings; true when the typed password was accepted.
    virtual bool DemanderMotDePasse(QWidget *parent, const Parametre &parametre) = 0;
    // The settings window; it loads the settings row itself.
    virtual void OuvrirParametres(QWidget *parent) = 0;
    // The first-run wizard.
    virtual void OuvrirPremierLancement(QWidget *parent) = 0;

    // Print preview of a report (which may be null), with the window title and the file name proposed on saving.
    virtual void OuvrirApercuImpression(
        QWidget *parent, std::shared_ptr<RapportPdf> rapport, const QString &titre, const QString &nomPropose)
        = 0;
    // The help window for pasting entries into Coala, with its own copy of the lines.
    virtual void OuvrirAideImportCoala(QWidget *parent, const LignesLot &ecritures) = 0;
    // The error-report window, without parent, for a user message and a technical report.
    virtual void OuvrirRapportErreur(const QString &message, const QString &rapport) = 0;

    // The factory in use. Fails hard (an ErreurObjetNul) when none was installed.
    static FabriqueFenetres &Courante();
    // Installs the factory; a null pointer removes it.
    static void Installer(std::shared_ptr<FabriqueFenetres> fabrique);
};
