#pragma once

#include "placement/DecisionDonnees.h"
#include "storage/PoigneesSqlite.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// The acts on the files of a data folder, the start-up's and the database move's alike: a checked copy finished,
// a set-aside source put back, what interrupted moves left removed or set aside. Each act is carried out by
// Executer alone: the folders are seen again, the rule of DecisionDonnees that allowed the act is asked again, the
// locks it names are taken (the move locks of the folders, the write locks of the database files) and held until
// the act is done, the rule and the file's identity are checked once more under them, and only then is the file
// removed or renamed, never replacing one. Under the locks no file is opened for its content: the digests come from
// CacheEmpreintes, kept from the first look when the file has not changed since (identity, size and time).
//
// Also the file operations the move shares with them: flushing a folder, renaming without replacing, taking and
// releasing a database file's write lock.
class ActesDonnees
{
public:
    // The points a test seam sees during Executer.
    enum class Point {
        AvantVerrous, // the first look is done, no lock is taken yet
        SousVerrous,  // every lock is held and the rule checked again: the act follows
    };

    // At start-up, on a folder without a database whose checked copy DecisionDonnees::PeutReprendre lets finish:
    // the copy takes the database's name. With `accorde`, the user chose to use a copy that nothing proves
    // (DecisionDonnees::PeutUtiliser). True when it did.
    static bool Reprendre(const QString &dossier, bool accorde = false);
    // At start-up, when the user asks for it: the source that a move set aside in `dossier` takes the database's
    // name again, unless the folder its marker names has a database of its own by now. False with the reason in
    // `pourquoi` (when given), which names both folders in that case.
    static bool RemettreSource(const QString &dossier, QString *pourquoi = nullptr);
    // At start-up, once the user has said what the database of `dossier` is (DecisionDonnees::CopieDuCabinet), or
    // when it records no folder (Plan::NoterDossier): the database records that it lives in this folder, and with
    // `copie` gets a firm identity of its own. Done under the folder's move lock (shared) and the database's write
    // lock, only while the file under the database's name is still `vue` (its inode, firm and generation). True when
    // done; false with the reason.
    // With `deplacement`: the database takes the next generation and bears that move identifier
    // (IdentiteBase::Situer).
    static bool Situer(const QString &dossier, const DecisionDonnees::IdentiteFichier &vue, bool copie,
        QString &raison, const QString &deplacement = {});
    // What ReconnaitreRecopie did.
    enum class Recopie {
        Retiree,     // the copy recorded, the old folder marked and its database set aside (`raison`: why it
                     // stayed in place, when it did)
        NonAverti,   // the copy recorded; the old folder could not be told (`raison` says why, empty when the
                     // database never recorded it)
        Enregistree, // nothing done: the old folder's database was saved into since the copy was made
        Echec,       // nothing done: the copy could not be recorded, or the old database could not be checked
    };
    // "Même cabinet": the database of `copie`, seen as `vue`, is the same firm's folder copied by hand from `source`
    // (the path the database recorded). A copy is the firm's data only with the state it copied: under `source`'s
    // move lock (shared) and its database's write lock, the change counter of that database is compared with the
    // copy's (IdentiteBase::Identite::Compteur). Equal: the copy takes the next generation under a new move
    // identifier, a marker naming `copie` and bearing that identifier is written in `source` (never in place of
    // another), and the old database is set aside, so that no workstation still working there saves on unawares and
    // every one is offered to follow. Different: nothing is recorded or marked. Where `source` cannot be told (out of
    // reach, holding no such database, a marker already there, a move at work) the copy is recorded alone.
    static Recopie ReconnaitreRecopie(const QString &source, const QString &copie,
        const DecisionDonnees::IdentiteFichier &vue, QString &raison);
    // Carries out one act of a plan, the only way any is carried out (see above). `tenus`: folders whose move lock
    // and database files whose write lock the caller holds itself (a move's own acts). True when done; false with
    // `pourquoi`.
    static bool Executer(
        const DecisionDonnees::Retrait &acte, QString &pourquoi, const QStringList &tenus = {});
    // Removes what interrupted moves left in the folder, known by the exact shape of its name, which carries the
    // move's identity (NomCopieTemporaire, NomEssai, MarqueDeplacement::NomPreparation) or is a temporary name of a
    // note: a temporary copy or a write probe; a marker staged under its move's own name, or a note's hidden
    // temporary file, unless a move of the folder is at work; a receipt staged under its move's own name, unless
    // its move is at work. A note goes only when it holds what a move writes (nothing yet, or a note of that move);
    // a file its writer still holds locked always stays, and no other file is ever touched (a person's
    // "quillmare.sqlite.copie-janvier" stays). A temporary copy or a probe goes only when its content is what the
    // move of its name writes there (CopieReconnue, EssaiReconnu); any other file under such a name stays, and is
    // added to `gardes` (when given). Answers the names removed. `dossierTenu`: a folder whose move lock the caller
    // holds itself.
    static QStringList RetirerTemporaires(
        const QString &dossier, const QString &dossierTenu = {}, QStringList *gardes = nullptr);
    // RetirerTemporaires, then the checked copy when DecisionDonnees::RaisonGarderCopie lets it go (through
    // Executer); otherwise it stays, and `pourquoiGardee` (when given) says why. Answers the names removed.
    static QStringList RetirerRestes(const QString &dossier, QString *pourquoiGardee = nullptr,
        const QString &dossierTenu = {}, QStringList *gardes = nullptr);
    // True when the content of an unlocked temporary copy (its open descriptor `fd`, read through it alone) is what
    // the move `identifiant` wrote there: nothing yet, a SQLite database cut short (smaller than its header says), or
    // a whole one that bears that move's identifier.
    static bool CopieReconnue(int fd, const QString &identifiant);
    // True when the content of a write probe is what a move writes into it: nothing, or the one character "x".
    static bool EssaiReconnu(int fd);

