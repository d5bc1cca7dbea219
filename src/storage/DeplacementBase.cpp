#include "storage/DeplacementBase.h"

#include "platform/Horloge.h"
#include "platform/OutilsDonnees.h"
#include "records/Erreurs.h"
#include "storage/Connexion.h"
#include "storage/DossierDonnees.h"
#include "storage/MarqueDeplacement.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSysInfo>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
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

void DeplacementBase::RetirerCopie()
{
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
    int erreur = ::write(fd, "x", 1) == 1 ? 0 : errno;
    if (::close(fd) != 0 && erreur == 0)
        erreur = errno;
    const QByteArray renomme = essai + "-renomme";
    if (erreur == 0 && ::rename(essai.constData(), renomme.constData()) == 0) {
        ::unlink(renomme.constData());
    } else {
        if (erreur == 0)
            erreur = errno;
        ::unlink(essai.constData());
    }
    if (erreur != 0)
        return Echouer(Resultat::AncienDossierRefuse, phrase, erreur);
    return Sonder(Etape::Essai, Resultat::AncienDossierRefuse, phrase);
}

bool DeplacementBase::CopierSousVerrou()
{
    mRaison.clear();
    if (!QFileInfo(mSource).isFile()) {
        mEtat = Resultat::SourceAbsente;
        return false;
    }
    if (QFileInfo::exists(mCible)) {
        mEtat = Resultat::CibleExistante;
        return false;
    }
    if (!EssayerDossierSource())
        return false;
    // A checked copy that may be the only whole one (its move set its source aside) is never replaced.
    if (QString gardee; RetirerRestes(mDossierCible, &gardee), !gardee.isEmpty()) {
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
    if (!Sonder(Etape::Verification, Resultat::CopieIncomplete, u"relecture de la copie impossible"_s))
        return false;

    // The receipt first: a checked copy never stands without the identity of the move that made it.
    MarqueDeplacement origine {mDossierCible, Horloge::Maintenant(), QSysInfo::machineHostName(),
        mIdentifiant, QFileInfo(mSource).absolutePath()};
    if (QString raison; !origine.EcrireOrigine(mDossierCible, raison))
        return Echouer(
            Resultat::EchecCopie, u"écriture de la provenance de la copie impossible : "_s + raison);
    mOrigineEcrite = true;

    // Checked: the copy takes a name of its own that nothing opens; Conclure gives it the database's name once the
    // configuration names the target (or the start-up's Reprendre, when the move stopped in between).
    const QByteArray verifiee = Encode(QDir(mDossierCible).filePath(NomCopieVerifiee()));
    if (::rename(mTemporaire.constData(), verifiee.constData()) != 0)
        return Echouer(Resultat::EchecCopie, u"renommage de la copie impossible"_s, errno);
    mTemporaire = verifiee;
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
    const MarqueDeplacement marque {
        mDossierCible, Horloge::Maintenant(), QSysInfo::machineHostName(), mIdentifiant, QString()};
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
    // A marker there would tell of an older move out of the target folder: the database is back.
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
    erreur = ::unlink(ecartee.constData()) == 0 ? 0 : errno;
    if (erreur == 0) {
        ViderDossier(dossierSource);
        MarqueDeplacement::RetirerOrigine(mDossierCible);
        erreur = sonder(Etape::Suppression);
    }
    Liberer();
    if (erreur != 0) {
        mRaison = u"l'original n'a pas pu être supprimé : "_s + OutilsDonnees::MessageSysteme(erreur);
        mEtat = Resultat::SourceConservee;
        return mEtat;
    }
    mEtat = Resultat::Deplacee;
    return mEtat;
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

bool DeplacementBase::Inacheve(const QString &dossier)
{
    return !dossier.isEmpty() && !QFileInfo::exists(Connexion::CheminBase(dossier))
        && QFileInfo(QDir(dossier).filePath(NomCopieVerifiee())).isFile();
}

bool DeplacementBase::Reprendre(const QString &dossier)
{
    if (!Inacheve(dossier))
        return false;
    const QString verifiee = QDir(dossier).filePath(NomCopieVerifiee());
    if (RenommerSansRemplacer(Encode(verifiee), Encode(Connexion::CheminBase(dossier))) != 0)
        return false;
    ViderDossier(dossier);
    return true;
}

bool DeplacementBase::SourceEcarteeVers(const QString &dossierPrecedent, const QString &dossier)
{
    if (dossierPrecedent.isEmpty() || dossier.isEmpty()
        || OutilsDonnees::MemeChemin(dossierPrecedent, dossier)
        || !QFileInfo(QDir(dossierPrecedent).filePath(NomSourceEcartee())).isFile())
        return false;
    const std::optional<MarqueDeplacement> marque = MarqueDeplacement::Lire(dossierPrecedent);
    return marque && OutilsDonnees::MemeChemin(marque->Vers, dossier);
}

bool DeplacementBase::RetirerSourceEcartee(
    const QString &dossierPrecedent, const QString &dossierBase, bool baseNeuve, QString &pourquoi)
{
    pourquoi.clear();
    if (!SourceEcarteeVers(dossierPrecedent, dossierBase))
        return false;
    // Only the source of the move whose result is the database here: then that database holds all its data.
    const std::optional<MarqueDeplacement> marque = MarqueDeplacement::Lire(dossierPrecedent);
    const QString identifiant = marque ? marque->Identifiant : QString();
    const std::optional<MarqueDeplacement> origine = MarqueDeplacement::LireOrigine(dossierBase);
    if (identifiant.isEmpty())
        pourquoi = u"la marque de déplacement ne porte pas d'identifiant qui prouverait que la base "
                   u"de destination en est issue"_s;
    else if (!DossierDonnees::ContientBase(dossierBase))
        pourquoi = u"le répertoire de destination ne contient pas de base"_s;
    else if (baseNeuve)
        pourquoi = u"la base de destination vient d'être créée vide"_s;
    else if (!origine || origine->Identifiant != identifiant)
        pourquoi = u"rien ne prouve que la base de destination soit issue de ce déplacement"_s;
    if (!pourquoi.isEmpty())
        return false;
    const QString ecartee = QDir(dossierPrecedent).filePath(NomSourceEcartee());
    if (::unlink(Encode(ecartee).constData()) != 0) {
        pourquoi = OutilsDonnees::MessageSysteme(errno);
        return false;
    }
    ViderDossier(dossierPrecedent);
    MarqueDeplacement::RetirerOrigine(dossierBase);
    return true;
}

namespace {

// Why the checked copy of the folder must stay; empty when it may go, or when there is none. `memeFichier`: the
// database beside it is that very file, which its receipt then describes.
QString RaisonGarderCopie(const QString &dossier, bool &memeFichier)
{
    memeFichier = false;
    const QString copie = QDir(dossier).filePath(DeplacementBase::NomCopieVerifiee());
    struct stat infoCopie
    {
    };
    if (::stat(Encode(copie).constData(), &infoCopie) != 0)
        return {};
    // A rename through a hard link that stopped before removing the old name: one file under two names.
    struct stat infoBase
    {
    };
    if (::stat(Encode(Connexion::CheminBase(dossier)).constData(), &infoBase) == 0
        && infoBase.st_dev == infoCopie.st_dev && infoBase.st_ino == infoCopie.st_ino) {
        memeFichier = true;
        return {};
    }
    const std::optional<MarqueDeplacement> origine = MarqueDeplacement::LireOrigine(dossier);
    if (!origine || origine->Identifiant.isEmpty() || origine->De.isEmpty())
        return u"aucune provenance ne dit de quel déplacement elle vient"_s;
    if (!QFileInfo(origine->De).isDir())
        return u"son répertoire d'origine, « "_s + QDir::toNativeSeparators(origine->De)
            + u" », est inaccessible"_s;
    // Its move never set its source aside: the database there is whole and holds everything the copy holds.
    const std::optional<MarqueDeplacement> marque = MarqueDeplacement::Lire(origine->De);
    const bool ecartee = QFileInfo(QDir(origine->De).filePath(DeplacementBase::NomSourceEcartee())).isFile()
        && marque && marque->Identifiant == origine->Identifiant;
    if (DossierDonnees::ContientBase(origine->De) && !ecartee)
        return {};
    if (!ecartee)
        return u"son répertoire d'origine, « "_s + QDir::toNativeSeparators(origine->De)
            + u" », ne contient plus de base : cette copie peut être la seule complète"_s;
    return u"la base d'origine, dans « "_s + QDir::toNativeSeparators(origine->De)
        + u" », a été mise de côté par ce déplacement : cette copie peut être la seule complète"_s;
}

} // namespace

QStringList DeplacementBase::RetirerRestes(const QString &dossier, QString *pourquoiGardee)
{
    QStringList retires;
    if (pourquoiGardee)
        pourquoiGardee->clear();
    if (dossier.isEmpty())
        return retires;
    const QDir repertoire(dossier);
    const QStringList restes
        = repertoire.entryList({PrefixeCopie() + u"*"_s}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &nom : restes) {
        bool memeFichier = false;
        if (nom == NomCopieVerifiee()) {
            if (const QString raison = RaisonGarderCopie(dossier, memeFichier); !raison.isEmpty()) {
                if (pourquoiGardee)
                    *pourquoiGardee = raison;
                continue;
            }
        }
        if (!QFile::remove(repertoire.filePath(nom)))
            continue;
        retires << nom;
        // The receipt of a copy that went describes nothing here any more.
        if (nom == NomCopieVerifiee() && !memeFichier)
            MarqueDeplacement::RetirerOrigine(dossier);
    }
    return retires;
}

bool DeplacementBase::RetirerMarquePerimee(const QString &dossier)
{
    if (!QFileInfo::exists(QDir(dossier).filePath(MarqueDeplacement::NomFichier())))
        return false;
    PoigneesSqlite::Connexion verrou;
    // No wait: a move that holds the lock is in progress, and its marker is not stale.
    if (Verrouiller(verrou, Encode(Connexion::CheminBase(dossier)), 0) != SQLITE_OK)
        return false;
    const bool retiree = MarqueDeplacement::Retirer(dossier);
    Relacher(verrou);
    return retiree;
}
