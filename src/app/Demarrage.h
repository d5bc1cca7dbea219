#pragma once

#include "placement/Placement.h"

#include <QString>
#include <QStringList>
#include <exception>
#include <memory>
#include <optional>

class Connexion;
class Logger;

// The start-up sequence of the application and its last-chance handling of errors.
//
// Demarrer builds the environment (Environnement) in a fixed order: the configuration file beside the
// executable, the data directory (configured, else the usual folder, else the fallback one; created, checked to be
// a folder and write-tested), the log, the write-back of a directory chosen here, the database (opened, foreign
// keys on) and the schema migration. A step that cannot be passed shows one message box headed "Quillmare ne peut
// pas démarrer." and Demarrer answers false. The purge of old entry lines, which can take seconds on a large
// history, runs once the main window is shown, on a worker of its own (LancerPurgeHistorique).
//
// A configuration file that exists but names no data folder (empty, cut short, a link whose target is gone) is not
// a first start: the user is asked (try again, the usual folder as on a first start, quit) before anything is made.
//
// Where the data is gets decided by DecisionDonnees over a snapshot of the folders that matter (the configured one,
// or the usual one without configuration; the one named before it; the one its copy came from; the one its marker
// leads to). When the plan asks, its question is shown, built from the plan alone and naming every folder that holds
// the data (follow the marker; try again; create an empty database, only where no data waits; put back a source
// that a move set aside; go back to a live database elsewhere; choose a folder; quit, and Demarrer then answers
// false without a message), and the snapshot is taken again; nothing is created or removed before that.
// The last plan is then carried out: a move's checked copy finished, the database opened (created only where the
// plan says), and what interrupted moves left removed, each file checked again under its lock just before. A log
// line says what went, and why what stays stays.
//
// Paths are texts; an empty text stands for "no folder".
//
// Threads: Demarrer is called on the user-interface thread, and its steps run on a worker of their own
// (FilDemarrage) while that thread turns its event loop: reading the configuration, probing the folders, the
// snapshots and their proofs, the acts, the log, opening and checking the database and its migration never freeze
// the screen, whatever a share or a lock held elsewhere makes them wait. Every message and question is shown on the
// user-interface thread, the steps waiting for the answer. The globals set here are read by that thread once
// Demarrer has returned. The purge's worker follows once the main window is shown; it uses a connection of its own
// and the log (whose writes are serialised).
namespace Demarrage {

// Why the configuration file, which exists, could not be read: the start-up then stops at once, before any folder,
// log or database is made. Empty otherwise; emptied when Demarrer starts.
extern QString ErreurDemarrage;
// True when no data path was configured and the sequence chose the directory, whose path is then written into the
// configuration file. False when Demarrer starts.
extern bool CheminAMemoriser;
// What the main window says once when it has opened (a move of the first-run wizard that was interrupted); empty
// when there is nothing to say. Emptied when Demarrer starts.
extern QString AvisFenetrePrincipale;

// Runs every step; true when the main window may open, false after a failure was reported to the user, or when the
// application was asked to end meanwhile (DemarrageInterrompu; nothing is shown from then on). Errors of kinds that
// no step handles (a null object, for instance) leave it, on the user-interface thread.
bool Demarrer();
// True when the last Demarrer stopped because the application was asked to end during it (a signal, the session's
// end): not a failure to report, and the application ends as it was asked to.
bool DemarrageInterrompu();

// Logs the message as an error when the log exists, then shows "Quillmare ne peut pas démarrer.", a blank line
// and the message.
void SignalerEchecDemarrage(const QString &message);

// The usual data directory when it can be prepared, else the fallback one, else empty.
QString ChoisirRepertoireDonnees();
// The candidate, created with its parents when missing, when it is a folder that accepts writing; else empty.
QString PreparerDossierDonnees(const QString &candidat);
// True when a probe file could be created, written, closed and deleted in the folder.
bool TesterEcriture(const QString &dossier);
// The same probe's failure: 0 when the folder took it, else the system's errno (ENOSPC for a full folder). The probe
// file is removed in every case.
int ErreurEcriture(const QString &dossier);
// Writes the folder's native path under [CHEMINS] DONNEES of the configuration file, unless that file is read-only
// or could not be read at start-up; logs what happened.
void MemoriserCheminDonnees(const QString &dossier);
// Opens quillmare.sqlite in the folder (creating it when `creer` is set), switches foreign keys on and sets
// Environnement::Base; false after reporting the failure.
bool OuvrirBase(const QString &dossier, bool creer = true);
// True when the database just opened (Environnement::Base) says of itself, read through that connection, what the
// snapshot the plan was decided on saw; otherwise closes it, reports that the file changed and answers false.
bool BaseOuverteEstLaBaseVue(const DecisionDonnees::Plan &plan, const QString &dossier);
// Gives the database the firm's identity when it has none, logged.
void DonnerIdentite(Connexion &base, Logger &journal);
// Deletes the entry lines older than the retention setting through the connection and logs the outcome; never stops
// the start-up.
void PurgerHistorique(const std::shared_ptr<Connexion> &base);
// Runs PurgerHistorique on a worker thread, through a connection of its own on the file of Environnement::Base, so
// that the main window shows and answers meanwhile (the database's own locking keeps the two connections apart).
// Nothing when no database is open or a purge runs already.
void LancerPurgeHistorique();
// Waits for the purge's worker to end the purge (in a test); nothing when none runs.
void AttendrePurgeHistorique();
// Has the purge's worker stop after its current slice and waits for it (at the application's end); the next
// start's purge goes on where it stopped. Nothing when none runs.
void ArreterPurgeHistorique();
// True from LancerPurgeHistorique until the purge has logged its outcome.
bool PurgeHistoriqueEnCours();

// What the error report reads from an error: the name of its own class, its message and the call stack recorded
// when it was raised (possibly empty).
struct ErreurDecrite
{
    QString NomType;
    QString Message;
    QStringList Pile;
};

// Describes the error that the pointer holds; std::nullopt for a null pointer.
std::optional<ErreurDecrite> DecrireErreur(const std::exception_ptr &erreur);

// Handles an error that no code caught: logs "Exception non rattrapée | " and the report's first line, then, unless
// an error report is already on screen, shows the error-report window and waits until it is closed. Answers true:
// the error counts as handled and the application goes on.
bool TraiterExceptionNonRattrapee(const std::exception_ptr &erreur);
// The French message for the user, chosen by the exact kind of the error.
QString MessagePourUtilisateur(const std::optional<ErreurDecrite> &erreur);
// The technical report: type, message, version, and the recorded call stack.
QString RapportTechnique(const std::optional<ErreurDecrite> &erreur);
// The text up to its first line break.
QString PremiereLigne(const QString &texte);

} // namespace Demarrage
