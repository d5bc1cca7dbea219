#include "placement/ActesDonnees.h"

#include "placement/CacheEmpreintes.h"
#include "placement/DossierDonnees.h"
#include "placement/IdentiteBase.h"
#include "placement/MarqueDeplacement.h"
#include "placement/VerrouDeplacement.h"
#include "platform/EcritureAtomique.h"
#include "platform/Horloge.h"
#include "platform/OutilsDonnees.h"
#include "platform/SystemeFichiers.h"
#include "records/DebutFichier.h"
#include "records/Erreurs.h"
#include "storage/Connexion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

std::function<void(ActesDonnees::Point)> &Sonde()
{
    static std::function<void(ActesDonnees::Point)> sonde;
    return sonde;
}

void Sonder(ActesDonnees::Point point)
{
    if (Sonde())
        Sonde()(point);
}

QByteArray Encode(const QString &chemin)
{
    return QFile::encodeName(chemin);
}

// Sets a file of an earlier version's move aside under its name of DecisionDonnees::NomAncienneVersion, never in
// place of a file standing there (a person's, or one set aside before): the first free of that name and the same
// followed by "-2" to "-9". 0 or the errno (EEXIST when none is free: the file stays where it is).
int MettreDeCote(const QString &dossier, DecisionDonnees::Genre genre)
{
    const QByteArray de = Encode(QDir(dossier).filePath(DecisionDonnees::NomFichier(genre)));
    const QString vers = QDir(dossier).filePath(DecisionDonnees::NomAncienneVersion(genre));
    int erreur = ActesDonnees::RenommerSansRemplacer(de, Encode(vers));
    for (int rang = 2; erreur == EEXIST && rang <= 9; ++rang)
        erreur = ActesDonnees::RenommerSansRemplacer(de, Encode(vers + u'-' + QString::number(rang)));
    return erreur;
}

// True when `chemin` is one of the paths the caller holds.
bool Tenu(const QStringList &tenus, const QString &chemin)
{
    const QString propre = QDir::cleanPath(chemin);
    for (const QString &tenu : tenus) {
        if (!tenu.isEmpty() && QDir::cleanPath(tenu) == propre)
            return true;
    }
    return false;
}

// The shared lock of `dossier` taken with `partage`; refused: false with `raison` set, to `siDeplacement` when a
// move is at work there.
bool Partager(
    VerrouDeplacement &partage, const QString &dossier, const QString &siDeplacement, QString &raison)
{
    std::optional<DecisionDonnees::DeplacementEnCours> enCours;
    if (partage.Partager(dossier, enCours, raison))
        return true;
    if (enCours)
        raison = siDeplacement;
    return false;
}

} // namespace

ActesDonnees::GenreReste ActesDonnees::Reste(const QString &nom, QString *identifiant)
{
    QString vu;
    GenreReste genre = GenreReste::Aucun;
    const QString copie = PrefixeCopie();
    const QString essai = copie + u"essai-"_s;
    const QString marque = MarqueDeplacement::NomFichier() + u'.';
    const QString recu = MarqueDeplacement::NomFichierOrigine() + u'.';
    if (nom.startsWith(essai)) {
        vu = nom.mid(essai.size());
        if (vu.endsWith(u"-renomme"_s))
            vu.chop(8);
        genre = GenreReste::Essai;
    } else if (nom.startsWith(copie)) {
        vu = nom.mid(copie.size());
        genre = GenreReste::Copie;
    } else if (nom.startsWith(marque)) {
        vu = nom.mid(marque.size());
        genre = GenreReste::MarquePreparee;
    } else if (nom.startsWith(recu)) {
        vu = nom.mid(recu.size());
        genre = GenreReste::RecuPrepare;
    } else if (EcritureAtomique::EstTemporaire(nom, MarqueDeplacement::NomFichier())
        || EcritureAtomique::EstTemporaire(nom, MarqueDeplacement::NomFichierOrigine())) {
        return GenreReste::NoteTemporaire;
    }
    if (genre == GenreReste::Aucun || !IdentiteBase::EstIdentite(vu))
        return GenreReste::Aucun;
    if (identifiant)
        *identifiant = vu;
    return genre;
}

