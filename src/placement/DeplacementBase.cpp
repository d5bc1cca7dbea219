#include "placement/DeplacementBase.h"

#include "placement/ActesDonnees.h"
#include "placement/CacheEmpreintes.h"
#include "placement/DecisionDonnees.h"
#include "placement/DossierDonnees.h"
#include "placement/IdentiteBase.h"
#include "placement/MarqueDeplacement.h"
#include "platform/Horloge.h"
#include "platform/OutilsDonnees.h"
#include "platform/SystemeFichiers.h"
#include "records/Erreurs.h"
#include "records/NormalisationTexte.h"
#include "storage/Connexion.h"
#include "storage/Environnement.h"
#include "storage/Logger.h"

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

int DeplacementBase::AppelerSonde(Etape etape)
{
    return Sonde() ? Sonde()(etape) : 0;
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
    // The copy lives in the target folder: the folder it records, so that its first start there asks nothing.
    return {mIdentiteBase.Firme, mIdentiteBase.Generation + 1, mIdentifiant,
        IdentiteBase::NoeudDossier(mDossierCible), QDir::cleanPath(mDossierCible)};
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
        if (IdentiteBase::Marquer(db.get(), mIdentifiant, identite, mRetour) == SQLITE_OK) {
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

bool DeplacementBase::DeblayerCible()
{
    const QString dossierSource = QFileInfo(mSource).absolutePath();
    const DecisionDonnees::EtatDossier cible = DossierDonnees::Relever(mDossierCible);
    const DecisionDonnees::EtatDossier source = DossierDonnees::Relever(dossierSource);
    // Another firm's trace there: the workstations that name that folder would take this firm's data for the
    // other's, or follow the other's marker away from it.
    if (const std::optional<DecisionDonnees::Genre> trace
        = DecisionDonnees::TraceAutreCabinet(cible, source)) {
        Liberer();
        mRaison = u"« "_s + OutilsDonnees::CheminAffiche(mDossierCible) + u" » contient "_s;
        if (*trace == DecisionDonnees::Genre::Marque) {
            MarqueDeplacement marque;
            marque.Vers = cible.Marque->Vers;
            marque.Le = cible.Marque->Le;
            marque.Poste = cible.Marque->Poste;
            mRaison += u"la marque du déplacement de la base d'un autre cabinet "_s + marque.Description();
        } else {
            mRaison += u"le fichier « "_s + DecisionDonnees::NomFichier(*trace)
                + u" », laissé par le déplacement de la base d'un autre cabinet"_s;
        }
        mEtat = Resultat::CibleAutreCabinet;
        return false;
    }
    const QList<DecisionDonnees::Retrait> actes = DecisionDonnees::RestesDepasses(cible, source);
    for (const DecisionDonnees::Retrait &acte : actes) {
        QString pourquoi;
        if (ActesDonnees::Executer(acte, pourquoi, {dossierSource}))
            Environnement::JournaliserInfo(acte.Journal);
        else if (Environnement::Journal)
            Environnement::Journal->Avertissement(acte.JournalGarde + u" ("_s + pourquoi + u")."_s);
    }
    return true;
}

bool DeplacementBase::PlaceSuffisante()
{
    // The database grows by its "-wal", if any, written into it before the copy.
    // Within one file system the source's room comes back once it is removed: the copy's own failure says the rest.
    if (SystemeFichiers::MemeSysteme(mSource, mDossierCible))
        return true;
    const auto taille = [](const QByteArray &fichier) {
        struct stat info
        {
        };
        return ::stat(fichier.constData(), &info) == 0 ? qint64(info.st_size) : qint64(0);
    };
    const qint64 base = taille(Encode(mSource)) + taille(Encode(mSource + u"-wal"_s));
    const std::optional<qint64> libre = SystemeFichiers::EspaceLibre(mDossierCible);
    // After the copy the target must still take the saves' rollback journals and the log: a tenth of the database,
    // and never less than 16 MiB.
    const qint64 reserve = std::max<qint64>(qint64(16) << 20, base / 10);
    if (!libre || *libre - base >= reserve)
        return true;
    return Echouer(Resultat::EchecCopie,
        u"le répertoire de destination n'a pas assez de place : "_s + OutilsDonnees::Megaoctets(*libre)
            + u" libres, pour une base de "_s + OutilsDonnees::Megaoctets(base)
            + u" et ses enregistrements à venir ("_s + OutilsDonnees::Megaoctets(base + reserve)
            + u" nécessaires)"_s);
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
    if (!DeblayerCible())
        return false;
    // A checked copy that may be the only whole one (its move set its source aside) is never replaced.
    if (QString gardee;
        ActesDonnees::RetirerRestes(mDossierCible, &gardee, QFileInfo(mSource).absolutePath()),
        !gardee.isEmpty()) {
        Liberer();
        mRaison = gardee;
        mEtat = Resultat::CibleExistante;
        return false;
    }

    if (!PlaceSuffisante())
        return false;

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
        const bool verrouille = mVerrouTemporaire >= 0 && ::flock(mVerrouTemporaire, LOCK_EX | LOCK_NB) == 0;
        const int lien = verrouille
            ? ::linkat(AT_FDCWD, anonyme.constData(), AT_FDCWD, mTemporaire.constData(), AT_SYMLINK_FOLLOW)
            : -1;
        const int erreur = lien == 0 ? 0 : errno;
        if (lien != 0) {
            ::close(fd);
            fd = -1;
            LibererTemporaire();
        }
        if (verrouille && erreur == EEXIST) {
            mTemporaire.clear();
            return Echouer(Resultat::EchecCopie, u"création de la copie impossible"_s, erreur);
        }
    }
    // No unnamed file here (or no way to name it): created under its name, and locked at once.
    if (fd < 0) {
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
    origine.Retour = mRetour;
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
