#pragma once

#include "placement/DecisionDonnees.h"

#include <QString>
#include <memory>

class Connexion;

// What a data folder holds of the database and whether a folder can become one, as the settings window, the
// first-run wizard and the start-up ask it. Paths are absolute; an empty path stands for "no folder".
namespace DossierDonnees {

// True when the folder has an entry "quillmare.sqlite" (file or folder).
bool ContientBase(const QString &dossier);
// The diagnosis of a folder that refused the write probe because it is full, ending with the system's reason.
QString TextePlein(int erreur);
// Creates the folder with its missing parents, top down. False with the system's reason in `raison` when one of
// them cannot be created; the parents made meanwhile are then removed again, so that a failure leaves the disk as
// it was. True for a folder that exists already.
bool CreerDossier(const QString &dossier, QString &raison);
// What the folder holds of a database and of the moves into and out of it, seen now, for DecisionDonnees. An empty
// path gives an empty state. A file's content is read at most once per run (CacheEmpreintes), never while this
// process holds it locked; `lireContenu` false: none is read, the digests are those kept for unchanged files.
// `garder` (or a GardeDemarrage alive): the database files (the database, a checked copy, a set-aside source) are
// read through connections kept for the start that takes the snapshot (PrendreBaseGardee, BaseGardee), so that
// each file is opened once.
DecisionDonnees::EtatDossier Relever(const QString &dossier, bool lireContenu = true, bool garder = false);
// The connection kept by the snapshots on the database of the folder `dossier` (Relever with `garder`), handed over when its
// database's name still leads to the file it was opened on, with what its foreign-keys pragma said (empty: accepted);
// nothing otherwise. Whatever was kept is let go either way.
std::shared_ptr<Connexion> PrendreBaseGardee(const QString &dossier, QString *erreurPragma = nullptr);
// The connection kept on the database file `fichier` (the database, a checked copy or a set-aside source), left
// kept, when the name still leads to the file it was opened on; nothing otherwise. For the start's acts on that
// file, which then never open it again.
std::shared_ptr<Connexion> BaseGardee(const QString &fichier);
// The same, or the connection kept on that very file under another name (through a link, which the engine opens
// under the name it leads to; or a second name of the file): for taking the file's locks, never for writing.
std::shared_ptr<Connexion> GardeeSurLeFichier(const QString &fichier);
// Closes what a snapshot kept and nobody took (at the start's end).
void LacherBaseGardee();
// Closes the connections kept on files whose name no longer leads to them (after an act renamed or removed one).
void FermerGardeesPerimees();
// While one lives (a start), every snapshot that reads contents (Relever) keeps a connection on each database file
// it reads, as `garder` does: the start's acts lock those files through them and its database is taken from them,
// so that each file is opened once per start. Its end closes what nobody took (LacherBaseGardee).
class GardeDemarrage
{
public:
    GardeDemarrage();
    ~GardeDemarrage();
    GardeDemarrage(const GardeDemarrage &) = delete;
    GardeDemarrage &operator=(const GardeDemarrage &) = delete;
};
// The start-up's snapshot: the folder it works in, the one named before it (`precedent`, empty when none), the one
// its copy's receipt came from, and the one its marker leads to (through the markers of later moves, a few at most).
DecisionDonnees::Instantane ReleverInstantane(const QString &dossier, const QString &precedent,
    bool iniPresent, bool dossierChoisi, bool baseVideVoulue);
// What the start finds once it has opened the database its plan saw.
enum class Ouverture {
    LaBaseVue,      // the very file the plan saw, holding what it held (or given the firm's identity since)
    Remplacee,      // another file took the name since, or the file holds another firm or generation now
    AutreProgramme, // seen without the firm's identity, it holds another program's tables: never migrated
};
// Checks that `base`, opened on the database the start's plan saw as `vue`, is that file: by the file's inode,
// never by the identity row alone (another workstation's first start may give the identity meanwhile), and, when
// neither the file seen nor the one open holds an identity, by what it is before anything migrates it.
Ouverture VerifierOuverture(Connexion &base, const DecisionDonnees::IdentiteFichier &vue);

// The identity and size of a file (not following a link at its name); unknown when it cannot be read.
DecisionDonnees::IdentiteFichier Identite(const QString &fichier);
// The hexadecimal SHA-256 digest of a file's content (CacheEmpreintes::Lire); empty when it cannot be read.
QByteArray Empreinte(const QString &fichier);
// Why a path cannot be written into quillmare.ini (a control character, or blanks at either end); empty when it can.
QString RaisonCheminRefuse(const QString &chemin);

} // namespace DossierDonnees
