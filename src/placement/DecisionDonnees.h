#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

// Where the firm's data is, decided in one place: whether a file may be the firm's last whole copy, whether a
// database may be created in a folder, and what the start-up asks, finishes, creates and removes. Everything here is
// pure: it reads a snapshot of the folders that matter (DossierDonnees::Relever takes it from the disk) and answers;
// the start-up and the database move carry the answer out, each removal checked again under the file's lock just
// before it is done.
//
// The files of a data folder: "quillmare.sqlite" (the database), "quillmare.sqlite.copie-verifiee" (a move's checked
// copy, until it takes the database's name), "quillmare.sqlite.avant-deplacement" (the source a move set aside),
// "quillmare.sqlite.deplacee" (the marker: the folder the data went to and the move's identifier) and
// "quillmare.sqlite.origine" (the copy's receipt: the move's identifier and the folder it came from).
//
// What identifies the firm's database is the file itself (IdentiteBase): the firm's identity, made with the database
// and kept by every copy, and the move generation, raised by each move in its copy. This version's notes record the
// firm and the generation of the file they describe (the marker: the source; the receipt: the copy); a file is the
// one a note describes when it holds that firm at that generation, whatever was saved into it since and whatever its
// inode (a file put at a freed name gets the old inode number back). A file without the firm's identity (another
// program's, another firm's, an empty database, a copy cut short) is never the firm's. Beside a move's traces a file
// of the firm is the live database only by the trace of the move that made it: the move's identifier, which the
// move writes into its source before copying and which the copy carries, matches the receipt that names the copy
// (this version's notes record the firm, the generation and that identifier of the file they describe). A later
// generation beside a marker is live only when the receipt of the move that brought it back proves it; the marker's
// source at its own generation only while the folder the marker names holds none of that data (MarqueTientBase).
// A copy of the firm's database that no trace names (put back by hand, a backup restored, a second firm started
// from a copy of the first's folder) is never opened, followed or let remove a trace: the start asks, naming it
// (NonBase) and where the traces point. Following a marker checks what the file it leads to says of itself
// (BaseDementie).
//
// The notes of the previous version record instead the size and digest of the file's content, and its inode; the
// oldest neither: they are read as that version read them (a content proves, an inode alone never proves a removal),
// and the files they describe stay, logged, or are set aside under a name of their own. A move at work on a folder
// (its lock, VerrouDeplacement) is part of the snapshot: nothing of it is finished, put back or removed while it
// runs.
namespace DecisionDonnees {

struct IdentiteFichier
{
    quint64 Peripherique = 0;
    quint64 Noeud = 0;
    // The file's size and the hexadecimal SHA-256 digest of its content: in a note, what the move saw (absent from
    // the notes of earlier versions); in a snapshot, the size always and the digest only where a note of that size
    // asks for it.
    qint64 Taille = -1;
    QByteArray Empreinte {};
    // What the database says of itself (IdentiteBase): in a note, the firm's identity and the generation of the file
    // it describes (the source a marker's move set out from, the copy a receipt's move made); in a snapshot, what the
    // file holds (empty: none, or not read). Deplacement: in a snapshot, the move identifier the file bears (the
    // last move that set out from it, or the move whose copy it is); in this version's notes, the note's own move,
    // whose identifier the file it describes bears.
    QString Firme {};
    qint64 Generation = -1;
    QString Deplacement {};
    // In a snapshot: the number of the folder the database records it lives in (0: none recorded), and that
    // folder's path as recorded (empty when unknown).
    quint64 Dossier = 0;
    QString CheminDossier {};
    // In a snapshot: the change counter of the database's header (IdentiteBase::Identite::Compteur; -1: not read).
    qint64 Compteur = -1;