    // What a name is among the leftovers of a move (Aucun for any other name), with the move's identity it carries.
    enum class GenreReste { Aucun, Copie, Essai, MarquePreparee, RecuPrepare, NoteTemporaire };
    static GenreReste Reste(const QString &nom, QString *identifiant = nullptr);
    // The name of the copy that the move `identifiant` writes in the target folder until it is checked
    // ("quillmare.sqlite.copie-<identité>"), and of the probe it tries the source's folder with (followed by
    // "-renomme" once renamed).
    static QString NomCopieTemporaire(const QString &identifiant);
    static QString NomEssai(const QString &identifiant);
    // Name prefix of the temporary copies and probes of a move ("quillmare.sqlite.copie-").
    static QString PrefixeCopie();
    // Name of the checked copy in the target folder, until it takes the database's name.
    static QString NomCopieVerifiee();
    // Name of the source, set aside in its folder until the move ends.
    static QString NomSourceEcartee();

    // Flushes a folder's entries (a new name, a removed one) to the disk; 0 or the errno.
    static int ViderDossier(const QString &dossier);
    // Renames without replacing a file that stands under the new name; 0 or the errno (EEXIST then).
    static int RenommerSansRemplacer(const QByteArray &de, const QByteArray &vers);
    // Opens the database file (never creating it) on a connection of its own and takes its write lock: IMMEDIATE
    // waits for a writer that is halfway through (up to `attenteMs`), then keeps every other writer out; the first
    // read replays a journal left by a writer that stopped, so the file is whole. The file is declared held
    // (CacheEmpreintes) until the handle closes. SQLITE_OK or the engine's code; the handle is kept in `poignee`
    // either way, for its message.
    static int Verrouiller(PoigneesSqlite::Connexion &poignee, const QByteArray &chemin, int attenteMs);
    // Ends the lock's transaction, which changed nothing, and closes its connection.
    static void Relacher(PoigneesSqlite::Connexion &poignee);

    // For tests: called at each point of Executer (nullptr: none).
    static void RemplacerSonde(std::function<void(Point)> sonde);
};
