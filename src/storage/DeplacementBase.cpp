#include "storage/DeplacementBase.h"

#include "platform/Horloge.h"
#include "platform/OutilsDonnees.h"
#include "records/Erreurs.h"
#include "records/NormalisationTexte.h"
#include "storage/ActesDonnees.h"
#include "storage/CacheEmpreintes.h"
#include "storage/Connexion.h"
#include "storage/DecisionDonnees.h"
#include "storage/DossierDonnees.h"
#include "storage/Environnement.h"
#include "storage/IdentiteBase.h"
#include "storage/Logger.h"
#include "storage/MarqueDeplacement.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSysInfo>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 kBloc = qint64(1) << 20;
// How far the writing runs ahead of the data known to be on the disk.
constexpr qint64 kEnVol = 8 * kBloc;
constexpr auto kEmpreinte = QCryptographicHash::Sha256;

std::function<int(DeplacementBase::Etape)> &Sonde()
{
    static std::function<int(DeplacementBase::Etape)> sonde;
    return sonde;
}

QByteArray Encode(const QString &chemin)
{
    return QFile::encodeName(chemin);
}

// The identity of the file a name opens now (its inode); unknown when none.
DecisionDonnees::IdentiteFichier IdentiteNom(const QString &chemin)
{
    return DossierDonnees::Identite(chemin);
}

// True when the connection's database is in WAL mode.
bool ModeWal(sqlite3 *db)
{
    sqlite3_stmt *instruction = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &instruction, nullptr) != SQLITE_OK)
        return false;
    PoigneesSqlite::Instruction tenue(instruction);
    return sqlite3_step(instruction) == SQLITE_ROW
        && qstricmp(reinterpret_cast<const char *>(sqlite3_column_text(instruction, 0)), "wal") == 0;
}

} // namespace

DeplacementBase::DeplacementBase(const QString &source, const QString &dossierCible)
    : mSource(source)
    , mDossierCible(dossierCible)
    , mCible(QDir(dossierCible).filePath(QFileInfo(source).fileName()))
    , mIdentifiant(QString::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, u'0')
          + QString::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, u'0'))
{
}

DeplacementBase::~DeplacementBase()
{
    RetirerCopie();
    Liberer();
}

void DeplacementBase::LibererTemporaire()
{
    if (mVerrouTemporaire >= 0) {
        ::close(mVerrouTemporaire);
        mVerrouTemporaire = -1;
    }
}

QString DeplacementBase::RetirerCopie()
{
    LibererTemporaire();
    QString reste;
    const QString ici = u" dans « "_s + OutilsDonnees::CheminAffiche(mDossierCible) + u" »"_s;
    if (!mTemporaire.isEmpty()) {
        if (::unlink(mTemporaire.constData()) != 0 && errno != ENOENT)
            reste = u"la copie n'a pas pu être retirée"_s + ici + u" : "_s
                + OutilsDonnees::MessageSysteme(errno);
        mTemporaire.clear();
    }
    if (mOrigineEcrite) {
        if (!MarqueDeplacement::RetirerOrigine(mDossierCible))
            reste += (reste.isEmpty() ? QString() : u" ; "_s)
                + u"la provenance de la copie n'a pas pu être retirée"_s + ici;
        mOrigineEcrite = false;
    }
    return reste;
}

QString DeplacementBase::NomCopieVerifiee()
{
    return ActesDonnees::NomCopieVerifiee();
}

QString DeplacementBase::NomSourceEcartee()
{
    return ActesDonnees::NomSourceEcartee();
}

void DeplacementBase::RemplacerSonde(std::function<int(Etape)> sonde)
{
    Sonde() = std::move(sonde);
}

void DeplacementBase::Annuler()
{
    mAnnule = true;
}

void DeplacementBase::Liberer()
{
    ActesDonnees::Relacher(mVerrouCopie);
    ActesDonnees::Relacher(mVerrou);
    mVerrouDossier.Liberer();
}

bool DeplacementBase::Echouer(Resultat resultat, const QString &phrase, int erreur)
{
    if ((erreur == ENOSPC || erreur == EDQUOT) && resultat != Resultat::AncienDossierRefuse)
        mRaison = u"le répertoire de destination est plein"_s;
    else
        mRaison = phrase;
    if (erreur != 0)
        mRaison += u" : "_s + OutilsDonnees::MessageSysteme(erreur);
    // Every removal checked: what stays is said.
    if (const QString reste = RetirerCopie(); !reste.isEmpty())
        mRaison += (mRaison.isEmpty() ? QString() : u" ; "_s) + reste;
    Liberer();
    mEtat = resultat;
    return false;
}

bool DeplacementBase::Sonder(Etape etape, Resultat siEchec, const QString &phrase)
{
    const int erreur = Sonde() ? Sonde()(etape) : 0;
    return erreur == 0 || Echouer(siEchec, phrase, erreur);
}

