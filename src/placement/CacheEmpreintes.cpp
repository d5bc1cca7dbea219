#include "placement/CacheEmpreintes.h"

#include "placement/MarqueDeplacement.h"
#include "platform/SystemeFichiers.h"
#include "records/DebutFichier.h"
#include "storage/Connexion.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 kBloc = qint64(1) << 20;

struct Cle
{
    quint64 Peripherique = 0;
    quint64 Noeud = 0;
    qint64 Taille = -1;
    qint64 Seconde = 0;
    qint64 Nano = 0;
    // The change time: a write that keeps the modification time (set back, or within its tick) still changes it.
    qint64 ChangeSeconde = 0;
    qint64 ChangeNano = 0;
    bool operator==(const Cle &autre) const = default;
};

size_t qHash(const Cle &cle, size_t graine = 0)
{
    return qHashMulti(graine, cle.Peripherique, cle.Noeud, cle.Taille, cle.Seconde, cle.Nano,
        cle.ChangeSeconde, cle.ChangeNano);
}

// The size of SQLite's database header, and the text it begins with (with its NUL).
constexpr qint64 kEnTete = 100;
constexpr char kDebutBase[] = "SQLite format 3";
constexpr qsizetype kDebut = sizeof kDebutBase;

// A reading this close to the file's modification time may have missed a write of the same tick (up to two seconds
// on some shares): what it found is not kept.
constexpr qint64 kRecentNs = 2'000'000'000;

struct Etat
{
    std::mutex Garde;
    QHash<Cle, QByteArray> Empreintes;
    QHash<Cle, bool> EnTetes;
    QHash<Cle, IdentiteBase::Identite> Identites;
    QHash<Cle, std::optional<QByteArray>> Notes;
    // Files held locked by this process (device, inode), by holder.
    QHash<const void *, QPair<quint64, quint64>> Tenus;
    QHash<const void *, IdentiteBase::Identite> IdentitesTenues;
    CacheEmpreintes::Suivi Suivi;
    int Lectures = 0;
    int LecturesContenu = 0; // of them, the readings of a whole content for its digest
    QHash<QPair<quint64, quint64>, int> LecturesParFichier;
    // The distance of each data folder's clock from this workstation's, in nanoseconds.
    QHash<QString, qint64> Decalages;
};

Etat &Partage()
{
    // Never destroyed: connections closed during the program's exit (the environment's) still declare it.
    static Etat *const etat = new Etat;
    return *etat;
}

// The key of a regular file as it stands now (never following a link at its name); nothing when it cannot be seen.
std::optional<Cle> CleDe(const QString &fichier)
{
    struct stat info
    {
    };
    if (fichier.isEmpty() || ::lstat(QFile::encodeName(fichier).constData(), &info) != 0
        || !S_ISREG(info.st_mode))
        return std::nullopt;
    return Cle {quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size), qint64(info.st_mtim.tv_sec),
        qint64(info.st_mtim.tv_nsec), qint64(info.st_ctim.tv_sec), qint64(info.st_ctim.tv_nsec)};
}

// The time on the clock of the folder that holds `fichier`, in nanoseconds: the data folder may be a share whose
// server's clock runs ahead of or behind this workstation's, and the server stamps the files. Its distance from this
// workstation's clock is measured once per folder and run, by the modification time of a byte written there (the
// write probe's file, made and removed); this workstation's clock where the folder takes no file.
qint64 HeureDossier(const QString &fichier)
{
    const auto local = [] {
        timespec maintenant {};
        ::clock_gettime(CLOCK_REALTIME, &maintenant);
        return qint64(maintenant.tv_sec) * 1'000'000'000 + qint64(maintenant.tv_nsec);
    };
    const QString dossier = QFileInfo(fichier).absolutePath();
    Etat &etat = Partage();
    {
        const std::lock_guard garde(etat.Garde);
        if (const auto trouve = etat.Decalages.constFind(dossier); trouve != etat.Decalages.cend())
            return local() + *trouve;
    }
    qint64 decalage = 0;
    QByteArray sonde;
    const int fd = SystemeFichiers::CreerSonde(dossier, sonde);
    if (fd >= 0) {
        struct stat info
        {
        };
        const qint64 avant = local();
        if (::write(fd, "q", 1) == 1 && ::fsync(fd) == 0 && ::fstat(fd, &info) == 0)
            decalage = qint64(info.st_mtim.tv_sec) * 1'000'000'000 + qint64(info.st_mtim.tv_nsec) - avant;
        ::close(fd);
        ::unlink(sonde.constData());
    }
    const std::lock_guard garde(etat.Garde);
    etat.Decalages.insert(dossier, decalage);
    return local() + decalage;
}

