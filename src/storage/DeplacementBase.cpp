#include "storage/DeplacementBase.h"

#include "platform/Horloge.h"
#include "platform/OutilsDonnees.h"
#include "records/Erreurs.h"
#include "records/NormalisationTexte.h"
#include "storage/Connexion.h"
#include "storage/DecisionDonnees.h"
#include "storage/DossierDonnees.h"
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

QString PrefixeCopie()
{
    return Connexion::NomFichierBase() + u".copie-"_s;
}

QByteArray Encode(const QString &chemin)
{
    return QFile::encodeName(chemin);
}

// Flushes a folder's entries (a new name, a removed one) to the disk; 0 or the errno.
int ViderDossier(const QString &dossier)
{
    const int fd = ::open(Encode(dossier).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int resultat = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    // EINVAL: a file system that cannot flush a folder, where there is nothing more to wait for.
    return resultat == EINVAL ? 0 : resultat;
}

// Renames without replacing a file that stands under the new name; 0 or the errno.
int RenommerSansRemplacer(const QByteArray &de, const QByteArray &vers)
{
    if (::renameat2(AT_FDCWD, de.constData(), AT_FDCWD, vers.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: a hard link fails on an existing name just the same.
    if (::link(de.constData(), vers.constData()) != 0)
        return errno;
    ::unlink(de.constData());
    return 0;
}

// Sets a file of an earlier version's move aside under its name of DecisionDonnees::NomAncienneVersion (a number
// follows when that name is taken); 0 or the errno.
int MettreDeCote(const QString &dossier, DecisionDonnees::Genre genre)
{
    const QByteArray de = Encode(QDir(dossier).filePath(DecisionDonnees::NomFichier(genre)));
    const QString vers = QDir(dossier).filePath(DecisionDonnees::NomAncienneVersion(genre));
    int erreur = RenommerSansRemplacer(de, Encode(vers));
    for (int n = 2; erreur == EEXIST && n < 100; ++n)
        erreur = RenommerSansRemplacer(de, Encode(vers + u'.' + QString::number(n)));
    return erreur;
}

// Opens the database file (never creating it) on a connection of its own and takes its write lock: IMMEDIATE waits
// for a writer that is halfway through (up to `attenteMs`), then keeps every other writer out; the first read
// replays a journal left by a writer that stopped, so the file is whole. SQLITE_OK or the engine's code; the handle
// is kept in `poignee` either way, for its message.
int Verrouiller(PoigneesSqlite::Connexion &poignee, const QByteArray &chemin, int attenteMs)
{
    sqlite3 *ouverte = nullptr;
    const int code = sqlite3_open_v2(
        chemin.constData(), &ouverte, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    poignee.reset(ouverte);
    if (code != SQLITE_OK)
        return code;
    sqlite3_busy_timeout(poignee.get(), attenteMs);
    int resultat = sqlite3_exec(poignee.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (resultat == SQLITE_OK)
        resultat
            = sqlite3_exec(poignee.get(), "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    return resultat;
}

// Ends the lock's transaction, which changed nothing, and closes its connection.
void Relacher(PoigneesSqlite::Connexion &poignee)
{
    if (!poignee)
        return;
    sqlite3_exec(poignee.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    poignee.reset();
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

void DeplacementBase::RetirerCopie()
{
    LibererTemporaire();
    if (!mTemporaire.isEmpty()) {
        ::unlink(mTemporaire.constData());
        mTemporaire.clear();
    }
    if (mOrigineEcrite) {
        MarqueDeplacement::RetirerOrigine(mDossierCible);
        mOrigineEcrite = false;
    }
}

QString DeplacementBase::NomCopieVerifiee()
{
    return PrefixeCopie() + u"verifiee"_s;
}

QString DeplacementBase::NomSourceEcartee()
{
    return Connexion::NomFichierBase() + u".avant-deplacement"_s;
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
    Relacher(mVerrouCopie);
    Relacher(mVerrou);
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
    RetirerCopie();
    Liberer();
    mEtat = resultat;
    return false;
}

bool DeplacementBase::Sonder(Etape etape, Resultat siEchec, const QString &phrase)
{
    const int erreur = Sonde() ? Sonde()(etape) : 0;
    return erreur == 0 || Echouer(siEchec, phrase, erreur);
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
    QByteArray essai;
    int fd = -1;
    for (int tentative = 0; tentative < 100 && fd < 0; ++tentative) {
        essai = Encode(
            QDir(dossierSource)
                .filePath(PrefixeCopie() + u"essai-"_s
                    + QString::number(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFull, 36)));
        fd = ::open(essai.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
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
        return Echouer(
            Resultat::AncienDossierRefuse, u"l'ancien répertoire n'autorise pas l'écriture : "_s + refus);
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
    // A checked copy that may be the only whole one (its move set its source aside) is never replaced.
    if (QString gardee;
        RetirerRestes(mDossierCible, &gardee, QFileInfo(mSource).absolutePath()), !gardee.isEmpty()) {
        Liberer();
        mRaison = gardee;
        mEtat = Resultat::CibleExistante;
        return false;
    }

    // The lock: a connection of its own, so that nothing else of this program runs inside its transaction.
    if (Verrouiller(mVerrou, Encode(mSource), 5000) != SQLITE_OK)
        return Echouer(Resultat::Occupee, Connexion::Message(mVerrou.get()));
    if (!Sonder(Etape::Verrou, Resultat::Occupee, u"verrouillage de la base impossible"_s))
        return false;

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
    int fd = -1;
    for (int essai = 0; essai < 100 && fd < 0; ++essai) {
        mTemporaire = Encode(
            QDir(mDossierCible)
                .filePath(PrefixeCopie()
                    + QString::number(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFull, 36)));
        fd = ::open(mTemporaire.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int erreur = errno;
        mTemporaire.clear();
        return Echouer(Resultat::EchecCopie, u"création de la copie impossible"_s, erreur);
    }
    // Locked until it is checked in, through a descriptor of its own that outlives the writing one: a start-up
    // meanwhile leaves it alone.
    mVerrouTemporaire = ::open(mTemporaire.constData(), O_RDONLY | O_CLOEXEC);
    if (mVerrouTemporaire >= 0)
        (void)::flock(mVerrouTemporaire, LOCK_EX | LOCK_NB);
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
    if (const int erreur = ViderDossier(mDossierCible))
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
    mEmpreinte = QString::fromLatin1(empreinteSource.result().toHex());
    if (!Sonder(Etape::Verification, Resultat::CopieIncomplete, u"relecture de la copie impossible"_s))
        return false;

    // The receipt first: a checked copy never stands without the identity of the move that made it and of its own
    // file. Written only where no other move's receipt stands: two moves into one folder never take each other's
    // copy.
    MarqueDeplacement origine {mDossierCible, Horloge::Maintenant(), QSysInfo::machineHostName(),
        mIdentifiant, QFileInfo(mSource).absolutePath(), mIdentiteCopie, mTaille, mEmpreinte};
    if (QString raison; !origine.EcrireOrigineSansRemplacer(mDossierCible, raison))
        return Echouer(
            Resultat::EchecCopie, u"écriture de la provenance de la copie impossible : "_s + raison);
    mOrigineEcrite = true;

    // Checked: the copy takes a name of its own that nothing opens, never replacing a file there; Conclure gives it
    // the database's name once the configuration names the target (or the start-up's Reprendre, when the move
    // stopped in between).
    const QByteArray verifiee = Encode(QDir(mDossierCible).filePath(NomCopieVerifiee()));
    if (const int erreur = RenommerSansRemplacer(mTemporaire, verifiee))
        return Echouer(Resultat::EchecCopie, u"renommage de la copie impossible"_s, erreur);
    mTemporaire = verifiee;
    LibererTemporaire();
    if (const int erreur = ViderDossier(mDossierCible))
        return Echouer(Resultat::EchecCopie, u"écriture du répertoire de destination impossible"_s, erreur);
    if (!Sonder(Etape::Validation, Resultat::EchecCopie, u"renommage de la copie impossible"_s))
        return false;
    mEtat = Resultat::CopieVerifiee;
    return true;
}

DeplacementBase::Resultat DeplacementBase::Conclure(
    const std::function<bool(const QString &, QString &)> &ecrireConfiguration, Connexion *base)
{
    if (mEtat != Resultat::CopieVerifiee)
        return mEtat;
    mRaison.clear();
    const QString dossierSource = QFileInfo(mSource).absolutePath();
    const QByteArray ecartee = Encode(QDir(dossierSource).filePath(NomSourceEcartee()));
    const auto sonder = [](Etape etape) { return Sonde() ? Sonde()(etape) : 0; };
    const auto avecSysteme = [](const QString &phrase, int erreur) {
        return erreur == 0 ? phrase : phrase + u" : "_s + OutilsDonnees::MessageSysteme(erreur);
    };

    // Where the database goes, written before anything makes the source stop being the database.
    mIdentiteSource = DossierDonnees::Identite(mSource);
    const MarqueDeplacement marque {mDossierCible, Horloge::Maintenant(), QSysInfo::machineHostName(),
        mIdentifiant, QString(), mIdentiteSource.Texte(), mTaille, mEmpreinte};
    QString raison;
    if (!marque.Ecrire(dossierSource, raison))
        return Defaire(Resultat::EchecMarque,
            u"écriture de la marque de déplacement impossible : "_s + raison, false, false,
            ecrireConfiguration);
    if (const int erreur = sonder(Etape::Marque))
        return Defaire(Resultat::EchecMarque,
            avecSysteme(u"écriture de la marque de déplacement impossible"_s, erreur), false, false,
            ecrireConfiguration);

    // Set aside under the lock: another connection's next write finds the file gone from its name and is refused
    // by the engine as a database that moved, even once this process has ended.
    int erreur = ::rename(Encode(mSource).constData(), ecartee.constData()) == 0 ? 0 : errno;
    if (erreur != 0)
        return Defaire(Resultat::EchecRenommage,
            avecSysteme(u"la base d'origine n'a pas pu être mise de côté"_s, erreur), false, false,
            ecrireConfiguration);
    erreur = ViderDossier(dossierSource);
    if (erreur == 0)
        erreur = sonder(Etape::Retrait);
    if (erreur != 0)
        return Defaire(Resultat::EchecRenommage,
            avecSysteme(u"la base d'origine n'a pas pu être mise de côté"_s, erreur), true, false,
            ecrireConfiguration);

    // The verified copy takes the database's name, locked first, so that no workstation can write into it before
    // the configuration names it (or while it is taken away again should that fail).
    erreur = Verrouiller(mVerrouCopie, mTemporaire, 5000) == SQLITE_OK ? 0 : EIO;
    if (erreur == 0) {
        erreur = RenommerSansRemplacer(mTemporaire, Encode(mCible));
        if (erreur == 0) {
            mTemporaire = Encode(mCible);
            erreur = ViderDossier(mDossierCible);
        }
        if (erreur == 0)
            erreur = sonder(Etape::Renommage);
    }
    if (erreur != 0)
        return Defaire(Resultat::EchecRenommage,
            avecSysteme(
                u"la copie vérifiée n'a pas pu prendre le nom "_s + Connexion::NomFichierBase(), erreur),
            true, false, ecrireConfiguration);
    // A marker there would tell of an older move out of the target folder: the database is back, proved by this
    // move's receipt.
    if (DecisionDonnees::RaisonGarderMarque(ReleverSousVerrou(mDossierCible)).isEmpty())
        MarqueDeplacement::Retirer(mDossierCible);

    const bool ecrite = ecrireConfiguration(mDossierCible, raison);
    if (!ecrite)
        return Defaire(Resultat::EchecConfiguration, raison, true, false, ecrireConfiguration);
    if (const int refus = sonder(Etape::Configuration))
        return Defaire(Resultat::EchecConfiguration,
            avecSysteme(u"écriture de la configuration impossible"_s, refus), true, true,
            ecrireConfiguration);
    mTemporaire.clear();
    // From here the copy is the database: its receipt stays until the source set aside is gone, as its proof.
    mOrigineEcrite = false;

    if (base) {
        try {
            base->Rouvrir(mCible);
        } catch (const ErreurBaseDeDonnees &e) {
            mRaison = u"la base déplacée n'a pas pu être rouverte : "_s + e.Message();
        }
    }
    // The source set aside goes only when the database of the target is this move's copy: its receipt carries
    // this move's identity and the identity of the copy's file, and the marker beside the source this move's.
    const DecisionDonnees::EtatDossier cible = ReleverSousVerrou(mDossierCible);
    QString garde = DecisionDonnees::RaisonGarderSource(ReleverSousVerrou(dossierSource), cible);
    if (garde.isEmpty()
        && (cible.Recu->Identifiant != mIdentifiant
            || cible.Recu->Fichier != DecisionDonnees::IdentiteFichier::DepuisTexte(mIdentiteCopie)))
        garde = u"la base du répertoire de destination n'est pas la copie de ce déplacement"_s;
    erreur = 0;
    if (garde.isEmpty()) {
        erreur = ::unlink(ecartee.constData()) == 0 ? 0 : errno;
        if (erreur == 0) {
            ViderDossier(dossierSource);
            MarqueDeplacement::RetirerOrigine(mDossierCible);
            erreur = sonder(Etape::Suppression);
        }
    }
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

DecisionDonnees::EtatDossier DeplacementBase::ReleverSousVerrou(const QString &dossier) const
{
    DecisionDonnees::EtatDossier etat = DossierDonnees::Relever(dossier, false);
    const DecisionDonnees::IdentiteFichier copie
        = DecisionDonnees::IdentiteFichier::DepuisTexte(mIdentiteCopie);
    for (std::optional<DecisionDonnees::IdentiteFichier> *vu :
        {&etat.Base, &etat.Copie, &etat.SourceEcartee}) {
        if (*vu && (**vu == copie || **vu == mIdentiteSource) && (*vu)->Taille == mTaille)
            (*vu)->Empreinte = mEmpreinte.toLatin1();
    }
    return etat;
}

DeplacementBase::Resultat DeplacementBase::Defaire(Resultat resultat, const QString &raison,
    bool sourceEcartee, bool configurationEcrite,
    const std::function<bool(const QString &, QString &)> &ecrireConfiguration)
{
    const QString dossierSource = QFileInfo(mSource).absolutePath();
    QString ignoree;
    bool remise = !configurationEcrite || ecrireConfiguration(dossierSource, ignoree);
    if (remise && sourceEcartee) {
        remise
            = RenommerSansRemplacer(Encode(QDir(dossierSource).filePath(NomSourceEcartee())), Encode(mSource))
            == 0;
        if (remise)
            ViderDossier(dossierSource);
    }
    if (!remise) {
        // The source cannot serve again: the move stays described by the marker and the copy, which the next
        // start finishes and offers to follow.
        mTemporaire.clear();
        mOrigineEcrite = false;
        mRaison = raison;
        Liberer();
        mEtat = Resultat::Interrompu;
        return mEtat;
    }
    MarqueDeplacement::Retirer(dossierSource);
    Echouer(resultat, raison);
    return mEtat;
}

bool DeplacementBase::Reprendre(const QString &dossier, bool accorde)
{
    using namespace DecisionDonnees;
    const EtatDossier etat = DossierDonnees::Relever(dossier);
    if (!etat.Copie)
        return false;
    QString pourquoi;
    return Executer({Acte::Reprendre, accorde, etat.Chemin, etat.Recu ? etat.Recu->De : QString(),
                        Genre::Copie, *etat.Copie, {}, {}},
        pourquoi);
}

bool DeplacementBase::RemettreSource(const QString &dossier)
{
    using namespace DecisionDonnees;
    const EtatDossier etat = DossierDonnees::Relever(dossier);
    if (!etat.SourceEcartee)
        return false;
    QString pourquoi;
    return Executer(
        {Acte::Remettre, false, etat.Chemin, QString(), Genre::SourceEcartee, *etat.SourceEcartee, {}, {}},
        pourquoi);
}

bool DeplacementBase::Executer(
    const DecisionDonnees::Retrait &acte, QString &pourquoi, const QString &dossierTenu)
{
    using namespace DecisionDonnees;
    pourquoi.clear();
    // The file is the one seen when the plan was made: the same file (inode) of the same size.
    const auto memeFichier = [&acte](const std::optional<IdentiteFichier> &vu) {
        return vu && *vu == acte.Attendue && (acte.Attendue.Taille < 0 || vu->Taille == acte.Attendue.Taille);
    };
    // The rule again, on what the folders hold now.
    const auto verifier = [&](const EtatDossier &dossier, const EtatDossier &reference) {
        pourquoi = RaisonRefuser(acte, dossier, reference);
        if (pourquoi.isEmpty() && !memeFichier(FichierVerifie(acte, dossier)))
            pourquoi = u"le fichier a changé depuis qu'il a été examiné"_s;
        return pourquoi.isEmpty();
    };
    const EtatDossier vuDossier = DossierDonnees::Relever(acte.Dossier);
    const EtatDossier vuReference = DossierDonnees::Relever(acte.Reference);
    if (!verifier(vuDossier, vuReference))
        return false;

    // The locks: no move may be at work on the folders, nor begin while the act is done.
    const VerrousActe verrous = Verrous(acte, vuDossier, vuReference);
    std::vector<std::unique_ptr<VerrouDeplacement>> dossiers;
    for (const QString &dossier : verrous.Dossiers) {
        if (!dossierTenu.isEmpty() && QDir::cleanPath(dossier) == QDir::cleanPath(dossierTenu))
            continue;
        std::optional<DeplacementEnCours> enCours;
        dossiers.push_back(std::make_unique<VerrouDeplacement>());
        if (!dossiers.back()->Partager(dossier, enCours)) {
            pourquoi = u"un déplacement en cours y travaille"_s;
            return false;
        }
    }
    std::vector<PoigneesSqlite::Connexion> tenus(size_t(verrous.Fichiers.size()));
    const auto relacher = [&tenus] {
        for (auto &tenu : tenus)
            Relacher(tenu);
    };
    for (qsizetype i = 0; i < verrous.Fichiers.size(); ++i) {
        // No wait: a move that holds the lock is at work, and what it left is not left over.
        if (QFileInfo::exists(verrous.Fichiers[i])
            && Verrouiller(tenus[size_t(i)], Encode(verrous.Fichiers[i]), 0) != SQLITE_OK) {
            pourquoi = u"un déplacement en cours le tient verrouillé"_s;
            relacher();
            return false;
        }
    }

    // Under the locks: the rule and the identity once more, then the act.
    const EtatDossier dossier = DossierDonnees::Relever(acte.Dossier);
    if (!verifier(dossier, DossierDonnees::Relever(acte.Reference))) {
        relacher();
        return false;
    }
    const QString chemin = QDir(acte.Dossier).filePath(NomFichier(acte.Quoi));
    int erreur = 0;
    switch (acte.Faire) {
    case Acte::Retirer:
        if (::unlink(Encode(chemin).constData()) != 0 && errno != ENOENT)
            erreur = errno;
        break;
    case Acte::Reprendre:
    case Acte::Remettre:
        erreur = RenommerSansRemplacer(Encode(chemin), Encode(Connexion::CheminBase(acte.Dossier)));
        break;
    case Acte::Ecarter:
        erreur = MettreDeCote(acte.Dossier, acte.Quoi);
        // The receipt goes with its copy: together they still tell what that move was.
        if (erreur == 0 && acte.Quoi == Genre::Copie)
            MettreDeCote(acte.Dossier, Genre::Recu);
        break;
    }
    if (erreur == 0) {
        ViderDossier(acte.Dossier);
        // The receipt proved what went: it describes nothing any more.
        if (acte.Faire == Acte::Retirer && acte.Quoi == Genre::SourceEcartee)
            MarqueDeplacement::RetirerOrigine(acte.Reference);
        else if (acte.Faire == Acte::Retirer && acte.Quoi == Genre::Copie
            && !(dossier.Base && *dossier.Base == acte.Attendue))
            MarqueDeplacement::RetirerOrigine(acte.Dossier);
    }
    relacher();
    if (erreur != 0)
        pourquoi = OutilsDonnees::MessageSysteme(erreur);
    return erreur == 0;
}

QStringList DeplacementBase::RetirerTemporaires(const QString &dossier, const QString &dossierTenu)
{
    QStringList retires;
    if (dossier.isEmpty())
        return retires;
    const QDir repertoire(dossier);
    const QStringList restes
        = repertoire.entryList({PrefixeCopie() + u"*"_s}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &nom : restes) {
        if (nom == NomCopieVerifiee())
            continue;
        // A copy being written, or a probe being tried, is locked by its move: it stays.
        const QByteArray chemin = Encode(repertoire.filePath(nom));
        const int fd = ::open(chemin.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(chemin.constData()) == 0)
            retires << nom;
        ::close(fd);
    }
    // A receipt still under its move's own name: the move stopped before giving it the receipt's name, unless it is
    // at work now (its source folder's lock is held).
    const QStringList recus = repertoire.entryList(
        {MarqueDeplacement::NomFichierOrigine() + u".*"_s}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &nom : recus) {
        QFile fichier(repertoire.filePath(nom));
        const QString de = fichier.open(QIODevice::ReadOnly)
            ? QJsonDocument::fromJson(fichier.read(64 * 1024)).object().value(u"de"_s).toString()
            : QString();
        fichier.close();
        const bool tenuParLAppelant
            = !dossierTenu.isEmpty() && QDir::cleanPath(de) == QDir::cleanPath(dossierTenu);
        if (!de.isEmpty() && !tenuParLAppelant && VerrouDeplacement::EnCours(de))
            continue;
        if (QFile::remove(repertoire.filePath(nom)))
            retires << nom;
    }
    return retires;
}

QStringList DeplacementBase::RetirerRestes(
    const QString &dossier, QString *pourquoiGardee, const QString &dossierTenu)
{
    using namespace DecisionDonnees;
    if (pourquoiGardee)
        pourquoiGardee->clear();
    QStringList retires = RetirerTemporaires(dossier, dossierTenu);
    const EtatDossier etat = DossierDonnees::Relever(dossier);
    if (!etat.Copie) {
        // A receipt that describes no file here (its move stopped before its copy was checked in) would refuse every
        // later move into the folder; one whose copy is still being written (locked, so still there) stays.
        if (DecisionDonnees::RecuSeul(etat)) {
            const QDir repertoire(dossier);
            bool decrit = false;
            for (const QString &nom :
                repertoire.entryList({PrefixeCopie() + u"*"_s}, QDir::Files | QDir::Hidden | QDir::System))
                decrit = decrit
                    || (etat.Recu->Fichier.Connue()
                        && DossierDonnees::Identite(repertoire.filePath(nom)) == etat.Recu->Fichier);
            if (!decrit && MarqueDeplacement::RetirerOrigine(dossier))
                retires << MarqueDeplacement::NomFichierOrigine();
        }
        return retires;
    }
    const QString reference = etat.Recu ? etat.Recu->De : QString();
    const EtatDossier origine = DossierDonnees::Relever(reference);
    QString pourquoi = RaisonGarderCopie(etat, origine);
    // The copy of an earlier version's move whose source is still live is set aside, never left to refuse every
    // later move into the folder.
    const Acte acte
        = pourquoi.isEmpty() || !AncienneCopieRedondante(etat, origine) ? Acte::Retirer : Acte::Ecarter;
    if (acte == Acte::Ecarter)
        pourquoi.clear();
    if (pourquoi.isEmpty()
        && Executer(
            {acte, false, etat.Chemin, reference, Genre::Copie, *etat.Copie, {}, {}}, pourquoi, dossierTenu))
        retires << (acte == Acte::Ecarter ? NomAncienneVersion(Genre::Copie) : NomCopieVerifiee());
    else if (pourquoiGardee)
        *pourquoiGardee = pourquoi;
    return retires;
}
