#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

class Connexion;
struct sqlite3;

// What a Quillmare database says of itself, in the file: the firm's identity (a random 128-bit value made with the
// database and kept by every copy of it) and its move generation (raised by each move in its copy before the copy
// takes the database's name), with the identifier of the last move that set out from it. Saves never change them, so
// a database written after a move is still the one the move's notes describe.
//
// They live in a table of one row, quillmare_identite, that the schema's version does not count: an earlier program,
// which looks only for its own tables, opens, writes and copies the file as before, and the row goes with every
// copy. A database made by an earlier program gets its identity the first time this program opens it with no move
// at work (Donner).
namespace IdentiteBase {

struct Identite
{
    QString Firme;         // 32 hexadecimal digits; empty: the file holds no identity
    qint64 Generation = 0; // 0 for a database no move has copied
    QString Deplacement;   // the identifier of the last move that set out from this file (empty when none)

    bool Connue() const { return !Firme.isEmpty(); }
    // The same firm's database at the same generation: what a move's note describes, whatever was saved since.
    bool MemeBase(const Identite &autre) const
    {
        return Connue() && Firme == autre.Firme && Generation == autre.Generation;
    }
};

// The table's name.
QString NomTable();
// A new random identity (128 bits, from the system's random source).
QString NouvelleFirme();

// The identity the connection's database holds, read through that very connection; unknown when it holds none or
// it cannot be read.
Identite Lire(Connexion &base);
// Gives the database an identity when it has none (looked up again under the write lock, so that of several
// workstations opening it together only one makes it). Answers the identity it holds then; unknown with the
// engine's reason in `raison` when it could not be written.
Identite Donner(Connexion &base, QString &raison);

// The same through a handle of the engine (a move's own connections).
Identite Lire(sqlite3 *base);
// Writes the identity row (the table made when missing) in a transaction of its own. SQLITE_OK or the engine's
// code.
int Ecrire(sqlite3 *base, const Identite &identite);
// Writes the move `deplacement` into the identity row, read and written under one write lock (the firm's identity
// made when the database has none, so that a start giving one at that moment is never overwritten by a second);
// `identite` receives what the row holds then. SQLITE_OK or the engine's code.
int Marquer(sqlite3 *base, const QString &deplacement, Identite &identite);

// The identity a database file holds, read without touching it (read-only, as a file that nobody changes: no lock,
// no journal replayed); unknown when the file is no database, holds none, or cannot be read. Never call it on a file
// this process holds locked (CacheEmpreintes::EstTenu): closing its descriptor would drop the engine's locks.
// `estBase` (when given) receives whether the engine read the file as a database (nothing when it cannot tell).
Identite LireFichier(const QString &fichier, std::optional<bool> *estBase = nullptr);

} // namespace IdentiteBase
