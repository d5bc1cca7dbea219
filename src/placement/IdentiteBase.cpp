/*
 * Reads and writes the one-row identity table quillmare_identite and reads the change counter from
 * a database's header. Every write goes through EcrireDansTransaction, which creates the table and
 * adds the folder columns before it writes the row. That function is reached through a Porteur:
 * PorteurMoteur runs on an engine handle inside SousVerrou's BEGIN IMMEDIATE, and PorteurConnexion
 * runs on a Connexion inside Donner's Transaction. Reads pick a SELECT to match the columns the
 * table has, so older tables still answer. Two more ways read a file without opening it for
 * writing: an "immutable" URI, and a read-only engine file system over a descriptor the caller
 * already holds.
 */
#include "placement/IdentiteBase.h"

#include "platform/SystemeFichiers.h"
#include "records/Erreurs.h"
#include "storage/Connexion.h"
#include "storage/PoigneesSqlite.h"
#include "storage/Requete.h"
#include "storage/Transaction.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <functional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace IdentiteBase {

namespace {

// CHECK (cle = 1) keeps the table to a single row, which kEcriture's INSERT OR REPLACE rewrites
// whole each time.
constexpr char kCreation[]
    = "CREATE TABLE IF NOT EXISTS quillmare_identite (cle INTEGER PRIMARY KEY CHECK (cle = 1), "
      "firme TEXT NOT NULL, generation INTEGER NOT NULL, deplacement TEXT, dossier INTEGER, chemin TEXT)";
// The folder's columns came after the table: a table made before them gets them at the next write.
constexpr char kColonneDossier[] = "ALTER TABLE quillmare_identite ADD COLUMN dossier INTEGER";
// The two ALTER statements run only when Porteur::Colonne reports the column missing, so they are
// never run against a column that already exists.
constexpr char kColonneChemin[] = "ALTER TABLE quillmare_identite ADD COLUMN chemin TEXT";
// The readings, from the newest table to the oldest: each column a table lacks is read as none.
constexpr const char *kLectures[] = {
    "SELECT firme, generation, deplacement, dossier, chemin FROM quillmare_identite WHERE cle = 1",
    "SELECT firme, generation, deplacement, dossier, NULL AS chemin FROM quillmare_identite WHERE cle = 1",
    "SELECT firme, generation, deplacement, 0 AS dossier, NULL AS chemin FROM quillmare_identite WHERE cle = "
    "1",
};
// The key is fixed at 1, so the row is replaced rather than added. The parameters, in order, are
// firme, generation, deplacement, dossier and chemin; all five are bound on every write.
constexpr char kEcriture[]
    = "INSERT OR REPLACE INTO quillmare_identite (cle, firme, generation, deplacement, "
      "dossier, chemin) VALUES (1, ?, ?, ?, ?, ?)";

} // namespace