// True when what was read of the file with this key may be kept: its modification time is more than two seconds
// from now on its folder's clock. A time ahead of that clock counts as far as one behind it: the file's next write
// stamps it with the folder's present time, which changes its key.
bool Ancien(const Cle &cle, const QString &fichier)
{
    const qint64 ecart = HeureDossier(fichier) - (cle.Seconde * 1'000'000'000 + cle.Nano);
    return ecart >= kRecentNs || ecart <= -kRecentNs;
}

bool DebutBase(const QByteArray &debut, qint64 taille)
{
    return taille >= kEnTete && debut.size() >= kDebut
        && std::memcmp(debut.constData(), kDebutBase, kDebut) == 0;
}

// True when this process holds the file locked (Tenir).
bool Tenu(const Etat &etat, const Cle &cle)
{
    for (const QPair<quint64, quint64> &tenu : std::as_const(etat.Tenus)) {
        if (tenu == QPair<quint64, quint64>(cle.Peripherique, cle.Noeud))
            return true;
    }
    return false;
}

// Opens the file whose key was taken, for reading; -1 when it cannot be, or when its name opens another file now.
int OuvrirCle(const QString &fichier, const Cle &cle)
{
    const int fd
        = SystemeFichiers::Ouvrir(QFile::encodeName(fichier).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat ouvert
    {
    };
    if (::fstat(fd, &ouvert) != 0 || quint64(ouvert.st_ino) != cle.Noeud
        || quint64(ouvert.st_dev) != cle.Peripherique) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// `donnees`: a data file's reading (a database's header, identity or content), counted in Lectures; a note's counts
// only among the readings of its own file.
void CompterLecture(Etat &etat, const Cle &cle, bool donnees = true)
{
    const std::lock_guard garde(etat.Garde);
    if (donnees)
        ++etat.Lectures;
    ++etat.LecturesParFichier[{cle.Peripherique, cle.Noeud}];
}

// The program's connections tell this cache which files they hold and what those say of themselves, and ask the
// markers where a database moved away went: set before main, wherever this cache is part of the program.
[[maybe_unused]] const bool kConnexionsSuivies = [] {
    Connexion::Suivi suivi;
    suivi.Ouverte
        = [](sqlite3 *poignee, const QString &fichier) { CacheEmpreintes::Tenir(poignee, fichier); };
    suivi.Lue
        = [](sqlite3 *poignee) { CacheEmpreintes::NoterIdentite(poignee, IdentiteBase::Lire(poignee)); };
    suivi.Fermee = [](sqlite3 *poignee) { CacheEmpreintes::Lacher(poignee); };
    suivi.Deplacee = [](const QString &dossier) {
        const std::optional<MarqueDeplacement> marque = MarqueDeplacement::Lire(dossier);
        return marque ? marque->Description() : QString();
    };
    Connexion::Suivre(suivi);
    return true;
}();

} // namespace

QByteArray CacheEmpreintes::Connue(const QString &fichier)
{
    const std::optional<Cle> cle = CleDe(fichier);
    if (!cle)
        return {};
    Etat &etat = Partage();
    const std::lock_guard garde(etat.Garde);
    return etat.Empreintes.value(*cle);
}

void CacheEmpreintes::Noter(const QString &fichier, const QByteArray &empreinte)
{
    const std::optional<Cle> cle = CleDe(fichier);
    if (!cle || empreinte.isEmpty())
        return;
    Etat &etat = Partage();
    const std::lock_guard garde(etat.Garde);
    etat.Empreintes.insert(*cle, empreinte);
    // A holder's file is the database it holds.
    etat.EnTetes.insert(*cle, cle->Taille >= kEnTete);
}

QByteArray CacheEmpreintes::Lire(const QString &fichier, std::optional<bool> *estBase)
{
    const std::optional<Cle> cle = CleDe(fichier);
    if (!cle)
        return {};
    Etat &etat = Partage();
    Suivi suivi;
    {
        const std::lock_guard garde(etat.Garde);
        if (const auto trouvee = etat.Empreintes.constFind(*cle); trouvee != etat.Empreintes.cend()) {
            if (estBase && etat.EnTetes.contains(*cle))
                *estBase = etat.EnTetes.value(*cle);
            return *trouvee;
        }
        if (Tenu(etat, *cle))
            return {};
        suivi = etat.Suivi;
    }
    const int fd = OuvrirCle(fichier, *cle);
    if (fd < 0)
        return {};
    CompterLecture(etat, *cle);
    {
        const std::lock_guard garde(etat.Garde);
        ++etat.LecturesContenu;
    }
    QCryptographicHash empreinte(QCryptographicHash::Sha256);
    std::vector<char> tampon(static_cast<size_t>(kBloc));
    QByteArray debut;
    qint64 faits = 0;
    if (suivi)
        suivi(fichier, 0, cle->Taille);
    bool lu = true;
    for (;;) {
        const ssize_t r = ::read(fd, tampon.data(), tampon.size());
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            lu = false;
            break;
        }
        if (r == 0)
            break;
        if (debut.size() < kDebut)
            debut.append(tampon.data(), std::min<qsizetype>(kDebut - debut.size(), r));
        empreinte.addData(QByteArrayView(tampon.data(), r));
        faits += r;
        if (suivi)
            suivi(fichier, faits, cle->Taille);
    }
    ::close(fd);
    // A file that changed while it was read has no digest of its own.
    if (!lu || CleDe(fichier) != cle)
        return {};
    const QByteArray resultat = empreinte.result().toHex();
    if (estBase)
        *estBase = DebutBase(debut, cle->Taille);
    if (Ancien(*cle, fichier)) {
        const std::lock_guard garde(etat.Garde);
        etat.Empreintes.insert(*cle, resultat);
        etat.EnTetes.insert(*cle, DebutBase(debut, cle->Taille));
    }
    return resultat;
}

std::optional<bool> CacheEmpreintes::EstBase(const QString &fichier, bool lire)
{
    const std::optional<Cle> cle = CleDe(fichier);
    if (!cle)
        return std::nullopt;
    // Shorter than the header: no need to open it.
    if (cle->Taille < kEnTete)
        return false;
    Etat &etat = Partage();
    {
        const std::lock_guard garde(etat.Garde);
        if (const auto trouve = etat.EnTetes.constFind(*cle); trouve != etat.EnTetes.cend())
            return *trouve;
        if (!lire || Tenu(etat, *cle))
            return std::nullopt;
    }
    const int fd = OuvrirCle(fichier, *cle);
    if (fd < 0)
        return std::nullopt;
    CompterLecture(etat, *cle);
    const std::optional<QByteArray> debut = DebutFichier::Lire(fd, kDebut);
    ::close(fd);
    if (!debut || CleDe(fichier) != cle)
        return std::nullopt;
    const bool base = DebutBase(*debut, cle->Taille);
    if (Ancien(*cle, fichier)) {
        const std::lock_guard garde(etat.Garde);
        etat.EnTetes.insert(*cle, base);
    }
    return base;
}

IdentiteBase::Identite CacheEmpreintes::LireIdentite(const QString &fichier)
{
    const std::optional<Cle> cle = CleDe(fichier);
    if (!cle)
        return {};
    Etat &etat = Partage();
    {
        const std::lock_guard garde(etat.Garde);
        if (const auto trouve = etat.Identites.constFind(*cle); trouve != etat.Identites.cend())
            return *trouve;
        if (Tenu(etat, *cle))
            return {};
    }
    CompterLecture(etat, *cle);
    std::optional<bool> base;
    const IdentiteBase::Identite lue = IdentiteBase::LireFichier(fichier, &base);
    if (CleDe(fichier) == cle && Ancien(*cle, fichier)) {
        const std::lock_guard garde(etat.Garde);
        etat.Identites.insert(*cle, lue);
        // Whether it begins as a database, from the same reading (EstBase).
        if (base && cle->Taille >= kEnTete)
            etat.EnTetes.insert(*cle, *base);
    }
    return lue;
}

std::optional<QByteArray> CacheEmpreintes::LireNote(const QString &fichier, qint64 taille)
{
    const std::optional<Cle> cle = CleDe(fichier);
    if (!cle)
        return std::nullopt;
    Etat &etat = Partage();
    {
        const std::lock_guard garde(etat.Garde);
        if (const auto trouvee = etat.Notes.constFind(*cle); trouvee != etat.Notes.cend())
            return *trouvee;
    }
    std::optional<QByteArray> lue;
    if (cle->Taille <= taille) {
        const int fd = OuvrirCle(fichier, *cle);
        if (fd < 0)
            return std::nullopt;
        CompterLecture(etat, *cle, false);
        QByteArray octets(qsizetype(cle->Taille), '\0');
        qsizetype faits = 0;
        while (faits < octets.size()) {
            const ssize_t r = ::pread(fd, octets.data() + faits, size_t(octets.size() - faits), off_t(faits));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break;
            faits += r;
        }
        ::close(fd);
        if (faits != octets.size() || CleDe(fichier) != cle)
            return std::nullopt;
        lue = octets;
    }
    // Kept whatever its age: a note is never written in place. Each writer (this program, and the previous version
    // before it) writes it whole under another name and then gives it its own, so a new note is a new file whose
    // identity differs, even within the tick of the folder's clock; a start right after a move reads it once.
    const std::lock_guard garde(etat.Garde);
    etat.Notes.insert(*cle, lue);
    return lue;
}

bool CacheEmpreintes::EstTenu(const QString &fichier)
{
    const std::optional<Cle> cle = CleDe(fichier);
    if (!cle)
        return false;
    Etat &etat = Partage();
    const std::lock_guard garde(etat.Garde);
    return Tenu(etat, *cle);
}

void CacheEmpreintes::Tenir(const void *porteur, const QString &fichier)
{
    const std::optional<Cle> cle = CleDe(fichier);
    if (!cle || !porteur)
        return;
    Etat &etat = Partage();
    const std::lock_guard garde(etat.Garde);
    etat.Tenus.insert(porteur, {cle->Peripherique, cle->Noeud});
}

void CacheEmpreintes::Lacher(const void *porteur)
{
    Etat &etat = Partage();
    const std::lock_guard garde(etat.Garde);
    etat.Tenus.remove(porteur);
    etat.IdentitesTenues.remove(porteur);
}

void CacheEmpreintes::NoterIdentite(const void *porteur, const IdentiteBase::Identite &identite)
{
    Etat &etat = Partage();
    const std::lock_guard garde(etat.Garde);
    if (etat.Tenus.contains(porteur))
        etat.IdentitesTenues.insert(porteur, identite);
}

IdentiteBase::Identite CacheEmpreintes::IdentiteTenue(const QString &fichier)
{
    const std::optional<Cle> cle = CleDe(fichier);
    if (!cle)
        return {};
    Etat &etat = Partage();
    const std::lock_guard garde(etat.Garde);
    for (auto it = etat.Tenus.cbegin(); it != etat.Tenus.cend(); ++it) {
        // A holder that read none (opened before the identity was given) tells nothing: another may know it.
        if (it.value() == qMakePair(cle->Peripherique, cle->Noeud)
            && etat.IdentitesTenues.value(it.key()).Connue())
            return etat.IdentitesTenues.value(it.key());
    }
    return {};
}

void CacheEmpreintes::RemplacerSuivi(Suivi suivi)
{
    Etat &etat = Partage();
    const std::lock_guard garde(etat.Garde);
    etat.Suivi = std::move(suivi);
}

int CacheEmpreintes::Lectures()
{
    Etat &etat = Partage();
    const std::lock_guard garde(etat.Garde);
    return etat.Lectures;
}

int CacheEmpreintes::LecturesContenu()
{
    Etat &etat = Partage();
    const std::lock_guard garde(etat.Garde);
    return etat.LecturesContenu;
}

int CacheEmpreintes::LecturesMax()
{
    Etat &etat = Partage();
    const std::lock_guard garde(etat.Garde);
    int plus = 0;
    for (const int n : std::as_const(etat.LecturesParFichier))
        plus = std::max(plus, n);
    return plus;
}

void CacheEmpreintes::Oublier()
{
    Etat &etat = Partage();
    const std::lock_guard garde(etat.Garde);
    etat.Empreintes.clear();
    etat.EnTetes.clear();
    etat.Identites.clear();
    etat.Notes.clear();
    etat.Lectures = 0;
    etat.LecturesContenu = 0;
    etat.LecturesParFichier.clear();
    etat.Decalages.clear();
}
