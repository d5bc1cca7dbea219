#pragma once

#include "storage/PoigneesSqlite.h"

#include <QString>
#include <QtGlobal>
#include <optional>

class Connexion;
struct sqlite3;

// What a Quillmare database says of itself, in the file, and the rules that hang on it.
//
// What it is: one row of the table quillmare_identite, that the schema's version does not count (an earlier program,
// which looks only for its own tables, opens, writes and copies the file as before, and the row goes with every copy):
//   - the firm's identity, a random 128-bit value made with the database and kept by every copy of it;
//   - the move generation, raised by each move in its copy before the copy takes the database's name;
//   - the identifier of the last move that set out from this file;
//   - the inode of the folder the database was last known to live in.
// Saves never change them, so a database written after a move is still the one the move's notes describe.
//
// Who writes it, when (each write runs in one transaction under the write lock, through one writer; a write that
// depends on the row reads it in that same transaction):
//   - the start (Donner), the first time this program opens a database that has none, with no move at work;
//   - a move, in its source when it sets out (Marquer: its identifier) and in its copy (Ecrire: the next generation);
//   - the start again, when the database is found in another folder than the one recorded (Situer): a move's copy
//     taken in its new folder, or a copy of the whole folder made by hand, which gets an identity of its own.
//
// How it proves a file: a move's notes (MarqueDeplacement) record the firm, the generation and the move's identifier.
// A file is the one a note describes when it holds that firm at that generation and, where the note names its move,
// that move's identifier: a same-identity copy (a second firm started from a copy of the first's folder) holds
// another identifier, or another folder than the one recorded. Only the notes of an earlier version, which carry no
// identity, are proved by the file's size and digest (CacheEmpreintes).
namespace IdentiteBase {

struct Identite
{
    QString Firme;         // 32 hexadecimal digits; empty: the file holds no identity
    qint64 Generation = 0; // 0 for a database no move has copied
    QString Deplacement;   // the identifier of the last move that set out from this file (empty when none)
    // The number of the folder the firm's database was last known to live in (0: not known, as in a database that
    // an earlier program wrote, or on a file system that does not keep folder numbers): a copy of the whole folder
    // made by hand holds the same identity in another folder, and is told apart by it (NoeudDossier).
    quint64 Dossier = 0;
    // The path of that folder as the workstation that recorded it named it (empty: not recorded): what the question
    // about a copied folder says it came from.
    QString Chemin {};
    // The engine's change counter in the file's header, raised by every save that commits, by this program or any
    // other (-1: not read). Not part of the row: a copy made by hand holds the counter of the state it copied, so
    // a folder whose database has a higher one was saved into since.
    qint64 Compteur = -1;

    bool Connue() const { return !Firme.isEmpty(); }
    // The same firm's database at the same generation: what a move's note describes, whatever was saved since.
    bool MemeBase(const Identite &autre) const
    {
        return Connue() && Firme == autre.Firme && Generation == autre.Generation;
    }
};

// The table's name.
QString NomTable();
// The number of `dossier` as Identite::Dossier records it (SystemeFichiers::NumeroDossier): 0 when it cannot be
// read, or where the file system does not keep folder numbers across mounts and workstations.
// `ancien` (when given): the number the previous version recorded for that same folder.
quint64 NoeudDossier(const QString &dossier, quint64 *ancien = nullptr);
// True for an identity as the firm's and the moves' are written (NouvelleFirme): 32 lower-case hexadecimal digits.
bool EstIdentite(QStringView texte);
// A new random identity (128 bits, from the system's random source).
QString NouvelleFirme();

// The identity the connection's database holds, read through that very connection; unknown when it holds none or
// it cannot be read.
Identite Lire(Connexion &base);
// Gives the database an identity when it has none (looked up again under the write lock, so that of several
// workstations opening it together only one makes it), recording the folder it lives in. Answers the identity it
// holds then; unknown with the engine's reason in `raison` when it could not be written. `donnee` (when given):
// whether this call wrote it (false when another workstation's start gave it meanwhile).
Identite Donner(Connexion &base, QString &raison, bool *donnee = nullptr);

// The same through a handle of the engine (a move's own connections).
Identite Lire(sqlite3 *base);
// The change counter of the handle's main file (Identite::Compteur), read through the handle's own file; -1 when
// it cannot be read.
qint64 CompteurModifications(sqlite3 *base);
// Writes the identity row (the table made when missing) in a transaction of its own. SQLITE_OK or the engine's
// code.
int Ecrire(sqlite3 *base, const Identite &identite);
// Writes the move `deplacement` into the identity row, read and written under one write lock (the firm's identity
// made when the database has none, so that a start giving one at that moment is never overwritten by a second);
// `identite` receives what the row holds then, `avant` the move identifier it held before. SQLITE_OK or the
// engine's code.
int Marquer(sqlite3 *base, const QString &deplacement, Identite &identite, QString &avant);

// Records that the database lives in the folder of number `dossier`, read and written under one write lock, only
// while it still holds the firm, generation and recorded folder of `vue` (no other workstation answered since): with `copie`, the database is a second firm's, started
// from a copy of the first's folder, and gets an identity of its own (a new firm at generation 0, no move). What the
// row holds then in `identite`. SQLITE_OK, SQLITE_MISMATCH when the row no longer holds `vue`, or the engine's code.
// With `deplacement` (the same firm's folder copied by hand, whose old folder is retired as a move's source would be):
// the database takes the next generation and bears that identifier, as a move's copy does, so that the marker left in
// the old folder leads to it.
int Situer(sqlite3 *base, const Identite &vue, quint64 dossier, const QString &chemin, bool copie,
    Identite &identite, const QString &deplacement = {});

// Opens the database file read-only as a file that nobody changes: no lock taken, no journal replayed, nothing
// created (the engine's "immutable" opening). SQLITE_OK or the engine's code; the handle is kept in `base` either
// way. Never call it on a file this process holds locked (CacheEmpreintes::EstTenu): closing its descriptor would
// drop the engine's locks.
int OuvrirSansToucher(const QString &fichier, PoigneesSqlite::Connexion &base);

// The identity a database file holds, read without touching it (read-only, as a file that nobody changes: no lock,
// no journal replayed); unknown when the file is no database, holds none, or cannot be read. Never call it on a file
// this process holds locked (CacheEmpreintes::EstTenu): closing its descriptor would drop the engine's locks.
// `estBase` (when given) receives whether the engine read the file as a database (nothing when it cannot tell).
Identite LireFichier(const QString &fichier, std::optional<bool> *estBase = nullptr);
// The same through a descriptor the caller opened on the file (and holds, locked as it needs): the file is read
// through it, never opened again; the descriptor stays open.
Identite LireDescripteur(int fd);

} // namespace IdentiteBase