    bool Connue() const { return Noeud != 0; }
    // The inode alone: the files compared always stand in one folder, and the device number of a network share is
    // not the same on two workstations (nor after every mount), while its inode numbers are the server's.
    bool operator==(const IdentiteFichier &autre) const { return Noeud == autre.Noeud; }
    // "device:inode", as the notes store it; empty for an unknown identity.
    QString Texte() const;
    // The identity a note stores; unknown when the text is not one.
    static IdentiteFichier DepuisTexte(const QString &texte);
};

// True when `fichier` is the file `note` describes: by the firm and generation it holds when the note records them
// (this version's notes), by its content (size and digest) for the previous version's, by its inode for the oldest.
bool Prouve(const IdentiteFichier &note, const IdentiteFichier &fichier);
// True when the note records the firm and generation (or, the previous version's, a content) and `fichier` holds
// them: the only proof that lets a file go. An inode alone never does: a file written in place keeps its inode.
bool ProuveParContenu(const IdentiteFichier &note, const IdentiteFichier &fichier);
// True when the note can prove a file at all: it records the firm's identity (this version's notes) or a content
// (the previous version's). The oldest notes record neither.
bool AvecPreuve(const IdentiteFichier &note);

// A database move at work on a folder, as its lock file describes it (VerrouDeplacement).
struct DeplacementEnCours
{
    QString Poste;    // host name of the workstation that moves the database
    QString Vers;     // the folder it goes to
    QDateTime Depuis; // when the move began, local time (invalid when unknown)
};

// A marker or a receipt, as far as the decision needs it.
struct Note
{
    QString Identifiant;     // the move's identity (empty in the notes of earlier versions)
    QString Vers;            // marker: the folder the data went to
    QString De;              // receipt: the folder the data came from
    IdentiteFichier Fichier; // marker: the database file moved; receipt: the copy's file
    QDateTime Le {};         // when the move wrote it, local time (invalid when unknown)
    QString Poste {};        // host name of the workstation that moved the database (empty when unknown)
    // Receipt: the move identifier its source bore when its move set out (MarqueDeplacement::Retour).
    QString Retour {};
};

// What a file under the database's name is when it is not the folder's database (EtatDossier::NonBase).
enum class Nature {
    PasUneBase,     // empty, or not a SQLite database (shorter than the engine's header, or without it)
    Illisible,      // a SQLite database that cannot be read (cut short, damaged)
    SansTables,     // a SQLite database without a table
    AutreProgramme, // a SQLite database of another program (none of Quillmare's tables)
    QuillmareVide,  // a Quillmare database without a client file
    Quillmare,      // a Quillmare database that nothing proves is the one the move's traces describe
};

// What a folder holds, seen at one moment. `Chemin` empty: no such folder in the snapshot.
struct EtatDossier
{
    QString Chemin;
    bool Accessible = false; // an existing folder whose entries could be read
    quint64 Noeud = 0;       // the folder's own inode (0: not read)
    quint64 NoeudAncien = 0; // the number the previous version gave the folder (IdentiteBase::NoeudDossier)
    std::optional<IdentiteFichier> Base;
    std::optional<IdentiteFichier> Copie;
    std::optional<IdentiteFichier> SourceEcartee;
    std::optional<Note> Marque;
    std::optional<Note> Recu;
    std::optional<DeplacementEnCours> EnCours; // a move out of this folder at work now
    // A file under the database's name, beside what a move left (TraceDeDeplacement), that is not the folder's
    // database: not a SQLite database, or one that the traces do not prove (BaseProuvee). `Base` is then empty.
    // Never opened, migrated, removed or replaced by the start or a move; `NatureNonBase` says what it is.
    std::optional<IdentiteFichier> NonBase {};
    Nature NatureNonBase = Nature::PasUneBase;
};

// True when the folder holds something of a move (a marker, a set-aside source, a checked copy or a receipt): a file
// under the database's name that is not a SQLite database (empty, shorter than the engine's header, or without it)
// is then not the folder's database, as the data may well be elsewhere; DossierDonnees::Relever reports it as
// NonBase. Elsewhere such a file is left to the engine, which makes an empty one the new database of a first start.
bool TraceDeDeplacement(const EtatDossier &etat);

// True when `recu`, a receipt beside a folder's database, is the one of the move back of the move whose marker
// `marque` stands there: the marker's firm at a later generation, come from the folder the marker names, by a move
// that set out from the data that very move carried (its identifier, which the source bore). Only that move back
// lets the marker go, or makes the database beside it the firm's: another firm's database moved in, or a
// same-identity second firm's coming from elsewhere, never does.
bool RetourDe(const Note &marque, const Note &recu);

// True when the database of `etat` (its `Base`, a SQLite database) is the folder's by what the moves' notes beside it
// record. This version's notes: the firm, generation and move identifier of the receipt's copy; beside a marker, a
// later generation brought back by a move whose own receipt proves it (the marker's source at its own generation is
// proved by the folder the marker names, MarqueTientBase). The previous version's: a receipt whose content it has,
// a marker whose content it has while no source is set aside, or the checked copy's very file under a second name.
// The oldest notes record neither and prove nothing either way: beside them alone (and no source set aside but the
// database file itself), and where no move left anything, the database is the folder's as always. Otherwise it is
// not: a database made or put there since (an empty one, another firm's, another program's, a copy of the firm's
// that no trace names) is never taken for the data the notes speak of.
bool BaseProuvee(const EtatDossier &etat);
// True when the file under the database's name that is not the folder's (NonBase) is a SQLite database all the
// same: it may be live data, and nothing becomes a second database of that data beside it.
bool BaseSqliteNonProuvee(const EtatDossier &etat);
// True when the database file beside the marker of `dossier` is the very file its move set out to move (by its
// inode, which it keeps as long as it is in place), no source is set aside, and `cible`, the folder the marker
// names, is reachable and holds no database: the move stopped before the data left, and that file is still the
// firm's database, whatever was written into it since.
bool MarqueTientBase(const EtatDossier &dossier, const EtatDossier &cible);
// The state with a database that BaseProuvee does not prove taken for a file that is not the folder's (NonBase).
EtatDossier SansBaseNonProuvee(EtatDossier etat);

// The snapshot the start-up decides on.
struct Instantane
{
    bool IniPresent = true;
    // The start-up chose the folder itself (no DONNEES): the usual folder, else the fallback one.
    bool DossierChoisi = false;
    // NOUVELLE_BASE names the folder: an empty database was wished there.
    bool BaseVideVoulue = false;
    EtatDossier Dossier;   // the folder DONNEES names, or the one chosen
    EtatDossier Precedent; // the folder DONNEES_PRECEDENTES names (Chemin empty when none)
    EtatDossier
        Origine; // the folder the receipt of `Dossier` says its copy came from (Chemin empty when none)
    EtatDossier
        Suivi; // the folder the marker of `Dossier` leads to, through the markers of later moves (empty when none)
    // The marker of the last move on the way to `Suivi`: the one of `Dossier` itself when it leads there at once.
    std::optional<Note> MarqueSuivie {};
};

enum class Question {
    Aucune,
    // The folder's marker names a folder that holds the data: follow it (Action) or quit.
    Suivre,
    // The folder's marker names a folder that holds no data now: try again, choose a folder, or quit.
    SuivreIntrouvable,
    // The configured folder is missing or out of reach: try again, create it with an empty database, or quit.
    Introuvable,
    // The folder holds no database: try again, create an empty one (when Creation allows it), put the set-aside
    // source back (when Remettre), use an unproven copy (when Utiliser), go back to the live database of
    // DossierVivant (when Revenir), or quit. The question names every folder where the data is.
    SansBase,
    // A move at work decides where the data will be: try again, or quit. EnCours says which move.
    DeplacementEnCours,
    // The folder's database holds the firm's identity but records another folder, and no move's trace explains it
    // (a copy of the whole folder, or the folder put back by hand): the same firm, whose database then records this
    // folder, or a second firm started from a copy, which gets an identity of its own. Asked once: either answer
    // makes the database record this folder.
    CopieDuCabinet,
};

enum class Genre {
    SourceEcartee, // "quillmare.sqlite.avant-deplacement"
    Copie,         // "quillmare.sqlite.copie-verifiee"
    Marque,        // "quillmare.sqlite.deplacee"
    Recu,          // "quillmare.sqlite.origine"
};

// What an act of a plan does with its file.
enum class Acte {
    Retirer,   // the file goes
    Reprendre, // the checked copy takes the database's name
    Remettre,  // the set-aside source takes the database's name again
    Ecarter, // a file of an earlier version's move, which proves nothing, is set aside under NomAncienneVersion
    Rendre, // a move's undo: the database it has just checked in takes the checked copy's name again
    // A leftover of the firm in the folder a move goes into (Dossier), of a generation below the database the move
    // carries (in Reference): the file goes before the copy is written (RaisonGarderResteCible).
    Deblayer,
    // "Même cabinet": the database of Dossier, whose folder was copied by hand to Reference, is set aside under the
    // source's name (Genre::SourceEcartee) once the marker naming that copy stands beside it; only while the marker
    // describes that very file and the copy bears the marker's move at a later generation of the same firm.
    Delaisser,
};

// An act of a plan on one file of a folder: carried out (ActesDonnees::Executer) only when the rule that allowed it
// allows it again on what the folders hold then, while the file still has the identity seen (for the notes, while the
// folder's database still has it), and once the locks of VerrousActe show that no move is working on it.
struct Retrait
{
    Acte Faire = Acte::Retirer;
    // Reprendre: the user chose to use a copy that nothing proves; Remettre: the move puts its source back, having
    // seen its copy changed under its own lock.
    bool Accorde = false;
    QString Dossier;
    QString
        Reference; // the other folder the rule reads: where the source's data went, where a copy came from
    Genre Quoi = Genre::Copie;
    IdentiteFichier Attendue; // the file's identity (a note: the identity of the database beside it)
    QString Journal;          // the log line once it is done
    QString JournalGarde;     // the log line when it stays after all, to be followed by the reason
};

struct Ligne
{
    bool Avertissement = false;
    QString Texte;
};

struct Plan
{
    Question Demande = Question::Aucune;
    // Where the data is, for the question: a folder and the name of the file that holds it there (empty when
    // nothing whole was seen).
    QString DossierDonnees;
    QString FichierDonnees;
    // The question may offer to create an empty database (SansBase, Introuvable).
    bool Creation = false;
    // The question may offer to put back the set-aside source of DossierDonnees as its database.
    bool Remettre = false;
    // The question may offer to use the checked copy of DossierDonnees, which nothing proves but whose source has
    // gone.
    bool Utiliser = false;
    // A folder other than Dossier whose database is live (the folder named before, or the one the copy came from):
    // the question names it, and may offer to work there again (Revenir). Empty when none.
    QString DossierVivant;
    bool Revenir = false;
    // Suivre, SuivreIntrouvable: the move the question speaks of (its marker: where, when, from which workstation).
    std::optional<Note> Deplacement {};
    // A folder whose database the receipt of the move shows is not the copy that move made there: the question
    // names it and never offers it as the firm's. Empty when none.
    QString BaseDementie;
    // A folder whose file under the database's name is not its database (EtatDossier::NonBase): the question says
    // what it is, that it is left alone, and that it keeps the set-aside source or the copy there from taking its
    // name. Empty when none.
    QString NonBase;
    Nature NatureNonBase = Nature::PasUneBase;
    // Suivre: the folder holds a database, or a receipt, of another firm than the one the marker's move carried: the
    // data the marker leads to may be another firm's, and following it is never the question's default answer.
    bool AutreCabinet = false;