bool DeplacementBase::QuitterWal(QString &raison)
{
    sqlite3 *ouverte = nullptr;
    const int code = sqlite3_open_v2(
        Encode(mSource).constData(), &ouverte, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    PoigneesSqlite::Connexion db(ouverte);
    if (code != SQLITE_OK || !ModeWal(db.get()))
        return true; // the lock that follows says what is wrong with the file
    sqlite3_busy_timeout(db.get(), 5000);
    // The checkpoint writes every change of the "-wal" into the file; leaving WAL mode needs every other connection
    // closed, and removes the "-wal".
    sqlite3_exec(db.get(), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_exec(db.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    if (!ModeWal(db.get()))
        return true;
    raison
        = u"la base est en mode WAL et un autre programme l'utilise : ses dernières écritures ne peuvent pas "
          u"être intégrées au fichier avant la copie. Fermez Quillmare sur les autres postes, puis "
          u"réessayez"_s;
    return false;
}

QString DeplacementBase::VerrouPerdu() const
{
    if (mVerrouDossier.Intact())
        return {};
    return u"le verrou de déplacement « "_s
        + OutilsDonnees::CheminAffiche(
            QDir(QFileInfo(mSource).absolutePath()).filePath(VerrouDeplacement::NomFichier()))
        + u" » a été retiré ou remplacé pendant le déplacement : un autre déplacement de cette base a pu "_s
          u"commencer"_s;
}

QString DeplacementBase::CopieChangee() const
{
    const QString ici = u" dans « "_s + OutilsDonnees::CheminAffiche(mDossierCible) + u" »"_s;
    if (!(DossierDonnees::Identite(mCible) == DecisionDonnees::IdentiteFichier::DepuisTexte(mIdentiteCopie)))
        return u"un autre fichier a pris le nom "_s + Connexion::NomFichierBase() + ici
            + u" pendant le déplacement : il n'est pas la copie de ce déplacement, il y reste"_s;
    // Read through the copy's own lock, past the engine's cache (which trusts the lock and would hide another
    // program's write): the copy's bytes as the move left them once it had raised its generation.
    sqlite3_file *fichier = nullptr;
    sqlite3_int64 taille = 0;
    if (sqlite3_file_control(mVerrouCopie.get(), "main", SQLITE_FCNTL_FILE_POINTER, &fichier) != SQLITE_OK
        || !fichier || !fichier->pMethods || fichier->pMethods->xFileSize(fichier, &taille) != SQLITE_OK)
        return u"la copie n'a pas pu être relue"_s + ici;
    QCryptographicHash empreinte(kEmpreinte);
    std::vector<char> tampon(kBloc);
    for (qint64 position = 0; taille == mTailleCopie && position < taille;) {
        const int n = int(std::min(kBloc, taille - position));
        if (fichier->pMethods->xRead(fichier, tampon.data(), n, position) != SQLITE_OK)
            return u"la copie n'a pas pu être relue"_s + ici;
        empreinte.addData(QByteArrayView(tampon.data(), n));
        position += n;
    }
    if (taille != mTailleCopie || empreinte.result() != mEmpreinteCopie)
        return u"la copie"_s + ici
            + u" a été modifiée par un autre programme pendant le déplacement : elle n'est plus celle de la "_s
              u"base d'origine, elle y reste"_s;
    return {};
}

IdentiteBase::Identite DeplacementBase::IdentiteCopie() const
{
    return {mIdentiteBase.Firme, mIdentiteBase.Generation + 1, mIdentifiant};
}

bool DeplacementBase::MarquerSource(QString &raison)
{
    sqlite3 *ouverte = nullptr;
    const int code = sqlite3_open_v2(
        Encode(mSource).constData(), &ouverte, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    PoigneesSqlite::Connexion db(ouverte);
    CacheEmpreintes::Tenir(db.get(), mSource);
    if (code == SQLITE_OK) {
        sqlite3_busy_timeout(db.get(), 5000);
        IdentiteBase::Identite identite;
        if (IdentiteBase::Marquer(db.get(), mIdentifiant, identite) == SQLITE_OK) {
            CacheEmpreintes::Lacher(db.get());
            return true;
        }
    }
    raison
        = u"la base n'a pas pu recevoir l'identifiant de ce déplacement : "_s + Connexion::Message(db.get());
    CacheEmpreintes::Lacher(db.get());
    return false;
}

bool DeplacementBase::EleverCopie(QString &raison)
{
    const QString copie = QFile::decodeName(mTemporaire);
    sqlite3 *ouverte = nullptr;
    const int code = sqlite3_open_v2(
        mTemporaire.constData(), &ouverte, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    PoigneesSqlite::Connexion db(ouverte);
    CacheEmpreintes::Tenir(db.get(), copie);
    // No journal file beside it: until its receipt is written the copy is the move's alone, and a copy left half
    // written by a killed move is removed as a whole.
    if (code == SQLITE_OK)
        sqlite3_exec(db.get(), "PRAGMA journal_mode=MEMORY", nullptr, nullptr, nullptr);
    const bool ecrite = code == SQLITE_OK && IdentiteBase::Ecrire(db.get(), IdentiteCopie()) == SQLITE_OK
        && IdentiteBase::Lire(db.get()).MemeBase(IdentiteCopie());
    if (!ecrite)
        raison = u"la génération de la copie n'a pas pu être écrite : "_s + Connexion::Message(db.get());
    CacheEmpreintes::Lacher(db.get());
    db.reset();
    if (!ecrite)
        return false;
    // The copy's bytes as they now stand, which no one but this move writes until it ends (CopieChangee).
    QFile relue(copie);
    if (!relue.open(QIODevice::ReadOnly)) {
        raison = u"relecture de la copie impossible"_s;
        return false;
    }
    QCryptographicHash empreinte(kEmpreinte);
    if (!empreinte.addData(&relue)) {
        raison = u"relecture de la copie impossible"_s;
        return false;
    }
    mTailleCopie = relue.size();
    mEmpreinteCopie = empreinte.result();
    return true;
}

QString DeplacementBase::SourceChangee() const
{
    const QString dossierSource = QFileInfo(mSource).absolutePath();
    const DecisionDonnees::IdentiteFichier maintenant = IdentiteNom(mSource);
    const DecisionDonnees::IdentiteFichier marque
        = IdentiteNom(QDir(dossierSource).filePath(MarqueDeplacement::NomFichier()));
    const std::optional<MarqueDeplacement> lue = MarqueDeplacement::Lire(dossierSource);
    // Another move's marker: one that was not there when this move began, nor is this move's own.
    if (marque.Connue() && !(marque == mMarqueAvant) && !(lue && lue->Identifiant == mIdentifiant))
        return u"un autre déplacement a emporté la base"_s + (lue ? u" "_s + lue->Description() : QString());
    if (!maintenant.Connue() || !(maintenant == mIdentiteSource))
        return u"la base n'est plus le fichier que ce déplacement devait déplacer"_s;
    return {};
}

bool DeplacementBase::Copier()
{
    // Runs on a worker thread: nothing may escape it.
    try {
        return CopierSousVerrou();
    } catch (const std::bad_alloc &) {
        return Echouer(Resultat::EchecCopie, u"mémoire insuffisante"_s);
    } catch (...) {
        return Echouer(Resultat::EchecCopie, u"erreur inattendue pendant la copie"_s);
    }
}

bool DeplacementBase::EssayerDossierSource()
{
    const QString dossierSource = QFileInfo(mSource).absolutePath();
    const QString phrase = u"l'ancien répertoire n'autorise pas l'écriture"_s;
    // In a folder with the sticky bit only the owner of a file, or of the folder, may rename it.
    struct stat infoDossier
    {
    };
    struct stat infoSource
    {
    };
    const uid_t moi = ::geteuid();
    if (moi != 0 && ::stat(Encode(dossierSource).constData(), &infoDossier) == 0
        && (infoDossier.st_mode & S_ISVTX) != 0 && infoDossier.st_uid != moi
        && ::stat(Encode(mSource).constData(), &infoSource) == 0 && infoSource.st_uid != moi)
        return Echouer(Resultat::AncienDossierRefuse, phrase, EPERM);

    // A probe file created, written, renamed and removed, as the marker and the source set aside will be. Named as
    // a copy, so that a probe left by a move killed here goes with the other leftovers at the next start.
    const QByteArray essai = Encode(QDir(dossierSource).filePath(ActesDonnees::NomEssai(mIdentifiant)));
    const int fd = ::open(essai.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return Echouer(Resultat::AncienDossierRefuse, phrase, errno);
    // Locked while it exists: another workstation's start-up leaves a probe at work alone (RetirerTemporaires).
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    int erreur = ::write(fd, "x", 1) == 1 ? 0 : errno;
    const QByteArray renomme = essai + "-renomme";
    QByteArray reste = essai;
    if (erreur == 0 && ::rename(essai.constData(), renomme.constData()) == 0)
        reste = renomme;
    else if (erreur == 0)
        erreur = errno;
    // A removal that fails is tried once more; a probe still left unlocks with its descriptor and goes with the
    // other leftovers at the next start.
    if (::unlink(reste.constData()) != 0 && errno != ENOENT)
        ::unlink(reste.constData());
    if (::close(fd) != 0 && erreur == 0)
        erreur = errno;
    if (erreur != 0)
        return Echouer(Resultat::AncienDossierRefuse, phrase, erreur);
    return Sonder(Etape::Essai, Resultat::AncienDossierRefuse, phrase);
}

void DeplacementBase::DeblayerCible()
{
    const QString dossierSource = QFileInfo(mSource).absolutePath();
    const QList<DecisionDonnees::Retrait> actes = DecisionDonnees::RestesDepasses(
        DossierDonnees::Relever(mDossierCible), DossierDonnees::Relever(dossierSource));
    for (const DecisionDonnees::Retrait &acte : actes) {
        QString pourquoi;
        if (ActesDonnees::Executer(acte, pourquoi, {dossierSource}))
            Environnement::JournaliserInfo(acte.Journal);
        else if (Environnement::Journal)
            Environnement::Journal->Avertissement(acte.JournalGarde + u" ("_s + pourquoi + u")."_s);
    }
}

bool DeplacementBase::CopierSousVerrou()
{
    mRaison.clear();
    // One move at a time out of a folder: its lock, seen by every workstation, is held until the move's last step.
    std::optional<DecisionDonnees::DeplacementEnCours> enCours;
    QString refus;
    if (!mVerrouDossier.Prendre(QFileInfo(mSource).absolutePath(), mDossierCible, enCours, refus)) {
        if (enCours) {
            mRaison = u"un autre déplacement de cette base est en cours"_s;
            if (!enCours->Vers.isEmpty())
                mRaison += u" vers « "_s + OutilsDonnees::CheminAffiche(enCours->Vers) + u" »"_s;
            if (!enCours->Poste.isEmpty())
                mRaison += u" depuis le poste « "_s + NormalisationTexte::TexteAffichable(enCours->Poste)
                    + u" »"_s;
            if (enCours->Depuis.isValid())
                mRaison += u", commencé le "_s + enCours->Depuis.toString(u"dd/MM/yyyy"_s) + u" à "_s
                    + enCours->Depuis.toString(u"HH:mm"_s);
            mEtat = Resultat::DeplacementEnCours;
            return false;
        }
        return Echouer(mVerrouDossier.Occupe() ? Resultat::Occupee : Resultat::AncienDossierRefuse, refus);
    }
    if (!QFileInfo(mSource).isFile()) {
        Liberer();
        mEtat = Resultat::SourceAbsente;
        return false;
    }
    if (QFileInfo::exists(mCible)) {
        Liberer();
        mEtat = Resultat::CibleExistante;
        return false;
    }
    if (!EssayerDossierSource())
        return false;
    DeblayerCible();
    // A checked copy that may be the only whole one (its move set its source aside) is never replaced.
    if (QString gardee;
        ActesDonnees::RetirerRestes(mDossierCible, &gardee, QFileInfo(mSource).absolutePath()),
        !gardee.isEmpty()) {
        Liberer();
        mRaison = gardee;
        mEtat = Resultat::CibleExistante;
        return false;
    }

    // What the move sets out to move: the source's file, and the marker that stands beside it (an older move's,
    // which the move's own may replace; any other found later is another move's).
    mIdentiteSource = IdentiteNom(mSource);
    mMarqueAvant
        = IdentiteNom(QDir(QFileInfo(mSource).absolutePath()).filePath(MarqueDeplacement::NomFichier()));
    // A database in WAL mode keeps writes in its "-wal" beside it: they go into the file first, and the file leaves
    // WAL mode, or nothing is copied.
    if (QString refusWal; !QuitterWal(refusWal))
        return Echouer(Resultat::Occupee, refusWal);

    // The lock: a connection of its own, so that nothing else of this program runs inside its transaction.
    if (QString refusMarque; !MarquerSource(refusMarque))
        return Echouer(Resultat::Occupee, refusMarque);

    if (ActesDonnees::Verrouiller(mVerrou, Encode(mSource), 5000) != SQLITE_OK)
        return Echouer(Resultat::Occupee, Connexion::Message(mVerrou.get()));
    if (!Sonder(Etape::Verrou, Resultat::Occupee, u"verrouillage de la base impossible"_s))
        return false;
    // The wait for the lock may have let another move take the source away.
    if (const QString change = SourceChangee(); !change.isEmpty())
        return Echouer(Resultat::SourceAbsente, change);
    if (ModeWal(mVerrou.get()))
        return Echouer(Resultat::Occupee, u"la base est repassée en mode WAL pendant le déplacement"_s);
    // What the source says of itself, read through the handle that holds it: the firm and this move's identifier,
    // written just before. Anything else is not the file this move marked.
    mIdentiteBase = IdentiteBase::Lire(mVerrou.get());
    if (!mIdentiteBase.Connue() || mIdentiteBase.Deplacement != mIdentifiant)
        return Echouer(
            Resultat::SourceAbsente, u"la base n'est plus le fichier que ce déplacement devait déplacer"_s);

    // The source is read through the engine's own file handle: opening and closing the file by other means
    // would drop the locks that this process holds on it.
    sqlite3_file *fichier = nullptr;
    sqlite3_int64 taille = 0;
    if (sqlite3_file_control(mVerrou.get(), "main", SQLITE_FCNTL_FILE_POINTER, &fichier) != SQLITE_OK
        || !fichier || !fichier->pMethods || fichier->pMethods->xFileSize(fichier, &taille) != SQLITE_OK)
        return Echouer(Resultat::EchecCopie, u"lecture de la base impossible"_s, EIO);
    mOctetsTotal = taille;

    struct stat infoSource
    {
    };
    const mode_t mode
        = ::stat(Encode(mSource).constData(), &infoSource) == 0 ? infoSource.st_mode & 0666 : 0644;
    // Named after this move: a start-up removes it once nothing holds it, and never a file of another name.
    mTemporaire = Encode(QDir(mDossierCible).filePath(ActesDonnees::NomCopieTemporaire(mIdentifiant)));
    // Locked until it is checked in, through a descriptor of its own that outlives the writing one, and from its
    // creation: made without a name, locked, then given its name, so that no start-up (of any version) ever sees it
    // unlocked. Where the file system makes no unnamed file (a share), it is created under its name and locked at
    // once.
    int fd = ::open(Encode(mDossierCible).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0) {
        const QByteArray anonyme = "/proc/self/fd/" + QByteArray::number(fd);
        mVerrouTemporaire = ::open(anonyme.constData(), O_RDONLY | O_CLOEXEC);
        if (mVerrouTemporaire >= 0)
            (void)::flock(mVerrouTemporaire, LOCK_EX | LOCK_NB);
        if (::linkat(AT_FDCWD, anonyme.constData(), AT_FDCWD, mTemporaire.constData(), AT_SYMLINK_FOLLOW)
            != 0) {
            const int erreur = errno;
            ::close(fd);
            LibererTemporaire();
            mTemporaire.clear();
            return Echouer(Resultat::EchecCopie, u"création de la copie impossible"_s, erreur);
        }
    } else {
        fd = ::open(mTemporaire.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            const int erreur = errno;
            mTemporaire.clear();
            return Echouer(Resultat::EchecCopie, u"création de la copie impossible"_s, erreur);
        }
        mVerrouTemporaire = ::open(mTemporaire.constData(), O_RDONLY | O_CLOEXEC);
        if (mVerrouTemporaire >= 0)
            (void)::flock(mVerrouTemporaire, LOCK_EX | LOCK_NB);
    }
    mIdentiteCopie = DossierDonnees::Identite(QFile::decodeName(mTemporaire)).Texte();
    const auto fermerEtEchouer = [&](Resultat resultat, const QString &phrase, int erreur) {
        ::close(fd);
        return Echouer(resultat, phrase, erreur);
    };

    QCryptographicHash empreinteSource(kEmpreinte);
    std::vector<char> tampon(kBloc);
    for (qint64 position = 0; position < taille;) {
        if (mAnnule)
            return fermerEtEchouer(Resultat::Annulee, QString(), 0);
        const int n = int(std::min(kBloc, taille - position));
        if (fichier->pMethods->xRead(fichier, tampon.data(), n, position) != SQLITE_OK)
            return fermerEtEchouer(Resultat::EchecCopie, u"lecture de la base impossible"_s, EIO);
        empreinteSource.addData(QByteArrayView(tampon.data(), n));
        for (int ecrits = 0; ecrits < n;) {
            const ssize_t r = ::write(fd, tampon.data() + ecrits, size_t(n - ecrits));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                return fermerEtEchouer(
                    Resultat::EchecCopie, u"écriture de la copie impossible"_s, r < 0 ? errno : EIO);
            ecrits += int(r);
        }
        // The copy goes to the disk as it is written, a few blocks behind: the system never holds hundreds of
        // megabytes waiting for the final flush, which would stall every program on the machine meanwhile.
        ::sync_file_range(fd, position, n, SYNC_FILE_RANGE_WRITE);
        if (position >= kEnVol) {
            ::sync_file_range(fd, position - kEnVol, kBloc,
                SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
            ::posix_fadvise(fd, position - kEnVol, kBloc, POSIX_FADV_DONTNEED);
        }
        position += n;
        mOctetsFaits = position;
        if (!Sonder(Etape::Copie, Resultat::EchecCopie, u"écriture de la copie impossible"_s)) {
            ::close(fd);
            return false;
        }
    }

    if (::fsync(fd) != 0)
        return fermerEtEchouer(
            Resultat::EchecCopie, u"écriture de la copie sur le disque impossible"_s, errno);
    if (::close(fd) != 0)
        return Echouer(Resultat::EchecCopie, u"écriture de la copie sur le disque impossible"_s, errno);
    if (const int erreur = ActesDonnees::ViderDossier(mDossierCible))
        return Echouer(Resultat::EchecCopie, u"écriture du répertoire de destination impossible"_s, erreur);
    if (!Sonder(Etape::Vidage, Resultat::EchecCopie, u"écriture de la copie sur le disque impossible"_s))
        return false;

    // The copy read back once, against the digest of the locked source.
    const int relu = ::open(mTemporaire.constData(), O_RDONLY | O_CLOEXEC);
    if (relu < 0)
        return Echouer(Resultat::CopieIncomplete, u"relecture de la copie impossible"_s, errno);
    QCryptographicHash empreinteCopie(kEmpreinte);
    qint64 lus = 0;
    for (;;) {
        if (mAnnule) {
            ::close(relu);
            return Echouer(Resultat::Annulee, QString());
        }
        const ssize_t r = ::read(relu, tampon.data(), tampon.size());
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            const int erreur = errno;
            ::close(relu);
            return Echouer(Resultat::CopieIncomplete, u"relecture de la copie impossible"_s, erreur);
        }
        if (r == 0)
            break;
        empreinteCopie.addData(QByteArrayView(tampon.data(), r));
        lus += r;
    }
    ::close(relu);
    if (lus != taille || empreinteCopie.result() != empreinteSource.result())
        return Echouer(Resultat::CopieIncomplete, u"la copie relue diffère de la base d'origine"_s);
    mTaille = taille;
    // The source is known now, read once: no act of the move reads it again.
    CacheEmpreintes::Noter(mSource, QString::fromLatin1(empreinteSource.result().toHex()).toLatin1());
    // The copy is the next generation of the firm's database: raised in the copy alone, read back through the
    // connection that wrote it.
    if (QString raison; !EleverCopie(raison))
        return Echouer(Resultat::CopieIncomplete, raison);
    if (!Sonder(Etape::Verification, Resultat::CopieIncomplete, u"relecture de la copie impossible"_s))
        return false;

    // The receipt first: a checked copy never stands without the identity of the move that made it and of its own
    // file. Written only where no other move's receipt stands: two moves into one folder never take each other's
    // copy.
    MarqueDeplacement origine {mDossierCible, Horloge::Maintenant(), QSysInfo::machineHostName(),
        mIdentifiant, QFileInfo(mSource).absolutePath(), QString(), -1, QString(), mIdentiteBase.Firme,
        mIdentiteBase.Generation + 1};
    if (QString raison; !origine.EcrireOrigineSansRemplacer(mDossierCible, raison))
        return Echouer(
            Resultat::EchecCopie, u"écriture de la provenance de la copie impossible : "_s + raison);
    mOrigineEcrite = true;

    // Checked: the copy takes a name of its own that nothing opens, never replacing a file there; Conclure gives it
    // the database's name once the configuration names the target (or the start-up's Reprendre, when the move
    // stopped in between).
    const QByteArray verifiee = Encode(QDir(mDossierCible).filePath(NomCopieVerifiee()));
    if (const int erreur = ActesDonnees::RenommerSansRemplacer(mTemporaire, verifiee))
        return Echouer(Resultat::EchecCopie, u"renommage de la copie impossible"_s, erreur);
    mTemporaire = verifiee;
    LibererTemporaire();
    if (const int erreur = ActesDonnees::ViderDossier(mDossierCible))
        return Echouer(Resultat::EchecCopie, u"écriture du répertoire de destination impossible"_s, erreur);
    if (!Sonder(Etape::Validation, Resultat::EchecCopie, u"renommage de la copie impossible"_s))
        return false;
    mEtat = Resultat::CopieVerifiee;
    return true;
}

DeplacementBase::Resultat DeplacementBase::Conclure(
    const std::function<bool(const QString &, QString &)> &ecrireConfiguration, Connexion *base)
{
    Installer();
    while (const std::optional<QString> dossier = mConfigurationDemandee) {
        QString raison;
        const bool ecrite = ecrireConfiguration(*dossier, raison);
        Poursuivre(ecrite, raison, base);
    }
    return mEtat;
}

QStringList DeplacementBase::Tenus() const
{
    const QString dossierSource = QFileInfo(mSource).absolutePath();
    return {dossierSource, mSource, QDir(dossierSource).filePath(NomSourceEcartee()),
        QDir(mDossierCible).filePath(NomCopieVerifiee()), mCible};
}

DeplacementBase::Resultat DeplacementBase::Installer()
{
    using namespace DecisionDonnees;
    if (mEtat != Resultat::CopieVerifiee || mConfigurationDemandee)
        return mEtat;
    mRaison.clear();
    const QString dossierSource = QFileInfo(mSource).absolutePath();
    const QString ecartee = QDir(dossierSource).filePath(NomSourceEcartee());
    const QString verifiee = QDir(mDossierCible).filePath(NomCopieVerifiee());
    const QStringList tenus = Tenus();
    const auto sonder = [](Etape etape) { return Sonde() ? Sonde()(etape) : 0; };
    const auto avecSysteme = [](const QString &phrase, int erreur) {
        return erreur == 0 ? phrase : phrase + u" : "_s + OutilsDonnees::MessageSysteme(erreur);
    };

    // The copy is held by the database's own lock from before the source is set aside until the move ends: a start
    // of an earlier version, which does not see the move lock, honours this one and finishes nothing meanwhile.
    if (ActesDonnees::Verrouiller(mVerrouCopie, Encode(verifiee), 5000) != SQLITE_OK)
        return Defaire(Resultat::EchecRenommage,
            u"la copie vérifiée n'a pas pu être verrouillée : "_s + Connexion::Message(mVerrouCopie.get()),
            false, false);
    // After the copy and that wait: still the source this move set out to move, and no other move's marker.
    if (const QString change = SourceChangee(); !change.isEmpty())
        return Defaire(Resultat::SourceAbsente, change, false, false);

    // Where the database goes, written before anything makes the source stop being the database; never in place of
    // another move's marker.
    const MarqueDeplacement marque {mDossierCible, Horloge::Maintenant(), QSysInfo::machineHostName(),
        mIdentifiant, QString(), QString(), -1, QString(), mIdentiteBase.Firme, mIdentiteBase.Generation};
    QString raison;
    const auto preparee = [&sonder] { return sonder(Etape::MarquePreparee); };
    bool marqueEcrite = false;
    if (mMarqueAvant.Connue()) {
        const int erreur = preparee();
        if (erreur != 0)
            raison = OutilsDonnees::MessageSysteme(erreur);
        else
            marqueEcrite = marque.Ecrire(dossierSource, raison);
    } else {
        marqueEcrite = marque.EcrireSansRemplacer(dossierSource, raison, preparee);
    }
    if (!marqueEcrite)
        return Defaire(Resultat::EchecMarque,
            u"écriture de la marque de déplacement impossible : "_s + raison, false, false);
    mMarqueEcrite = true;
    if (const int erreur = sonder(Etape::Marque))
        return Defaire(Resultat::EchecMarque,
            avecSysteme(u"écriture de la marque de déplacement impossible"_s, erreur), false, false);

    // Set aside under the lock: another connection's next write finds the file gone from its name and is refused
    // by the engine as a database that moved, even once this process has ended. Never in place of a source another
    // move set aside.
    if (const QString change = SourceChangee(); !change.isEmpty())
        return Defaire(Resultat::SourceAbsente, change, false, false);
    // The lock file still the one this move locked: removed or replaced, it would let another move of this folder
    // begin beside this one.
    if (const QString perdu = VerrouPerdu(); !perdu.isEmpty())
        return Defaire(Resultat::EchecRenommage, perdu, false, false);
    int erreur = ActesDonnees::RenommerSansRemplacer(Encode(mSource), Encode(ecartee));
    if (erreur != 0)
        return Defaire(Resultat::EchecRenommage,
            erreur == EEXIST
                ? u"la base d'origine n'a pas pu être mise de côté : une autre y est déjà mise de "_s
                  u"côté"_s
                : avecSysteme(u"la base d'origine n'a pas pu être mise de côté"_s, erreur),
            false, false);
    erreur = ActesDonnees::ViderDossier(dossierSource);
    if (erreur == 0)
        erreur = sonder(Etape::Retrait);
    if (erreur != 0)
        return Defaire(Resultat::EchecRenommage,
            avecSysteme(u"la base d'origine n'a pas pu être mise de côté"_s, erreur), true, false);

    // The verified copy takes the database's name as any finished copy does: through the rule and under the locks,
    // its receipt and this move's marker proving it.
    const QString phraseRenommage
        = u"la copie vérifiée n'a pas pu prendre le nom "_s + Connexion::NomFichierBase();
    QString pourquoi;
    if (!ActesDonnees::Executer({Acte::Reprendre, false, mDossierCible, dossierSource, Genre::Copie,
                                    DossierDonnees::Identite(verifiee), {}, {}},
            pourquoi, tenus))
        return Defaire(Resultat::EchecRenommage, phraseRenommage + u" : "_s + pourquoi, true, false);
    mTemporaire = Encode(mCible);
    mCopieEnPlace = true;
    if (const int refus = sonder(Etape::Renommage))
        return Defaire(Resultat::EchecRenommage, avecSysteme(phraseRenommage, refus), true, false);
    // A marker there would tell of an older move out of the target folder: the database is back, proved by this
    // move's receipt.
    if (const EtatDossier cible = DossierDonnees::Relever(mDossierCible, false); cible.Marque && cible.Base)
        ActesDonnees::Executer(
            {Acte::Retirer, false, mDossierCible, QString(), Genre::Marque, *cible.Base, {}, {}}, pourquoi,
            tenus);

    // The copy holds the database's name: the configuration names the target next (Poursuivre).
    mConfigurationDemandee = mDossierCible;
    return mEtat;
}

void DeplacementBase::Poursuivre(bool configurationEcrite, const QString &raison, Connexion *base)
{
    if (!mConfigurationDemandee)
        return;
    mConfigurationDemandee.reset();
    if (mDefaireEnAttente) {
        const DefaireEnAttente defaire = std::move(*mDefaireEnAttente);
        mDefaireEnAttente.reset();
        const Resultat defait = Remettre(defaire.Issue, defaire.Raison, true, configurationEcrite);
        if (defaire.RouvrirSource && base && defait != Resultat::Interrompu) {
            try {
                base->Rouvrir(mSource);
            } catch (const ErreurBaseDeDonnees &e) {
                mRaison += u" ; la base d'origine n'a pas pu être rouverte : "_s + e.Message();
            }
        }
        return;
    }
    if (!configurationEcrite) {
        Defaire(Resultat::EchecConfiguration, raison, true, false);
        return;
    }
    Achever(base);
}

DeplacementBase::Resultat DeplacementBase::Achever(Connexion *base)
{
    using namespace DecisionDonnees;
    const QString dossierSource = QFileInfo(mSource).absolutePath();
    const QString ecartee = QDir(dossierSource).filePath(NomSourceEcartee());
    const QStringList tenus = Tenus();
    const auto sonder = [](Etape etape) { return Sonde() ? Sonde()(etape) : 0; };
    const auto avecSysteme = [](const QString &phrase, int erreur) {
        return erreur == 0 ? phrase : phrase + u" : "_s + OutilsDonnees::MessageSysteme(erreur);
    };
    int erreur = 0;
    if (const int refus = sonder(Etape::Configuration))
        return Defaire(Resultat::EchecConfiguration,
            avecSysteme(u"écriture de la configuration impossible"_s, refus), true, true);
    // Before anything opens it as the database: still the copy this move checked in, by its file and its content.
    if (const QString changee = CopieChangee(); !changee.isEmpty()) {
        mCopieEtrangere = true;
        return Defaire(Resultat::CibleEtrangere, changee, true, true);
    }
    // The move still holds its folder: a move that lost its lock file undoes itself before anything works in its
    // copy, so that no workstation is left saving in a database another move may be taking away.
    if (const QString perdu = VerrouPerdu(); !perdu.isEmpty())
        return Defaire(Resultat::EchecRenommage, perdu, true, true);
    mTemporaire.clear();
    // From here the copy is the database: its receipt stays until the source set aside is gone, as its proof.
    mOrigineEcrite = false;

    if (base) {
        try {
            base->Rouvrir(mCible);
            // Read through the connection now used: the file it opened is this move's copy, or it goes back.
            if (const IdentiteBase::Identite ouverte = IdentiteBase::Lire(*base);
                !ouverte.MemeBase(IdentiteCopie())) {
                mOrigineEcrite = true;
                mTemporaire = Encode(mCible);
                mCopieEtrangere = true;
                // The connection goes back to the source once the undo has put it back.
                Defaire(Resultat::CibleEtrangere,
                    u"le fichier ouvert sous le nom "_s + Connexion::NomFichierBase() + u" dans « "_s
                        + OutilsDonnees::CheminAffiche(mDossierCible)
                        + u" » n'est pas la copie de ce déplacement, il y reste"_s,
                    true, true);
                mDefaireEnAttente->RouvrirSource = true;
                return mEtat;
            }
        } catch (const ErreurBaseDeDonnees &e) {
            mRaison = u"la base déplacée n'a pas pu être rouverte : "_s + e.Message();
        }
    }
    // The source set aside goes only when the database of the target is this move's copy: its receipt carries
    // this move's identity and the identity of the copy's file, and the rule (the marker beside the source this
    // move's, the receipt proving the database) lets it go.
    QString garde = VerrouPerdu();
    const EtatDossier cible = DossierDonnees::Relever(mDossierCible, false);
    if (!garde.isEmpty())
        garde += u" : la base d'origine reste mise de côté"_s;
    else if (!cible.Recu || cible.Recu->Identifiant != mIdentifiant || !cible.Base
        || !ProuveParContenu(cible.Recu->Fichier, *cible.Base))
        garde = u"la base du répertoire de destination n'est pas la copie de ce déplacement"_s;
    else if (ActesDonnees::Executer({Acte::Retirer, false, dossierSource, mDossierCible, Genre::SourceEcartee,
                                        DossierDonnees::Identite(ecartee), {}, {}},
                 garde, tenus))
        erreur = sonder(Etape::Suppression);
    // The source stays: the receipt, whose content the firm's first write in the database will no longer match,
    // goes now that the copy is proved the database, so that no start takes it for another program's file.
    if (const std::optional<MarqueDeplacement> recu = MarqueDeplacement::LireOrigine(mDossierCible);
        !garde.isEmpty() && VerrouPerdu().isEmpty() && recu && recu->Identifiant == mIdentifiant
        && !MarqueDeplacement::RetirerOrigine(mDossierCible))
        garde += u" ; la provenance de la copie, « "_s
            + OutilsDonnees::CheminAffiche(
                QDir(mDossierCible).filePath(MarqueDeplacement::NomFichierOrigine()))
            + u" », n'a pas pu être retirée"_s;
    Liberer();
    if (erreur != 0 || !garde.isEmpty()) {
        mRaison = u"l'original n'a pas pu être supprimé : "_s
            + (garde.isEmpty() ? OutilsDonnees::MessageSysteme(erreur) : garde);
        mEtat = Resultat::SourceConservee;
        return mEtat;
    }
    mEtat = Resultat::Deplacee;
    return mEtat;
}

DeplacementBase::Resultat DeplacementBase::Defaire(
    Resultat resultat, const QString &raison, bool sourceEcartee, bool configurationEcrite)
{
    if (!configurationEcrite)
        return Remettre(resultat, raison, sourceEcartee, true);
    // The configuration names the source again first; the rest waits for Poursuivre.
    mConfigurationDemandee = QFileInfo(mSource).absolutePath();
    mDefaireEnAttente = DefaireEnAttente {resultat, raison, false};
    return mEtat;
}

DeplacementBase::Resultat DeplacementBase::Remettre(
    Resultat resultat, const QString &raison, bool sourceEcartee, bool configurationRemise)
{
    using namespace DecisionDonnees;
    const QString dossierSource = QFileInfo(mSource).absolutePath();
    const QString ecartee = QDir(dossierSource).filePath(NomSourceEcartee());
    const QString verifiee = QDir(mDossierCible).filePath(NomCopieVerifiee());
    QString refus;
    bool remise = configurationRemise;
    const QStringList tenus = Tenus();
    QString etrangere;
    // Under the move's lock nobody of Quillmare writes the copy: a copy changed meanwhile is another program's doing,
    // and the source may come back beside it.
    if (mCopieEnPlace && !mCopieEtrangere && !CopieChangee().isEmpty())
        mCopieEtrangere = true;
    // What the copy said of itself when the move locked it no longer holds: the file under its lock is another's.
    if (mCopieEtrangere)
        CacheEmpreintes::NoterIdentite(mVerrouCopie.get(), {});
    if (remise && sourceEcartee) {
        // The copy this move named as the database leaves that name first, through the rule: only while it is still
        // its own file with its content. A database that another program put there meanwhile stays, and is never
        // removed as the copy.
        if (mCopieEnPlace) {
            IdentiteFichier copie = IdentiteFichier::DepuisTexte(mIdentiteCopie);
            copie.Taille = mTaille;
            if (ActesDonnees::Executer(
                    {Acte::Rendre, false, mDossierCible, dossierSource, Genre::Copie, copie, {}, {}},
                    etrangere, tenus)) {
                etrangere.clear();
                mTemporaire = Encode(verifiee);
            } else {
                // Another program's file stays under the name: the receipt stays beside it, so that no start takes
                // it for the data, and every start there names where the data is.
                mTemporaire.clear();
                mOrigineEcrite = false;
            }
            mCopieEnPlace = false;
        }
        // The source back, through the rule: never beside a database that the target folder holds by now.
        remise = ActesDonnees::Executer({Acte::Remettre, mCopieEtrangere, dossierSource, mDossierCible,
                                            Genre::SourceEcartee, DossierDonnees::Identite(ecartee), {}, {}},
            refus, tenus);
    }
    QString texte = raison;
    if (!etrangere.isEmpty())
        texte += u" ; "_s + etrangere;
    if (!remise) {
        // The source cannot serve again: the move stays described by the marker and the copy, which the next
        // start finishes and offers to follow.
        mTemporaire.clear();
        mOrigineEcrite = false;
        mRaison = refus.isEmpty() ? texte : texte + u" ; "_s + refus;
        Liberer();
        mEtat = Resultat::Interrompu;
        return mEtat;
    }
    // Only this move's own marker goes.
    if (mMarqueEcrite) {
        const std::optional<MarqueDeplacement> lue = MarqueDeplacement::Lire(dossierSource);
        if (lue && lue->Identifiant == mIdentifiant && !MarqueDeplacement::Retirer(dossierSource))
            texte += u" ; la marque de déplacement n'a pas pu être retirée de « "_s
                + OutilsDonnees::CheminAffiche(dossierSource) + u" »"_s;
        mMarqueEcrite = false;
    }
    if (!etrangere.isEmpty())
        texte += u" ; la base d'origine est de nouveau en place dans « "_s
            + OutilsDonnees::CheminAffiche(dossierSource) + u" »"_s;
    Echouer(resultat, texte);
    return mEtat;
}
