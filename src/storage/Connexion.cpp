#include "storage/Connexion.h"

#include "platform/SystemeFichiers.h"
#include "records/Erreurs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <chrono>
#include <sqlite3.h>
#include <thread>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// Figures of the last write each thread ran, tagged with the connection they belong to.
struct DernierResultat
{
    quint64 connexion = 0;
    qint64 lignes = 0;
    qint64 id = 0;
};
thread_local DernierResultat tDernierResultat;
std::atomic<quint64> gNumeroConnexion {0};

// How long a statement waits for a lock held by another connection before failing with "database is locked".
constexpr std::chrono::milliseconds kAttenteVerrou {5000};
// When this thread's current wait for a lock began (the engine calls the handler with 0 tries at each new wait).
thread_local std::chrono::steady_clock::time_point tDebutAttente;
// Connexion::SansAttente objects alive on this thread, and whether a statement of this thread failed rather than
// wait since the outermost one was made.
thread_local int tSansAttente = 0;
thread_local bool tAttenteEvitee = false;
// The stop of the work running on this thread, when that work may be abandoned (Connexion::AttenteInterruptible).
thread_local const std::atomic<bool> *tArret = nullptr;

// A read that gave up wrote nothing either, but saying so would suggest that something had been asked to be saved.
QString MessageOccupee(bool lecture = false)
{
    const QString occupee
        = u"la base de données est occupée par un autre poste (enregistrement ou déplacement en cours)"_s;
    if (lecture)
        return occupee;
    return occupee + u" ; rien n'a été enregistré. Réessayez dans un instant."_s;
}

// Waits for a lock by trying again every millisecond. The engine's own timeout sleeps longer and longer (up to
// 100 ms between two tries), so a read could go on waiting up to 100 ms after the lock it waited for was let go;
// a window reading while the start-up's purge commits a slice would feel each of those.
int AttendreVerrou(void *, int essais)
{
    if (tSansAttente > 0) {
        tAttenteEvitee = true;
        return 0;
    }
    if (tArret && tArret->load(std::memory_order_relaxed))
        return 0;
    const auto maintenant = std::chrono::steady_clock::now();
    if (essais == 0)
        tDebutAttente = maintenant;
    if (maintenant - tDebutAttente >= kAttenteVerrou)
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

// The engine opens its files through the program's replaceable open (SystemeFichiers::Ouvrir), so that the
// openings of a database file can be counted whatever opened it. Set before main, before any connection opens.
int OuvrirPourLeMoteur(const char *chemin, int drapeaux, int mode)
{
    return SystemeFichiers::Ouvrir(chemin, drapeaux, unsigned(mode));
}
[[maybe_unused]] const bool kOuvertureRemplacee = [] {
    sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    return vfs && vfs->iVersion >= 3 && vfs->xSetSystemCall
        && vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&OuvrirPourLeMoteur))
        == SQLITE_OK;
}();

// The follower of the held files; plain pointers, so that it outlives every connection closed at the program's end.
constinit Connexion::Suivi gSuivi {};