// Only exact lower-case hex passes: a 31- or 33-character text fails on length, and "A" or "g"
// fails on the character test. NouvelleFirme's output always passes.
bool EstIdentite(QStringView texte)
{
    if (texte.size() != 32)
        return false;
    for (const QChar c : texte) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

quint64 NoeudDossier(const QString &dossier, quint64 *ancien)
{
    return SystemeFichiers::NumeroDossier(dossier, nullptr, ancien);
}

QString NomTable()
{
    return u"quillmare_identite"_s;
}

// Each 64-bit value is written in lower-case hex and padded with leading zeros to 16 digits, so
// the result is always 32 digits. For example, a draw of 0xff gives "00000000000000ff".
QString NouvelleFirme()
{
    QString texte;
    for (int i = 0; i < 2; ++i)
        texte += QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0');
    return texte;
}

// Checking for the table first means a database without it answers unknown without raising an
// error. Any engine error also gives unknown.
Identite Lire(Connexion &base)
{
    try {
        Requete table = base.Selectionner(
            "SELECT COUNT(*) AS n FROM sqlite_master WHERE type = 'table' AND name = 'quillmare_identite'");
        if (!table.Suivante() || table.Entier("n") == 0)
            return {};
        Requete colonnes
            = base.Selectionner("SELECT SUM(name = 'dossier') AS dossier, SUM(name = 'chemin') AS chemin "
                                "FROM pragma_table_info('quillmare_identite')");
        const bool avecDossier = colonnes.Suivante() && colonnes.Entier("dossier") > 0;
        // The path column is only looked for when the folder column is there, because kLectures
        // has no form that reads chemin without dossier. A table with dossier but no chemin uses
        // reading 1; a table with neither uses reading 2.
        const bool avecChemin = avecDossier && colonnes.Entier("chemin") > 0;
        Requete q = base.Selectionner(kLectures[avecChemin ? 0 : avecDossier ? 1 : 2]);
        if (!q.Suivante())
            return {};
        Identite lue {q.Texte("firme"), q.Entier("generation"),
            q.EstNul("deplacement") ? QString() : q.Texte("deplacement"),
            q.EstNul("dossier") ? 0 : quint64(q.Entier("dossier")),
            q.EstNul("chemin") ? QString() : q.Texte("chemin")};
        // The counter is read through this connection's own handle, so no second descriptor is
        // opened on the file.
        lue.Compteur = base.AvecPoignee([](sqlite3 *db) { return CompteurModifications(db); });
        // A row whose firm is not 32 hex digits, or whose generation is negative, counts as no
        // identity at all.
        return EstIdentite(lue.Firme) && lue.Generation >= 0 ? lue : Identite {};
    } catch (const ErreurBaseDeDonnees &) {
        return {};
    }
}

// Each reading is tried from the newest form; preparing fails when a column or the table is
// missing. Once one prepares, the loop skips the rest. When none prepares, the answer is unknown.
Identite Lire(sqlite3 *base)
{
    sqlite3_stmt *instruction = nullptr;
    if (!base)
        return {};
    bool preparee = false;
    for (const char *lecture : kLectures) {
        if (!preparee)
            preparee = sqlite3_prepare_v2(base, lecture, -1, &instruction, nullptr) == SQLITE_OK;
    }
    if (!preparee)
        return {};
    const PoigneesSqlite::Instruction tenue(instruction);
    if (sqlite3_step(instruction) != SQLITE_ROW)
        return {};
    // A NULL text column reads as an empty string, and a NULL integer column 3 reads as 0, which
    // the structure takes as "not known".
    const auto texte = [instruction](int colonne) {
        const auto *octets = reinterpret_cast<const char *>(sqlite3_column_text(instruction, colonne));
        return octets ? QString::fromUtf8(octets) : QString();
    };
    Identite lue {texte(0), sqlite3_column_int64(instruction, 1), texte(2),
        quint64(sqlite3_column_int64(instruction, 3)), texte(4), CompteurModifications(base)};
    return EstIdentite(lue.Firme) && lue.Generation >= 0 ? lue : Identite {};
}

qint64 CompteurModifications(sqlite3 *base)
{
    // Bytes 24 to 27 of the header, big-endian, read through the file the handle already has open: never a second
    // descriptor on a file whose locks this process may hold.
    sqlite3_file *fichier = nullptr;
    if (!base || sqlite3_file_control(base, "main", SQLITE_FCNTL_FILE_POINTER, &fichier) != SQLITE_OK
        || !fichier || !fichier->pMethods)
        return -1;
    unsigned char octets[4] {};
    // The 4 bytes at offset 24 are read. For example, bytes 00 00 01 02 give 258. A failure to get
    // the file or to read it gives -1.
    if (fichier->pMethods->xRead(fichier, octets, int(sizeof octets), 24) != SQLITE_OK)
        return -1;
    return (qint64(octets[0]) << 24) | (qint64(octets[1]) << 16) | (qint64(octets[2]) << 8)
        | qint64(octets[3]);
}

namespace {

// What carries the identity's statements inside a transaction already begun: the engine's handle of a move's own
// connection, or the start's Connexion. Each answers SQLITE_OK or the engine's code.
class Porteur
{
public:
    virtual ~Porteur() = default;
    virtual int Executer(const char *sql) = 0;
    // Whether the table has the folder's column, and the folder path's (made before them: it gets them at the next
    // write).
    virtual bool Colonne(const char *nom) = 0;
    // Runs kEcriture with the row's four values.
    virtual int Inserer(const Identite &identite) = 0;
};

class PorteurMoteur final : public Porteur
{
public:
    explicit PorteurMoteur(sqlite3 *base)
        : mBase(base)
    {
    }

    int Executer(const char *sql) override { return sqlite3_exec(mBase, sql, nullptr, nullptr, nullptr); }

    // The engine answers SQLITE_OK only when the table has that column; a null database name
    // searches every attached database.
    bool Colonne(const char *nom) override
    {
        return sqlite3_table_column_metadata(
                   mBase, nullptr, "quillmare_identite", nom, nullptr, nullptr, nullptr, nullptr, nullptr)
            == SQLITE_OK;
    }

    // An empty move identifier or path, and a folder number of 0, are bound as NULL, so a later
    // Lire gives back the same empty or 0 values. SQLITE_TRANSIENT makes the engine copy the
    // bytes.
    int Inserer(const Identite &identite) override
    {
        sqlite3_stmt *instruction = nullptr;
        int code = sqlite3_prepare_v2(mBase, kEcriture, -1, &instruction, nullptr);
        if (code != SQLITE_OK)
            return code;
        const PoigneesSqlite::Instruction tenue(instruction);
        const QByteArray firme = identite.Firme.toUtf8();
        const QByteArray deplacement = identite.Deplacement.toUtf8();
        sqlite3_bind_text(instruction, 1, firme.constData(), int(firme.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(instruction, 2, identite.Generation);
        if (identite.Deplacement.isEmpty())
            sqlite3_bind_null(instruction, 3);
        else
            sqlite3_bind_text(
                instruction, 3, deplacement.constData(), int(deplacement.size()), SQLITE_TRANSIENT);
        if (identite.Dossier == 0)
            sqlite3_bind_null(instruction, 4);
        else
            sqlite3_bind_int64(instruction, 4, sqlite3_int64(identite.Dossier));
        const QByteArray chemin = identite.Chemin.toUtf8();
        if (identite.Chemin.isEmpty())
            sqlite3_bind_null(instruction, 5);
        else
            sqlite3_bind_text(instruction, 5, chemin.constData(), int(chemin.size()), SQLITE_TRANSIENT);
        // A step that finishes answers SQLITE_DONE. Any other result returns the handle's current
        // error code instead.
        return sqlite3_step(instruction) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(mBase);
    }

private:
    sqlite3 *mBase;
};

// Through a Connexion, whose failures throw: the engine's message is kept for the caller, SQLITE_ERROR answered.
class PorteurConnexion final : public Porteur
{
public:
    explicit PorteurConnexion(Connexion &base)
        : mBase(base)
    {
    }

    // The message of the last failure caught by Essayer. Donner reads it after a failed write.
    QString Raison;

    int Executer(const char *sql) override
    {
        return Essayer([&] { mBase.Executer(sql); });
    }

    // Not wrapped in Essayer, so an exception thrown here reaches the caller's own try, which is
    // Donner's.
    bool Colonne(const char *nom) override
    {
        Requete colonne = mBase.Preparer(
            "SELECT COUNT(*) AS n FROM pragma_table_info('quillmare_identite') WHERE name = ?");
        colonne.Lier(1, QString::fromLatin1(nom));
        return colonne.Suivante() && colonne.Entier("n") > 0;
    }

    int Inserer(const Identite &identite) override
    {
        return Essayer([&] {
            Requete q = mBase.Preparer(kEcriture);
            q.Lier(1, identite.Firme).Lier(2, identite.Generation);
            if (identite.Deplacement.isEmpty())
                q.Lier(3, nullptr);
            else
                q.Lier(3, identite.Deplacement);
            if (identite.Dossier == 0)
                q.Lier(4, nullptr);
            else
                q.Lier(4, qint64(identite.Dossier));
            if (identite.Chemin.isEmpty())
                q.Lier(5, nullptr);
            else
                q.Lier(5, identite.Chemin);
            q.Executer();
        });
    }

private:
    // An ErreurBaseDeDonnees becomes SQLITE_ERROR, with its message kept in Raison. Other
    // exceptions pass through unchanged.
    int Essayer(const std::function<void()> &faire)
    {
        try {
            faire();
            return SQLITE_OK;
        } catch (const ErreurBaseDeDonnees &e) {
            Raison = e.Message();
            return SQLITE_ERROR;
        }
    }

    Connexion &mBase;
};

// The one writer of the identity row, inside the caller's transaction: the table made when missing, the folder's
// column added to a table made without it, the row written whole.
int EcrireDansTransaction(Porteur &porteur, const Identite &identite)
{
    // A table made by kCreation already has both columns, so neither ALTER runs. A table older
    // than both columns gets dossier, then chemin. The first failing step stops the chain, and its
    // code is what the function returns.
    int code = porteur.Executer(kCreation);
    if (code == SQLITE_OK && !porteur.Colonne("dossier"))
        code = porteur.Executer(kColonneDossier);
    if (code == SQLITE_OK && !porteur.Colonne("chemin"))
        code = porteur.Executer(kColonneChemin);
    return code == SQLITE_OK ? porteur.Inserer(identite) : code;
}

// Runs `ecrire` in a transaction that holds the write lock from its first read, committed or rolled back.
int SousVerrou(sqlite3 *base, const std::function<int()> &ecrire)
{
    // Taking the write lock at the start means the row that ecrire reads and the row it writes
    // belong to the same locked state. When the lock cannot be taken, that code is returned and
    // nothing is written.
    int code = sqlite3_exec(base, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
        return code;
    code = ecrire();
    if (code == SQLITE_OK)
        code = sqlite3_exec(base, "COMMIT", nullptr, nullptr, nullptr);
    // A commit the engine refused (a full disk) has already rolled back: a second rollback would put its own
    // message ("no transaction is active") in place of the reason.
    if (code != SQLITE_OK && !sqlite3_get_autocommit(base))
        sqlite3_exec(base, "ROLLBACK", nullptr, nullptr, nullptr);
    return code;
}

} // namespace

// Writes the row exactly as given, without reading it first.
int Ecrire(sqlite3 *base, const Identite &identite)
{
    PorteurMoteur porteur(base);
    return SousVerrou(base, [&] { return EcrireDansTransaction(porteur, identite); });
}

// The read and the write both happen inside one lock. When the row holds no identity, it gets a
// new firm at generation 0 that carries this move's identifier, and `avant` stays empty.
int Marquer(sqlite3 *base, const QString &deplacement, Identite &identite, QString &avant)
{
    PorteurMoteur porteur(base);
    return SousVerrou(base, [&] {
        identite = Lire(base);
        avant = identite.Deplacement;
        if (!identite.Connue())
            identite = {NouvelleFirme(), 0, {}};
        identite.Deplacement = deplacement;
        return EcrireDansTransaction(porteur, identite);
    });
}

int Situer(sqlite3 *base, const Identite &vue, quint64 dossier, const QString &chemin, bool copie,
    Identite &identite, const QString &deplacement)
{
    PorteurMoteur porteur(base);
    return SousVerrou(base, [&] {
        identite = Lire(base);
        // Another workstation's answer since the question was asked (its folder recorded, or an identity of its
        // own given): this one changes nothing more.
        if (!identite.MemeBase(vue) || identite.Dossier != vue.Dossier)
            return SQLITE_MISMATCH;
        // The folder is set first so that the plain case (neither copy nor move) writes only the
        // new folder and path.
        identite.Dossier = dossier;
        identite.Chemin = chemin;
        if (copie) {
            // A copy replaces everything: a new firm at generation 0, no move identifier, and the
            // new folder. Any `deplacement` is ignored in this case.
            identite = {NouvelleFirme(), 0, {}, dossier, chemin};
        } else if (!deplacement.isEmpty()) {
            // For example, generation 3 becomes 4 and takes this identifier, as a move's copy
            // would.
            identite.Generation += 1;
            identite.Deplacement = deplacement;
        }
        return EcrireDansTransaction(porteur, identite);
    });
}

// On failure the answer is unknown, with the engine's message in `raison`. This can come from the
// write through porteur.Raison, or from any thrown error.
Identite Donner(Connexion &base, QString &raison, bool *donnee)
{
    raison.clear();
    if (donnee)
        *donnee = false;
    // Read first without the write lock: the usual start finds the identity there and takes no lock.
    if (const Identite lue = Lire(base); lue.Connue())
        return lue;
    PorteurConnexion porteur(base);
    try {
        Transaction transaction(base);
        // Read again inside the transaction. When another start gave the identity meanwhile, it is
        // returned as is, and `donnee` stays false.
        Identite identite = Lire(base);
        if (!identite.Connue()) {
            // The recorded folder is the one holding the database file, both as a number and as a
            // path.
            const QString dossier = QFileInfo(base.Chemin()).absolutePath();
            identite = {NouvelleFirme(), 0, {}, NoeudDossier(dossier), dossier};
            if (EcrireDansTransaction(porteur, identite) != SQLITE_OK) {
                raison = porteur.Raison;
                return {};
            }
            if (donnee)
                *donnee = true;
        }
        transaction.Valider();
        base.RelireIdentite();
        return identite;
    } catch (const ErreurBaseDeDonnees &e) {
        raison = e.Message();
        return {};
    }
}

namespace {

// A database read through a descriptor its caller opened: the engine's file on that descriptor, read-only, without
// locks or journal (the caller holds the file as it needs). Its name: "descripteur-<number>".
struct FichierDescripteur
{
    // Base comes first so that the engine's sqlite3_file pointer can be cast to this structure.
    // szOsFile is its full size, so the engine leaves room for Descripteur.
    sqlite3_file Base;
    int Descripteur;
};

int Descripteur(sqlite3_file *fichier)
{
    return reinterpret_cast<FichierDescripteur *>(fichier)->Descripteur;
}

// Reads until the request is full, retrying after EINTR. At end of file the rest is zero-filled
// and SQLITE_IOERR_SHORT_READ is returned. For example, asking for 4096 bytes where 1000 remain
// reads 1000 and zeroes 3096.
int LireDescripteur(sqlite3_file *fichier, void *tampon, int taille, sqlite3_int64 position)
{
    char *octets = static_cast<char *>(tampon);
    qint64 lus = 0;
    while (lus < taille) {
        const ssize_t r
            = ::pread(Descripteur(fichier), octets + lus, size_t(taille - lus), off_t(position + lus));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return SQLITE_IOERR_READ;
        if (r == 0)
            break;
        lus += r;
    }
    if (lus < taille) {
        std::memset(octets + lus, 0, size_t(taille - lus));
        return SQLITE_IOERR_SHORT_READ;
    }
    return SQLITE_OK;
}

// The size comes from the descriptor itself, so it matches the file the caller holds.
int TailleDescripteur(sqlite3_file *fichier, sqlite3_int64 *taille)
{
    struct stat info
    {
    };
    if (::fstat(Descripteur(fichier), &info) != 0)
        return SQLITE_IOERR_FSTAT;
    *taille = sqlite3_int64(info.st_size);
    return SQLITE_OK;
}

// The table is version 1. Close does nothing; write and truncate answer SQLITE_READONLY; sync,
// lock and unlock succeed without acting. There is never a reserved lock, file controls are not
// found, the sector size is 512, and the file declares itself immutable.
const sqlite3_io_methods kMethodesDescripteur = {
    1,
    [](sqlite3_file *) { return SQLITE_OK; }, // the descriptor stays its caller's
    LireDescripteur,
    [](sqlite3_file *, const void *, int, sqlite3_int64) { return SQLITE_READONLY; },
    [](sqlite3_file *, sqlite3_int64) { return SQLITE_READONLY; },
    [](sqlite3_file *, int) { return SQLITE_OK; },
    TailleDescripteur,
    [](sqlite3_file *, int) { return SQLITE_OK; },
    [](sqlite3_file *, int) { return SQLITE_OK; },
    [](sqlite3_file *, int *reserve) {
        *reserve = 0;
        return SQLITE_OK;
    },
    [](sqlite3_file *, int, void *) { return SQLITE_NOTFOUND; },
    [](sqlite3_file *) { return 512; },
    [](sqlite3_file *) { return SQLITE_IOCAP_IMMUTABLE; },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

constexpr char kNomVfsDescripteur[] = "quillmare-descripteur";
constexpr char kPrefixeDescripteur[] = "descripteur-";

// Only the main database with a name of the form "descripteur-<n>", where n is a non-negative
// integer, is opened. For example, "descripteur-7" gives descriptor 7. A journal or any other name
// gets SQLITE_CANTOPEN, and pMethods stays null, so the engine does not call close on it.
int OuvrirDescripteur(sqlite3_vfs *, sqlite3_filename nom, sqlite3_file *fichier, int drapeaux, int *sortie)
{
    fichier->pMethods = nullptr;
    const QByteArray texte(nom ? nom : "");
    bool ok = false;
    const int fd = texte.startsWith(kPrefixeDescripteur)
        ? texte.mid(qsizetype(sizeof kPrefixeDescripteur - 1)).toInt(&ok)
        : -1;
    if (!(drapeaux & SQLITE_OPEN_MAIN_DB) || !ok || fd < 0)
        return SQLITE_CANTOPEN;
    reinterpret_cast<FichierDescripteur *>(fichier)->Descripteur = fd;
    fichier->pMethods = &kMethodesDescripteur;
    if (sortie)
        *sortie = SQLITE_OPEN_READONLY;
    return SQLITE_OK;
}

// Registered once, in a static initialiser, and never as the default. Randomness, sleep and time
// go to the default file system kept in pAppData. The answer is nullptr when there is no default
// or registration fails, and LireDescripteur then answers unknown.
sqlite3_vfs *VfsDescripteur()
{
    static sqlite3_vfs *const enregistre = [] {
        sqlite3_vfs *defaut = sqlite3_vfs_find(nullptr);
        static sqlite3_vfs propre {};
        propre.iVersion = 1;
        propre.szOsFile = int(sizeof(FichierDescripteur));
        propre.mxPathname = 64;
        propre.zName = kNomVfsDescripteur;
        propre.pAppData = defaut;
        propre.xOpen = OuvrirDescripteur;
        propre.xDelete = [](sqlite3_vfs *, const char *, int) { return SQLITE_IOERR_DELETE; };
        // No journal, no other file beside it.
        propre.xAccess = [](sqlite3_vfs *, const char *, int, int *existe) {
            *existe = 0;
            return SQLITE_OK;
        };
        // The name is copied as it stands; it is refused when it does not fit the buffer, which
        // mxPathname sets to 64.
        propre.xFullPathname = [](sqlite3_vfs *, const char *nom, int taille, char *sortie) {
            if (int(std::strlen(nom)) >= taille)
                return SQLITE_CANTOPEN;
            std::strcpy(sortie, nom);
            return SQLITE_OK;
        };
        propre.xRandomness = [](sqlite3_vfs *ceVfs, int taille, char *sortie) {
            auto *systeme = static_cast<sqlite3_vfs *>(ceVfs->pAppData);
            return systeme->xRandomness(systeme, taille, sortie);
        };
        propre.xSleep = [](sqlite3_vfs *ceVfs, int micro) {
            auto *systeme = static_cast<sqlite3_vfs *>(ceVfs->pAppData);
            return systeme->xSleep(systeme, micro);
        };
        propre.xCurrentTime = [](sqlite3_vfs *ceVfs, double *maintenant) {
            auto *systeme = static_cast<sqlite3_vfs *>(ceVfs->pAppData);
            return systeme->xCurrentTime(systeme, maintenant);
        };
        propre.xGetLastError = [](sqlite3_vfs *, int, char *) { return 0; };
        return defaut && sqlite3_vfs_register(&propre, 0) == SQLITE_OK ? &propre : nullptr;
    }();
    return enregistre;
}

} // namespace

// The handle goes to `base` before the code is checked, since the engine can hand back a handle
// even when opening fails.
Identite LireDescripteur(int fd)
{
    if (fd < 0 || !VfsDescripteur())
        return {};
    sqlite3 *ouverte = nullptr;
    const QByteArray nom = kPrefixeDescripteur + QByteArray::number(fd);
    const int code = sqlite3_open_v2(nom.constData(), &ouverte, SQLITE_OPEN_READONLY, kNomVfsDescripteur);
    const PoigneesSqlite::Connexion base(ouverte);
    if (code != SQLITE_OK)
        return {};
    return Lire(base.get());
}

int OuvrirSansToucher(const QString &fichier, PoigneesSqlite::Connexion &base)
{
    sqlite3 *ouverte = nullptr;
    // Percent-encoding keeps '/', so the path stays a hierarchical URI. immutable=1 tells the
    // engine the file never changes: it takes no locks and replays no journal.
    const QByteArray uri = "file:" + QUrl::toPercentEncoding(fichier, "/") + "?immutable=1";
    const int code
        = sqlite3_open_v2(uri.constData(), &ouverte, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    base.reset(ouverte);
    return code;
}

// A file that cannot be opened gives unknown and leaves `estBase` untouched.
Identite LireFichier(const QString &fichier, std::optional<bool> *estBase)
{
    PoigneesSqlite::Connexion base;
    if (OuvrirSansToucher(fichier, base) != SQLITE_OK)
        return {};
    if (estBase) {
        // What the engine makes of the file's header, from this very reading.
        sqlite3_stmt *instruction = nullptr;
        const int prepare
            = sqlite3_prepare_v2(base.get(), "SELECT COUNT(*) FROM sqlite_master", -1, &instruction, nullptr);
        const PoigneesSqlite::Instruction tenue(instruction);
        // Counting sqlite_master makes the engine read the header. The extended code is masked to
        // its primary code for the test against SQLITE_NOTADB. Any other failure leaves `estBase`
        // empty.
        const int resultat = prepare == SQLITE_OK ? sqlite3_step(instruction) : prepare;
        if (resultat == SQLITE_ROW)
            *estBase = true;
        else if ((resultat & 0xff) == SQLITE_NOTADB)
            *estBase = false;
    }
    return Lire(base.get());
}

} // namespace IdentiteBase
