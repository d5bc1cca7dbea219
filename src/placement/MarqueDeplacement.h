#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

// The note that a database move leaves in the folder it emptied, "quillmare.sqlite.deplacee": the folder that
// received the database, when, and from which workstation (host name). It is written and flushed to the disk
// before the source stops being the database, and stays after the move, so that every workstation that still names
// the old folder learns where the data went: the start-up offers to follow it, and a save refused because the
// database moved names the new folder.
//
// The same note, written into the folder that receives the copy under "quillmare.sqlite.origine" before the copy
// is checked in, is the copy's receipt: the identifier of the move that made it. A set-aside source or a verified
// copy is removed only when the receipt beside the database in place carries the identifier of the marker and the
// database holds the firm and generation the receipt records (DecisionDonnees). Notes of the previous version record
// a file's inode and content instead, the oldest not even the identifier: they still say where the database went,
// and are read as that version read them.
struct MarqueDeplacement
{
    QString Vers;        // absolute path of the folder that received the database
    QDateTime Le;        // moment of the move, local time
    QString Poste;       // host name of the workstation that moved it
    QString Identifiant; // random identifier of the move (empty in the markers of earlier versions)
    QString De;          // receipt only: absolute path of the folder the database came from
    // The identity ("device:inode") of the file it is about: in a marker, the database file that the move set out to
    // move; in a receipt, the copy's own file, which keeps it once it becomes the database. Empty in the notes of
    // earlier versions.
    QString Fichier;
    // The size and the hexadecimal SHA-256 digest of that file's content when the move read it, the proof that holds
    // where inode numbers are not stable. -1 and empty in the notes of earlier versions.
    qint64 Taille = -1;
    QString Empreinte {};
    // What the database says of itself (IdentiteBase): the firm's identity, and the generation of the file the note
    // is about (a marker: the source; a receipt: the copy, one above). Empty and -1 in the notes of earlier versions.
    // This version's notes prove by them alone, and record no size or digest.
    QString Firme {};
    qint64 Generation = -1;
    // Receipt only: the move identifier the source bore when this move set out (the move that brought the data to
    // that folder, or the last one that set out from it). A marker in the target folder goes only with the receipt
    // of its own move back: this identifier is that marker's. Empty in the notes of earlier versions.
    QString Retour {};

    // Name of the marker file beside the database file.
    static QString NomFichier();
    // Name of the receipt beside the copy, then beside the database that the copy became.
    static QString NomFichierOrigine();
    // The marker of a folder; nothing when there is none or it cannot be read as one.
    static std::optional<MarqueDeplacement> Lire(const QString &dossier);
    // The receipt of a folder; nothing when there is none or it cannot be read as one.
    static std::optional<MarqueDeplacement> LireOrigine(const QString &dossier);
    // Removes the marker (the receipt) of a folder and flushes the folder; true when none is left.
    static bool Retirer(const QString &dossier);
    static bool RetirerOrigine(const QString &dossier);

    // Writes the marker (the receipt) into the folder, atomically and flushed with the folder. False with the
    // system's reason in `raison` on failure (a file already there then stays as it was).
    bool Ecrire(const QString &dossier, QString &raison) const;
    bool EcrireOrigine(const QString &dossier, QString &raison) const;
    // Writes the receipt only when the folder holds none: the receipt of another move's copy is never replaced.
    // False with the reason otherwise.
    bool EcrireOrigineSansRemplacer(const QString &dossier, QString &raison) const;
    // Writes the marker only when the folder holds none: another move's marker is never replaced. `avantNom` (when
    // given) runs once the marker is whole under its staging name, before it takes its own; an errno it answers
    // fails the write as the system would.
    bool EcrireSansRemplacer(
        const QString &dossier, QString &raison, const std::function<int()> &avantNom = {}) const;
    // The name a note (`nom`: NomFichier or NomFichierOrigine) is written under by the move `identifiant` before it
    // takes its own ("quillmare.sqlite.deplacee.<id>"), locked by the writer meanwhile; never one that a start-up
    // removes while it is so locked.
    static QString NomPreparation(const QString &nom, const QString &identifiant);

    // "vers « T » le 13/12/2026 à 02:10 depuis le poste « A »", the folder and the host name shown as the lists
    // show names (no control or bidirectional characters), for the user's messages.
    QString Description() const;

private:
    // Writes the note whole under its staging name, then gives it the name `nom` where none stands (`siPris`
    // otherwise).
    bool EcrireSansRemplacerSous(const QString &dossier, const QString &nom, const QString &siPris,
        QString &raison, const std::function<int()> &avantNom) const;
};