// Opens the file read-write (created when missing, if asked), with the busy timeout, and reads the catalogue once.
PoigneesSqlite::Connexion OuvrirFichier(const QString &chemin, bool creer = true)
{
    sqlite3 *ouverte = nullptr;
    const QByteArray nom = QFile::encodeName(chemin);
    const int code = sqlite3_open_v2(nom.constData(), &ouverte,
        SQLITE_OPEN_READWRITE | (creer ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_FULLMUTEX, nullptr);
    // The engine gives a handle even on most failures, to carry the message: it is closed in every case.
    PoigneesSqlite::Connexion db(ouverte);
    if (code != SQLITE_OK)
        throw ErreurBaseDeDonnees(Connexion::Message(db.get()));
    // The engine's locks on the file would drop if this process opened and closed it by other means.
    Connexion::Tenir(db.get(), chemin);
    // The data folder may sit on a share used by several workstations: a lock held by another program is waited
    // for a few seconds instead of failing at once with "database is locked".
    sqlite3_busy_handler(db.get(), AttendreVerrou, nullptr);
    // The engine reads the file lazily: without this probe a file that is not a database would be accepted
    // here and fail only later, at the first statement.
    const int sonde = sqlite3_exec(db.get(), "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (sonde != SQLITE_OK)
        throw ErreurBaseDeDonnees(Connexion::Message(db.get()));
    if (gSuivi.Lue)
        gSuivi.Lue(db.get());
    return db;
}

} // namespace

void Connexion::RelireIdentite()
{
    const std::lock_guard garde(mVerrou);
    if (mDb && gSuivi.Lue)
        gSuivi.Lue(mDb.get());
}

void Connexion::Suivre(const Suivi &suivi)
{
    gSuivi = suivi;
}

void Connexion::Tenir(sqlite3 *poignee, const QString &fichier)
{
    if (gSuivi.Ouverte)
        gSuivi.Ouverte(poignee, fichier);
}

void Connexion::Lacher(sqlite3 *poignee)
{
    if (gSuivi.Fermee)
        gSuivi.Fermee(poignee);
}

bool Connexion::EstOccupee(const QString &message)
{
    return message.contains(MessageOccupee(true));
}

QString Connexion::Message(sqlite3 *db, bool lecture)
{
    if (!db)
        return u"mémoire insuffisante"_s;
    const int code = sqlite3_extended_errcode(db);
    // The engine's own texts ("attempt to write a readonly database", "database is locked") would tell the
    // user nothing about what happened on the shared folder.
    if (code == SQLITE_READONLY_DBMOVED) {
        // A move leaves beside the file it took away the marker that says where the data went.
        const char *fichier = sqlite3_db_filename(db, "main");
        const QString deplacee = fichier && *fichier && gSuivi.Deplacee
            ? gSuivi.Deplacee(QFileInfo(QFile::decodeName(fichier)).absolutePath())
            : QString();
        if (!deplacee.isEmpty())
            return u"la base de données a été déplacée "_s + deplacee
                + u" ; rien n'a été enregistré. Fermez puis rouvrez Quillmare : il proposera de travailler sur "_s
                + u"ce nouvel emplacement"_s;
        return u"la base de données a été déplacée ou supprimée depuis son ouverture ; rien n'a été "
               u"enregistré. Fermez puis rouvrez Quillmare pour travailler sur son nouvel emplacement"_s;
    }
    if ((code & 0xFF) == SQLITE_BUSY)
        return MessageOccupee(lecture);
    return QString::fromUtf8(sqlite3_errmsg(db));
}

void PoigneesSqlite::FermerConnexion::operator()(sqlite3 *db) const noexcept
{
    // close_v2 tolerates statements still alive: the engine keeps the connection until the last is finalised.
    // Before the close: the handle's address may be another connection's once it is freed.
    ::Connexion::Lacher(db);
    sqlite3_close_v2(db);
}

void PoigneesSqlite::FinaliserInstruction::operator()(sqlite3_stmt *instruction) const noexcept
{
    sqlite3_finalize(instruction);
}

std::shared_ptr<Connexion> Connexion::Ouvrir(const QString &chemin, bool creer)
{
    return std::make_shared<Connexion>(Cle(), OuvrirFichier(chemin, creer), chemin);
}

std::shared_ptr<Connexion> Connexion::OuvrirBase(
    const QString &repertoireDonnees, QString *erreurPragma, bool creer)
{
    auto base = Ouvrir(CheminBase(repertoireDonnees), creer);
    if (erreurPragma)
        erreurPragma->clear();
    try {
        base->ActiverClesEtrangeres();
    } catch (const ErreurBaseDeDonnees &e) {
        if (erreurPragma)
            *erreurPragma = u"PRAGMA foreign_keys refusé : "_s + e.Message();
    }
    return base;
}

QString Connexion::NomFichierBase()
{
    return u"quillmare.sqlite"_s;
}

QString Connexion::CheminBase(const QString &repertoireDonnees)
{
    return QDir(repertoireDonnees).filePath(NomFichierBase());
}

Connexion::Connexion(Cle, PoigneesSqlite::Connexion db, const QString &chemin)
    : mNumero(++gNumeroConnexion)
    , mDb(std::move(db))
    , mChemin(chemin)
{
}

Connexion::~Connexion()
{
    Fermer();
}

bool Connexion::EstOuverte() const
{
    std::lock_guard verrou(mVerrou);
    return mDb != nullptr;
}

void Connexion::Fermer()
{
    std::lock_guard verrou(mVerrou);
    // Statements still alive on this thread are finalised by their owners later and fail on their next use
    // because mDb is null.
    mDb.reset();
}

void Connexion::Rouvrir(const QString &chemin)
{
    std::lock_guard verrou(mVerrou);
    PoigneesSqlite::Connexion db = OuvrirFichier(chemin);
    if (mClesEtrangeres
        && sqlite3_exec(db.get(), "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw ErreurBaseDeDonnees(Message(db.get()));
    mDb = std::move(db);
    mChemin = chemin;
}

void Connexion::ActiverClesEtrangeres()
{
    Executer("PRAGMA foreign_keys = ON");
    mClesEtrangeres = true;
}

Requete Connexion::Preparer(const TexteSql &sql)
{
    std::unique_lock verrou(mVerrou, std::defer_lock);
    if (tSansAttente == 0) {
        verrou.lock();
    } else if (!verrou.try_lock()) {
        tAttenteEvitee = true;
        throw ErreurBaseDeDonnees(MessageOccupee());
    }
    sqlite3 *db = PoigneeOuverte();
    const std::string_view texte = sql.Vue();
    sqlite3_stmt *preparee = nullptr;
    const char *reste = nullptr;
    const int code = sqlite3_prepare_v2(db, texte.data(), static_cast<int>(texte.size()), &preparee, &reste);
    PoigneesSqlite::Instruction instruction(preparee);
    if (code != SQLITE_OK)
        throw ErreurBaseDeDonnees(MessageMoteur());
    if (!instruction)
        throw ErreurBaseDeDonnees(u"instruction SQL vide"_s);
    // A second statement in the text would be silently ignored by the engine: refuse it. What follows the
    // first statement may only be blanks, semicolons and comments, which compile to nothing.
    const char *fin = texte.data() + texte.size();
    while (reste && reste < fin) {
        sqlite3_stmt *preparee2 = nullptr;
        const int code2 = sqlite3_prepare_v2(db, reste, static_cast<int>(fin - reste), &preparee2, &reste);
        const PoigneesSqlite::Instruction suivante(preparee2);
        if (code2 != SQLITE_OK || suivante) {
            throw ErreurBaseDeDonnees(u"une seule instruction SQL est permise par requête"_s);
        }
    }
    return Requete(shared_from_this(), std::move(verrou), std::move(instruction));
}

qint64 Connexion::DernierIdInsere() const
{
    std::lock_guard verrou(mVerrou);
    sqlite3 *db = PoigneeOuverte();
    return tDernierResultat.connexion == mNumero ? tDernierResultat.id : sqlite3_last_insert_rowid(db);
}

qint64 Connexion::LignesModifiees() const
{
    std::lock_guard verrou(mVerrou);
    sqlite3 *db = PoigneeOuverte();
    return tDernierResultat.connexion == mNumero ? tDernierResultat.lignes : sqlite3_changes64(db);
}

sqlite3 *Connexion::PoigneeOuverte() const
{
    if (!mDb)
        throw ErreurBaseDeDonnees(u"la base de données est fermée"_s);
    return mDb.get();
}

QString Connexion::MessageMoteur(bool lecture) const
{
    return Message(mDb.get(), lecture);
}

Connexion::SansAttente::SansAttente()
    : mAvant(std::exchange(tAttenteEvitee, false))
{
    ++tSansAttente;
}

Connexion::SansAttente::~SansAttente()
{
    --tSansAttente;
    tAttenteEvitee = tAttenteEvitee || mAvant;
}

Connexion::AttenteInterruptible::AttenteInterruptible(const std::atomic<bool> &arret)
    : mAvant(std::exchange(tArret, &arret))
{
}

Connexion::AttenteInterruptible::~AttenteInterruptible()
{
    tArret = mAvant;
}

bool Connexion::SansAttente::Rencontree() const
{
    return tAttenteEvitee;
}

void Connexion::NoterResultat(qint64 lignes, qint64 id) const
{
    tDernierResultat = {mNumero, lignes, id};
}