    std::optional<DeplacementEnCours>
        EnCours; // the move at work the start leaves alone (DeplacementEnCours asks)

    // The database the start opens, as the snapshot saw it: what the file said of itself then is read again through
    // the connection opened on it, before anything is written, so that a file swapped meanwhile is never used.
    std::optional<IdentiteFichier> BaseVue {};
    QString Dossier; // the folder the start works in, once no question is left
    // The database records no folder yet (made by an earlier program, or before folders were recorded): the start
    // records this one, asking nothing.
    bool NoterDossier = false;
    bool Reprendre = false; // the checked copy of Dossier takes the database's name
    bool Creer = false;     // an empty database is created in Dossier
    QList<Retrait> Retraits;
    QList<Ligne> Journal;
};

// The names of the files of a data folder.
QString NomFichier(Genre genre);
// The name under which a file of an earlier version's move is set aside ("quillmare.sqlite.ancienne-version.origine"):
// kept for whoever wants to look, and read by nothing.
QString NomAncienneVersion(Genre genre);

// Why the set-aside source of `precedent` must stay (empty: it may go): it goes only when the marker beside it names
// `dossierBase` and that folder's database is the copy of that very move (its receipt carries the marker's identity
// and the identity of that database file).
QString RaisonGarderSource(const EtatDossier &precedent, const EtatDossier &dossierBase);
// True when the source set aside in `dossier` is a leftover: the database in place holds the same firm's identity
// at a higher generation (the data left by a move and came back by a later one).
bool SourcePerimee(const EtatDossier &dossier);
// Why the checked copy of `dossier` must stay (empty: it may go): it goes when it is the database file itself under
// a second name, or when its receipt proves that it is the copy of a move whose source, in `origine`, is still the
// live database and was never set aside.
QString RaisonGarderCopie(const EtatDossier &dossier, const EtatDossier &origine);
// Why the marker of `dossier` must stay (empty: it may go): it goes only when the database beside it is the very
// file it says was moved and no source of it is set aside: the move stopped, or was undone, before the data left.
QString RaisonGarderMarque(const EtatDossier &dossier);
// True when the checked copy of `dossier` comes from an earlier version's move (its receipt records no content) whose
// source, in `origine`, is still the live database and was never set aside by that move: the copy holds nothing the
// source lacks, and is set aside rather than left to refuse every later move into the folder.
bool AncienneCopieRedondante(const EtatDossier &dossier, const EtatDossier &origine);
// True when the marker of `dossier` is an earlier version's (it records no content) and stands beside a live database
// with no source set aside: it proves nothing, and is set aside rather than logged at every start.
bool AncienneMarqueInutile(const EtatDossier &dossier);
// Why no empty database may be created in `dossier` (empty: it may): a marker, a checked copy or a receipt waits
// there, or `precedent` holds a source set aside for a move into it.
QString RaisonNePasCreer(const EtatDossier &dossier, const EtatDossier &precedent);
// Why the source set aside in `dossier` may not take the database's name again (empty: it may): `cible`, the folder
// its move sent the data to, holds a database by now, or the copy's own file there changed content (which only the
// move itself, `accorde`, knows to be another program's doing). The text names both folders.
QString RaisonNePasRemettre(const EtatDossier &dossier, const EtatDossier &cible, bool accorde = false);
// Why the file `quoi` of `cible`, the folder a move out of `source` goes into, must stay (empty: it may go). It goes
// only when it is the firm's own at a generation below the database of `source`, which the move carries and which
// holds the newest saves: a set-aside source, a checked copy, or a receipt (whose copy, if it stands, goes too) left
// by an older move. A file of another firm, of an equal or higher generation, or that says nothing of itself stays;
// a marker always does (it still leads the workstations that name that folder to the data); and nothing goes beside
// a file under the database's name.
QString RaisonGarderResteCible(Genre quoi, const EtatDossier &cible, const EtatDossier &source);
// The trace in `cible` (a marker, a receipt, a set-aside source or a checked copy) that says it is another firm's
// than the database of `source`, which a move out of `source` would carry there: a move into that folder is refused
// before anything is copied, as the workstations that still name it would otherwise follow the other firm's traces.
// Nothing when none says so (the notes of earlier versions say no firm).
std::optional<Genre> TraceAutreCabinet(const EtatDossier &cible, const EtatDossier &source);
// The acts that clear those leftovers out of `cible` before a move out of `source` copies into it, in order: the
// set-aside source, the checked copy, then the receipt.
QList<Retrait> RestesDepasses(const EtatDossier &cible, const EtatDossier &source);
// True when the checked copy of `dossier` may take the database's name: the receipt is that copy's, and its move set
// its source aside in `origine` (or left nothing there), so that no other database of that data is live.
bool PeutReprendre(const EtatDossier &dossier, const EtatDossier &origine);
// True when the checked copy of `dossier`, which no receipt proves, may still be used at the user's word: no
// database stands beside it, and its receipt names the folder it came from, which is reachable and holds neither a
// database nor a set-aside source. Without a receipt, or one that says no folder, the source may well be live.
bool PeutUtiliser(const EtatDossier &dossier, const EtatDossier &origine);
// True when the receipt of `dossier` describes no file there: no checked copy stands beside it, and the database
// beside it (if any) is neither the copy's file nor of its content; an earlier version's receipt that names no file
// is taken to describe any database beside it. Its move stopped before its copy was checked in: it proves nothing
// and would refuse every database or move into the folder. A copy still being written under its temporary name is
// not in the snapshot: whoever removes the receipt looks for it first.
bool RecuSeul(const EtatDossier &dossier);
// True when the receipt of `dossier` is this version's and its copy is the database there, proved by its content:
// it has nothing more to prove once the firm works in that database, and goes.
bool RecuProuve(const EtatDossier &dossier);
// True when `fichier` may be the data the move of `marque` carried: the firm that marker moved, at a later
// generation, made by that very move (its identifier) or by a later one. Always true for an earlier version's
// marker, which records no firm.
bool IssueDe(const Note &marque, const IdentiteFichier &fichier);
// True when the file under the database's name in `suivi` (else its checked copy) is not the copy the move of
// `marque` made there: its receipt is that move's and the file is not the one it describes, or, without it, the file
// says it is another firm's, or of that firm but made by none of its moves since (IssueDe).
bool BaseDementie(const Note &marque, const EtatDossier &suivi);

// True when the folder's database, which the traces beside it do not prove (NonBase), is the firm's data come back
// there by a chain of moves: the folder's marker leads, through the markers of the moves after it, back to the
// folder itself, and the last of those moves is the one whose receipt there proves the database.
bool RevenueParMarques(const Instantane &instantane);

// The start-up's plan.
Plan Decider(const Instantane &instantane);

// Why the act may not be carried out on what `dossier` (the act's folder) and `reference` (its Reference) hold now;
// empty when the rule that allowed it still does.
QString RaisonRefuser(const Retrait &acte, const EtatDossier &dossier, const EtatDossier &reference);
// The identity of the file the act checks before it acts (a note's: the database beside it); nothing when gone.
std::optional<IdentiteFichier> FichierVerifie(const Retrait &acte, const EtatDossier &dossier);

// The locks an act holds while it acts: the move locks of `Dossiers` (shared), which no move holds, and the write
// locks of the database files `Fichiers`, which a move at work of an earlier version holds from its first byte
// copied.
struct VerrousActe
{
    QStringList Dossiers;
    QStringList Fichiers;
};
VerrousActe Verrous(const Retrait &acte, const EtatDossier &dossier, const EtatDossier &reference);

} // namespace DecisionDonnees