QString ActesDonnees::NomCopieTemporaire(const QString &identifiant)
{
    return PrefixeCopie() + identifiant;
}

QString ActesDonnees::NomEssai(const QString &identifiant)
{
    return PrefixeCopie() + u"essai-"_s + identifiant;
}

QString ActesDonnees::PrefixeCopie()
{
    return Connexion::NomFichierBase() + u".copie-"_s;
}

QString ActesDonnees::NomCopieVerifiee()
{
    return PrefixeCopie() + u"verifiee"_s;
}

QString ActesDonnees::NomSourceEcartee()
{
    return Connexion::NomFichierBase() + u".avant-deplacement"_s;
}

void ActesDonnees::RemplacerSonde(std::function<void(Point)> sonde)
{
    Sonde() = std::move(sonde);
}

int ActesDonnees::ViderDossier(const QString &dossier)
{
    const int fd = ::open(Encode(dossier).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int resultat = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    // EINVAL: a file system that cannot flush a folder, where there is nothing more to wait for.
    return resultat == EINVAL ? 0 : resultat;
}

int ActesDonnees::RenommerSansRemplacer(const QByteArray &de, const QByteArray &vers)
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

int ActesDonnees::Verrouiller(PoigneesSqlite::Connexion &poignee, const QByteArray &chemin, int attenteMs)
{
    sqlite3 *ouverte = nullptr;
    const int code = sqlite3_open_v2(
        chemin.constData(), &ouverte, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    poignee.reset(ouverte);
    if (code != SQLITE_OK)
        return code;
    CacheEmpreintes::Tenir(poignee.get(), QFile::decodeName(chemin));
    sqlite3_busy_timeout(poignee.get(), attenteMs);
    int resultat = sqlite3_exec(poignee.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (resultat == SQLITE_OK)
        resultat
            = sqlite3_exec(poignee.get(), "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    // Read under the lock, through the handle that holds it: what the snapshots give for this file meanwhile.
    if (resultat == SQLITE_OK)
        CacheEmpreintes::NoterIdentite(poignee.get(), IdentiteBase::Lire(poignee.get()));
    return resultat;
}

void ActesDonnees::Relacher(PoigneesSqlite::Connexion &poignee)
{
    if (!poignee)
        return;
    sqlite3_exec(poignee.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    poignee.reset();
}

bool ActesDonnees::Reprendre(const QString &dossier, bool accorde)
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

bool ActesDonnees::RemettreSource(const QString &dossier, QString *pourquoi)
{
    using namespace DecisionDonnees;
    const EtatDossier etat = DossierDonnees::Relever(dossier);
    QString raison;
    bool fait = false;
    if (!etat.SourceEcartee)
        raison = u"aucune base d'origine n'y est mise de côté"_s;
    else
        // The folder the marker names is read too: the source never comes back beside a database it became.
        fait = Executer({Acte::Remettre, false, etat.Chemin, etat.Marque ? etat.Marque->Vers : QString(),
                            Genre::SourceEcartee, *etat.SourceEcartee, {}, {}},
            raison);
    if (pourquoi)
        *pourquoi = raison;
    return fait;
}

bool ActesDonnees::Situer(const QString &dossier, const DecisionDonnees::IdentiteFichier &vue, bool copie,
    QString &raison, const QString &deplacement)
{
    raison.clear();
    // No move may begin on the folder meanwhile, nor be at work there.
    VerrouDeplacement partage;
    if (!Partager(partage, dossier, u"un déplacement de la base est en cours"_s, raison))
        return false;
    const QString fichier = Connexion::CheminBase(dossier);
    const auto memeFichier = [&fichier, &vue] {
        struct stat vu
        {
        };
        return ::stat(QFile::encodeName(fichier).constData(), &vu) == 0 && quint64(vu.st_ino) == vue.Noeud;
    };
    if (!memeFichier()) {
        raison = u"le fichier quillmare.sqlite a été remplacé depuis sa vérification"_s;
        return false;
    }
    const auto situer = [&](sqlite3 *db, int code) {
        if (code == SQLITE_OK) {
            IdentiteBase::Identite identite;
            code = memeFichier()
                ? IdentiteBase::Situer(db, {vue.Firme, vue.Generation, vue.Deplacement, vue.Dossier},
                    IdentiteBase::NoeudDossier(dossier), QDir::cleanPath(dossier), copie, identite,
                    deplacement)
                : SQLITE_MISMATCH;
        }
        if (code == SQLITE_MISMATCH)
            raison
                = u"la base a changé depuis sa vérification : un autre poste a pu répondre à cette question "_s
                  u"entre-temps"_s;
        else if (code != SQLITE_OK)
            raison = Connexion::Message(db);
        return code == SQLITE_OK;
    };
    // Through the connection the start read the file with, when it keeps one: the file is not opened again.
    if (const std::shared_ptr<Connexion> gardee = DossierDonnees::BaseGardee(fichier)) {
        try {
            const bool fait = gardee->AvecPoignee([&situer](sqlite3 *db) { return situer(db, SQLITE_OK); });
            gardee->RelireIdentite();
            return fait;
        } catch (const ErreurBaseDeDonnees &e) {
            raison = e.Message();
            return false;
        }
    }
    sqlite3 *ouverte = nullptr;
    const int ouverture = sqlite3_open_v2(QFile::encodeName(fichier).constData(), &ouverte,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    PoigneesSqlite::Connexion db(ouverte);
    CacheEmpreintes::Tenir(db.get(), fichier);
    if (ouverture == SQLITE_OK)
        sqlite3_busy_timeout(db.get(), 5000);
    const bool fait = situer(db.get(), ouverture);
    CacheEmpreintes::Lacher(db.get());
    return fait;
}

bool ActesDonnees::Executer(
    const DecisionDonnees::Retrait &acte, QString &pourquoi, const QStringList &tenusParLAppelant)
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
    Sonder(Point::AvantVerrous);

    // The locks: no move may be at work on the folders, nor begin while the act is done.
    const VerrousActe verrous = Verrous(acte, vuDossier, vuReference);
    std::vector<std::unique_ptr<VerrouDeplacement>> dossiers;
    for (const QString &dossier : verrous.Dossiers) {
        if (Tenu(tenusParLAppelant, dossier))
            continue;
        std::optional<DeplacementEnCours> enCours;
        QString refus;
        dossiers.push_back(std::make_unique<VerrouDeplacement>());
        if (!dossiers.back()->Partager(dossier, enCours, refus)) {
            pourquoi = enCours ? u"un déplacement en cours y travaille"_s : refus;
            return false;
        }
    }
    std::vector<PoigneesSqlite::Connexion> tenus(size_t(verrous.Fichiers.size()));
    // A database the start keeps a connection on is locked through it: it is not opened again.
    std::vector<std::shared_ptr<Connexion>> gardees;
    const auto relacher = [&tenus, &gardees] {
        for (auto &tenu : tenus)
            Relacher(tenu);
        for (const std::shared_ptr<Connexion> &gardee : gardees) {
            try {
                gardee->AvecPoignee(
                    [](sqlite3 *db) { return sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr); });
            } catch (const ErreurBaseDeDonnees &) {
                // Closed meanwhile: nothing is held any more.
            }
        }
    };
    const auto verrouillerGardee = [&gardees](const std::shared_ptr<Connexion> &gardee) {
        const Connexion::SansAttente sansAttente;
        int resultat = SQLITE_ERROR;
        try {
            resultat = gardee->AvecPoignee([](sqlite3 *db) {
                int code = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
                if (code == SQLITE_OK)
                    code = sqlite3_exec(db, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
                if (code == SQLITE_OK)
                    CacheEmpreintes::NoterIdentite(db, IdentiteBase::Lire(db));
                else
                    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                return code;
            });
        } catch (const ErreurBaseDeDonnees &) {
            resultat = SQLITE_ERROR;
        }
        if (resultat == SQLITE_OK)
            gardees.push_back(gardee);
        return resultat;
    };
    for (qsizetype i = 0; i < verrous.Fichiers.size(); ++i) {
        if (Tenu(tenusParLAppelant, verrous.Fichiers[i]) || !QFileInfo::exists(verrous.Fichiers[i]))
            continue;
        // No wait: a move that holds the lock is at work, and what it left is not left over.
        const std::shared_ptr<Connexion> gardee = DossierDonnees::GardeeSurLeFichier(verrous.Fichiers[i]);
        if ((gardee ? verrouillerGardee(gardee)
                    : Verrouiller(tenus[size_t(i)], Encode(verrous.Fichiers[i]), 0))
            != SQLITE_OK) {
            pourquoi = u"un déplacement en cours le tient verrouillé"_s;
            relacher();
            return false;
        }
    }

    // Under the locks: the rule and the identity once more, then the act. No file is read here: opening one that
    // this process holds locked would drop its locks; the digests are those kept from the first look, for files
    // whose identity, size and time have not changed since.
    const EtatDossier dossier = DossierDonnees::Relever(acte.Dossier, false);
    if (!verifier(dossier, DossierDonnees::Relever(acte.Reference, false))) {
        relacher();
        return false;
    }
    Sonder(Point::SousVerrous);
    const QString chemin = QDir(acte.Dossier).filePath(NomFichier(acte.Quoi));
    const QString cheminBase = Connexion::CheminBase(acte.Dossier);
    // A rename changes the file's change time, not its content: the digest kept before it is kept after it.
    const auto renommer = [](const QString &de, const QString &vers) {
        const QByteArray empreinte = CacheEmpreintes::Connue(de);
        const int resultat = RenommerSansRemplacer(Encode(de), Encode(vers));
        if (resultat == 0)
            CacheEmpreintes::Noter(vers, empreinte);
        return resultat;
    };
    int erreur = 0;
    switch (acte.Faire) {
    case Acte::Retirer:
    case Acte::Deblayer:
        if (::unlink(Encode(chemin).constData()) != 0 && errno != ENOENT)
            erreur = errno;
        break;
    case Acte::Reprendre:
    case Acte::Remettre:
        erreur = renommer(chemin, cheminBase);
        break;
    case Acte::Rendre:
    case Acte::Delaisser:
        erreur = renommer(cheminBase, chemin);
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
        // The receipt proved what went: it describes nothing any more. A copy used at the user's word is the
        // database although its receipt describes another file: the receipt goes, as it would disprove it.
        if (acte.Faire == Acte::Reprendre && acte.Accorde)
            MarqueDeplacement::RetirerOrigine(acte.Dossier);
        else if (acte.Faire == Acte::Retirer && acte.Quoi == Genre::SourceEcartee)
            MarqueDeplacement::RetirerOrigine(acte.Reference);
        else if (acte.Faire == Acte::Retirer && acte.Quoi == Genre::Copie
            && !(dossier.Base && *dossier.Base == acte.Attendue))
            MarqueDeplacement::RetirerOrigine(acte.Dossier);
    }
    relacher();
    // A file renamed or removed is no longer read through the connection kept on it.
    if (erreur == 0)
        DossierDonnees::FermerGardeesPerimees();
    if (erreur != 0)
        pourquoi = OutilsDonnees::MessageSysteme(erreur);
    return erreur == 0;
}

bool ActesDonnees::CopieReconnue(int fd, const QString &identifiant)
{
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0)
        return false;
    if (info.st_size == 0)
        return true;
    const std::optional<QByteArray> lu = DebutFichier::Lire(fd, 100);
    if (!lu || lu->size() != 100 || std::memcmp(lu->constData(), "SQLite format 3", 16) != 0)
        return false;
    const auto *entete = reinterpret_cast<const unsigned char *>(lu->constData());
    // The header's page size (1 stands for 65,536) and page count, which the engine keeps valid while the change
    // counter equals its "version valid for" number: a copy cut short holds fewer bytes.
    const qint64 page = entete[16] == 0 && entete[17] == 1 ? 65536 : (qint64(entete[16]) << 8) | entete[17];
    const auto entier = [&entete](int debut) {
        return (qint64(entete[debut]) << 24) | (qint64(entete[debut + 1]) << 16)
            | (qint64(entete[debut + 2]) << 8) | qint64(entete[debut + 3]);
    };
    const qint64 pages = entier(28);
    if (page >= 512 && pages > 0 && entier(24) == entier(92) && qint64(info.st_size) < page * pages)
        return true;
    // Through the descriptor that holds it: the file is not opened again.
    return IdentiteBase::LireDescripteur(fd).Deplacement == identifiant;
}

bool ActesDonnees::EssaiReconnu(int fd)
{
    char contenu[2] {};
    const ssize_t lus = ::pread(fd, contenu, sizeof contenu, 0);
    return lus == 0 || (lus == 1 && contenu[0] == 'x');
}

QStringList ActesDonnees::RetirerTemporaires(
    const QString &dossier, const QString &dossierTenu, QStringList *gardes)
{
    QStringList retires;
    if (dossier.isEmpty())
        return retires;
    const QDir repertoire(dossier);
    // A temporary copy or a probe goes only when it holds what its move writes: any other file under such a name
    // (a person's, whatever it holds) stays.
    const auto reconnu = [&repertoire, gardes](
                             const QString &nom, int fd, GenreReste genre, const QString &identifiant) {
        const bool sien = genre == GenreReste::Essai ? EssaiReconnu(fd) : CopieReconnue(fd, identifiant);
        if (!sien && gardes)
            *gardes << nom;
        return sien;
    };
    // A file that its writer still holds (flock) stays: a copy being written, a probe being tried, a note being
    // staged. A note goes only when it holds what a move writes there: nothing yet, or a note of that move.
    const auto retirerLibre = [&repertoire, &retires, &reconnu](const QString &nom,
                                  const QString &identifiantNote, GenreReste genre = GenreReste::Aucun,
                                  const std::function<bool(const QJsonObject &)> &garder = {}) {
        const QByteArray chemin = Encode(repertoire.filePath(nom));
        const int fd
            = SystemeFichiers::Ouvrir(chemin.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat info
        {
        };
        const bool libre
            = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        bool ecrit = true;
        if (libre && (genre == GenreReste::Copie || genre == GenreReste::Essai))
            ecrit = reconnu(nom, fd, genre, identifiantNote);
        else if (libre && info.st_size > 0) {
            // The note is read through the descriptor that holds it: it is not opened again.
            QByteArray texte(qsizetype(std::min<off_t>(info.st_size, 64 * 1024)), '\0');
            const ssize_t lus = ::pread(fd, texte.data(), size_t(texte.size()), 0);
            const QJsonObject note
                = QJsonDocument::fromJson(texte.left(qsizetype(std::max<ssize_t>(lus, 0)))).object();
            ecrit = note.contains(u"vers"_s)
                && (identifiantNote.isEmpty() || note.value(u"id"_s).toString() == identifiantNote)
                && !(garder && garder(note));
        } else if (libre && garder)
            ecrit = !garder(QJsonObject());
        if (libre && ecrit && ::unlink(chemin.constData()) == 0)
            retires << nom;
        ::close(fd);
    };
    const QDir::Filters filtres = QDir::Files | QDir::Hidden | QDir::System;
    const QStringList noms = repertoire.entryList(filtres);
    // A note staged by a move of this folder, or written under a hidden temporary name, that never took its name: the
    // move was killed, unless one is at work on the folder now.
    const bool deplacementIci = QDir::cleanPath(dossier) != QDir::cleanPath(dossierTenu)
        && VerrouDeplacement::EnCours(dossier).has_value();
    for (const QString &nom : noms) {
        QString identifiant;
        switch (Reste(nom, &identifiant)) {
        case GenreReste::Aucun:
            break;
        case GenreReste::Copie:
        case GenreReste::Essai:
            retirerLibre(nom, identifiant, Reste(nom));
            break;
        case GenreReste::NoteTemporaire:
            if (!deplacementIci)
                retirerLibre(nom, QString());
            break;
        case GenreReste::MarquePreparee:
            if (!deplacementIci)
                retirerLibre(nom, identifiant);
            break;
        case GenreReste::RecuPrepare:
            // Still under its move's own name: the move stopped before giving it the receipt's name, unless it is
            // at work now (its source folder's lock is held).
            retirerLibre(nom, identifiant, GenreReste::RecuPrepare, [&dossierTenu](const QJsonObject &note) {
                const QString de = note.value(u"de"_s).toString();
                const bool tenuParLAppelant
                    = !dossierTenu.isEmpty() && QDir::cleanPath(de) == QDir::cleanPath(dossierTenu);
                return !de.isEmpty() && !tenuParLAppelant && VerrouDeplacement::EnCours(de).has_value();
            });
            break;
        }
    }
    return retires;
}

namespace {

// What a database file says of itself, as a snapshot records it.
DecisionDonnees::IdentiteFichier IdentiteLue(const QString &fichier)
{
    const IdentiteBase::Identite lue = IdentiteBase::LireFichier(fichier);
    DecisionDonnees::IdentiteFichier identite;
    identite.Firme = lue.Firme;
    identite.Generation = lue.Connue() ? lue.Generation : -1;
    return identite;
}

} // namespace

QStringList ActesDonnees::RetirerRestes(
    const QString &dossier, QString *pourquoiGardee, const QString &dossierTenu, QStringList *gardes)
{
    using namespace DecisionDonnees;
    if (pourquoiGardee)
        pourquoiGardee->clear();
    QStringList retires = RetirerTemporaires(dossier, dossierTenu, gardes);
    const EtatDossier etat = DossierDonnees::Relever(dossier);
    if (!etat.Copie) {
        // A receipt that describes no file here (its move stopped before its copy was checked in) would refuse every
        // later move into the folder; one whose copy is still being written (locked, so still there) stays.
        if (DecisionDonnees::RecuSeul(etat)) {
            const QDir repertoire(dossier);
            bool decrit = false;
            for (const QString &nom : repertoire.entryList(QDir::Files | QDir::Hidden | QDir::System))
                decrit = decrit
                    || (Reste(nom) == GenreReste::Copie
                        && ((etat.Recu->Fichier.Connue()
                                && DossierDonnees::Identite(repertoire.filePath(nom)) == etat.Recu->Fichier)
                            || (!etat.Recu->Fichier.Firme.isEmpty()
                                && !CacheEmpreintes::EstTenu(repertoire.filePath(nom))
                                && ProuveParContenu(
                                    etat.Recu->Fichier, IdentiteLue(repertoire.filePath(nom))))));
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
        && Executer({acte, false, etat.Chemin, reference, Genre::Copie, *etat.Copie, {}, {}}, pourquoi,
            QStringList {dossierTenu}))
        retires << (acte == Acte::Ecarter ? NomAncienneVersion(Genre::Copie) : NomCopieVerifiee());
    else if (pourquoiGardee)
        *pourquoiGardee = pourquoi;
    return retires;
}
