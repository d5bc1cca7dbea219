#include "placement/DossierDonnees.h"

#include "placement/CacheEmpreintes.h"
#include "placement/IdentiteBase.h"
#include "placement/MarqueDeplacement.h"
#include "placement/VerrouDeplacement.h"
#include "platform/OutilsDonnees.h"
#include "records/Erreurs.h"
#include "storage/Connexion.h"
#include "storage/PoigneesSqlite.h"
#include "storage/ScriptsSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <memory>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace DossierDonnees {

bool ContientBase(const QString &dossier)
{
    if (dossier.isEmpty())
        return false;
    return QFileInfo::exists(QDir(dossier).filePath(Connexion::NomFichierBase()));
}

DecisionDonnees::IdentiteFichier Identite(const QString &fichier)
{
    struct stat info
    {
    };
    if (fichier.isEmpty() || ::lstat(QFile::encodeName(fichier).constData(), &info) != 0)
        return {};
    return {quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size), {}};
}

QByteArray Empreinte(const QString &fichier)
{
    return CacheEmpreintes::Lire(fichier);
}

namespace {

// The size of the engine's header: a shorter file is no database.
constexpr qint64 kEnTeteBase = 100;

// What a SQLite database holds, by its catalogue and its client files, read through `base`.
DecisionDonnees::Nature NatureLue(sqlite3 *base)
{
    using DecisionDonnees::Nature;
    const auto compter = [base](const char *requete) -> std::optional<qint64> {
        sqlite3_stmt *instruction = nullptr;
        if (sqlite3_prepare_v2(base, requete, -1, &instruction, nullptr) != SQLITE_OK)
            return std::nullopt;
        const PoigneesSqlite::Instruction tenue(instruction);
        if (sqlite3_step(instruction) != SQLITE_ROW)
            return std::nullopt;
        return sqlite3_column_int64(instruction, 0);
    };
    const std::optional<qint64> tables = compter("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'");
    if (!tables)
        return Nature::Illisible;
    if (*tables == 0)
        return Nature::SansTables;
    if (compter("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'dossier'").value_or(0)
        == 0) {
        // A database of a newer version may name its tables otherwise: its schema_version above this version's
        // makes it Quillmare's, which the migration refuses in its own words. Another program's table of that name
        // never counts.
        const bool recente = compter("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND "
                                     "name = 'schema_version'")
                                 .value_or(0)
                > 0
            && compter("SELECT MAX(version) FROM schema_version").value_or(0)
                > ScriptsSchema::VersionSchemaCible();
        return recente ? Nature::Quillmare : Nature::AutreProgramme;
    }
    const std::optional<qint64> dossiers = compter("SELECT COUNT(*) FROM dossier");
    if (!dossiers)
        return Nature::Illisible;
    return *dossiers == 0 ? Nature::QuillmareVide : Nature::Quillmare;
}

// The connections the start's snapshots read the database files through, kept for the start: its acts lock the
// files through them, and the start works with the one on its database (PrendreBaseGardee), so that each file is
// opened once.
struct ConnexionGardee
{
    quint64 Noeud = 0;
    std::shared_ptr<Connexion> Base;
    QString ErreurPragma;
};

struct Gardees
{
    std::mutex Garde;
    // By the file's cleaned path.
    QHash<QString, ConnexionGardee> Fichiers;
    // Once handed over (PrendreBaseGardee), until the start's end: what the start's acts lock through.
    QString FichierRemis;
    quint64 NoeudRemis = 0;
    std::weak_ptr<Connexion> Remise;
    // While a start runs (GardeDemarrage): every snapshot keeps what it reads.
    int Demarrages = 0;
};

Gardees &LesGardees()
{
    // Never destroyed: what it holds is closed by LacherBaseGardee, at the start's end.
    static Gardees *const gardee = new Gardees;
    return *gardee;
}

// The connection kept on `fichier` while its name still leads to the file it was opened on; nothing otherwise.
// `parFichier`: or the one kept on that very file under another name (a link, which the engine opens under the
// name it leads to), for the locks alone.
std::shared_ptr<Connexion> Trouver(const QString &fichier, bool parFichier = false)
{
    const QString propre = QDir::cleanPath(fichier);
    const DecisionDonnees::IdentiteFichier vu = Identite(propre);
    if (!vu.Connue())
        return {};
    Gardees &gardees = LesGardees();
    const std::lock_guard verrou(gardees.Garde);
    const auto valable = [&vu](const std::shared_ptr<Connexion> &base, const QString &nom, quint64 noeud) {
        return base && base->EstOuverte() && base->Chemin() == nom && noeud == vu.Noeud
            && Identite(nom).Noeud == noeud;
    };
    if (const auto trouvee = gardees.Fichiers.constFind(propre);
        trouvee != gardees.Fichiers.cend() && valable(trouvee->Base, propre, trouvee->Noeud))
        return trouvee->Base;
    if (gardees.FichierRemis == propre && valable(gardees.Remise.lock(), propre, gardees.NoeudRemis))
        return gardees.Remise.lock();
    if (!parFichier)
        return {};
    const auto meme = [&vu](const QString &nom) {
        const DecisionDonnees::IdentiteFichier autre = Identite(nom);
        return autre.Connue() && autre.Noeud == vu.Noeud && autre.Peripherique == vu.Peripherique;
    };
    for (auto it = gardees.Fichiers.cbegin(); it != gardees.Fichiers.cend(); ++it) {
        if (meme(it.key()) && valable(it->Base, it.key(), it->Noeud))
            return it->Base;
    }
    if (!gardees.FichierRemis.isEmpty() && meme(gardees.FichierRemis)
        && valable(gardees.Remise.lock(), gardees.FichierRemis, gardees.NoeudRemis))
        return gardees.Remise.lock();
    return {};
}

// What a SQLite database file holds: through the connection the start keeps on it, else read without touching it
// (opened read-only as a file that nobody changes: no lock taken, no journal replayed, nothing created), never
// while this process holds it by other means.
DecisionDonnees::Nature NatureBase(const QString &fichier)
{
    using DecisionDonnees::Nature;
    if (const std::shared_ptr<Connexion> gardee = Trouver(fichier)) {
        const Connexion::SansAttente sansAttente;
        try {
            const Nature nature = gardee->AvecPoignee([](sqlite3 *db) { return NatureLue(db); });
            if (!sansAttente.Rencontree())
                return nature;
        } catch (const ErreurBaseDeDonnees &) {
        }
        return Nature::Quillmare;
    }
    if (CacheEmpreintes::EstTenu(fichier))
        return Nature::Quillmare;
    PoigneesSqlite::Connexion base;
    if (IdentiteBase::OuvrirSansToucher(fichier, base) != SQLITE_OK)
        return Nature::Illisible;
    return NatureLue(base.get());
}

// Opens and keeps a connection on the database file `fichier`, seen as the inode `noeud`, unless one is kept on it
// already; the connection reads what the database says of itself (CacheEmpreintes::IdentiteTenue). Nothing is kept
// when the file cannot be opened as a database, holds a journal to replay (only the connection that works with it
// replays it), is held by another lock of this process, or is no longer that inode once open: the snapshot then
// reads it as any other file.
void Garder(const QString &fichier, quint64 noeud)
{
    Gardees &gardees = LesGardees();
    std::shared_ptr<Connexion> ancienne;
    {
        const std::lock_guard verrou(gardees.Garde);
        if (const auto trouvee = gardees.Fichiers.constFind(fichier);
            trouvee != gardees.Fichiers.cend() && trouvee->Noeud == noeud)
            ancienne = trouvee->Base;
    }
    // Kept already: read again through it, as an act of the start (another handle) may have written since.
    if (ancienne) {
        const Connexion::SansAttente sansAttente;
        ancienne->RelireIdentite();
        if (!sansAttente.Rencontree())
            return;
    }
    {
        const std::lock_guard verrou(gardees.Garde);
        ancienne = gardees.Fichiers.take(fichier).Base;
    }
    if (ancienne)
        ancienne->Fermer();
    // A "-wal" is a journal too: a connection of this process would write it back into the file when it closes.
    if (QFileInfo::exists(fichier + u"-journal"_s) || QFileInfo::exists(fichier + u"-wal"_s)
        || CacheEmpreintes::EstTenu(fichier))
        return;
    std::shared_ptr<Connexion> base;
    QString erreurPragma;
    // The snapshot never waits for a lock held elsewhere: the file is then read as any other, without one.
    const Connexion::SansAttente sansAttente;
    try {
        // The database's own name gets the connection the start works with; the other files are only read and
        // locked.
        base = QFileInfo(fichier).fileName() == Connexion::NomFichierBase()
            ? Connexion::OuvrirBase(QFileInfo(fichier).path(), &erreurPragma, false)
            : Connexion::Ouvrir(fichier, false);
    } catch (const ErreurBaseDeDonnees &) {
        return;
    }
    if (sansAttente.Rencontree() || Identite(fichier).Noeud != noeud) {
        base->Fermer();
        return;
    }
    const std::lock_guard verrou(gardees.Garde);
    gardees.Fichiers.insert(fichier, {noeud, std::move(base), erreurPragma});
}

} // namespace

Ouverture VerifierOuverture(Connexion &base, const DecisionDonnees::IdentiteFichier &vue)
{
    const DecisionDonnees::IdentiteFichier fichier = Identite(base.Chemin());
    if (vue.Connue() && !(fichier.Connue() && fichier == vue))
        return Ouverture::Remplacee;
    const IdentiteBase::Identite ouverte = IdentiteBase::Lire(base);
    if (!vue.Firme.isEmpty())
        return ouverte.Firme == vue.Firme && ouverte.Generation == vue.Generation ? Ouverture::LaBaseVue
                                                                                  : Ouverture::Remplacee;
    if (ouverte.Connue())
        return Ouverture::LaBaseVue;
    // No identity: a database of an earlier version (its client files' table) or of a newer one, an empty file or
    // one without a table (a database to make), or another program's, which the migration must never write into.
    // What it is, read as the snapshots read it (NatureLue).
    using DecisionDonnees::Nature;
    Nature nature = Nature::Illisible;
    try {
        nature = base.AvecPoignee([](sqlite3 *db) { return NatureLue(db); });
    } catch (const ErreurBaseDeDonnees &) {
        return Ouverture::AutreProgramme;
    }
    switch (nature) {
    case Nature::SansTables:
    case Nature::QuillmareVide:
    case Nature::Quillmare:
        return Ouverture::LaBaseVue;
    case Nature::PasUneBase:
    case Nature::Illisible:
    case Nature::AutreProgramme:
        break;
    }
    return Ouverture::AutreProgramme;
}

GardeDemarrage::GardeDemarrage()
{
    Gardees &gardees = LesGardees();
    const std::lock_guard verrou(gardees.Garde);
    ++gardees.Demarrages;
}

GardeDemarrage::~GardeDemarrage()
{
    {
        Gardees &gardees = LesGardees();
        const std::lock_guard verrou(gardees.Garde);
        --gardees.Demarrages;
    }
    LacherBaseGardee();
}

std::shared_ptr<Connexion> PrendreBaseGardee(const QString &dossier, QString *erreurPragma)
{
    const QString fichier = Connexion::CheminBase(QDir::cleanPath(dossier));
    Gardees &gardees = LesGardees();
    std::shared_ptr<Connexion> base;
    ConnexionGardee gardee;
    {
        const std::lock_guard verrou(gardees.Garde);
        gardee = gardees.Fichiers.take(fichier);
    }
    base = std::move(gardee.Base);
    if (!base)
        return {};
    if (Identite(fichier).Noeud != gardee.Noeud) {
        base->Fermer();
        return {};
    }
    if (erreurPragma)
        *erreurPragma = gardee.ErreurPragma;
    const std::lock_guard verrou(gardees.Garde);
    gardees.FichierRemis = fichier;
    gardees.NoeudRemis = gardee.Noeud;
    gardees.Remise = base;
    return base;
}

std::shared_ptr<Connexion> BaseGardee(const QString &fichier)
{
    return Trouver(fichier);
}

std::shared_ptr<Connexion> GardeeSurLeFichier(const QString &fichier)
{
    return Trouver(fichier, true);
}

void FermerGardeesPerimees()
{
    Gardees &gardees = LesGardees();
    QList<std::shared_ptr<Connexion>> perimees;
    {
        const std::lock_guard verrou(gardees.Garde);
        for (auto it = gardees.Fichiers.begin(); it != gardees.Fichiers.end();) {
            if (Identite(it.key()).Noeud != it->Noeud) {
                perimees << it->Base;
                it = gardees.Fichiers.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const std::shared_ptr<Connexion> &base : std::as_const(perimees))
        base->Fermer();
}

void LacherBaseGardee()
{
    Gardees &gardees = LesGardees();
    QHash<QString, ConnexionGardee> fichiers;
    {
        const std::lock_guard verrou(gardees.Garde);
        gardees.Remise.reset();
        gardees.FichierRemis.clear();
        gardees.NoeudRemis = 0;
        fichiers.swap(gardees.Fichiers);
    }
    for (const ConnexionGardee &gardee : std::as_const(fichiers))
        gardee.Base->Fermer();
}

DecisionDonnees::EtatDossier Relever(const QString &dossier, bool lireContenu, bool garder)
{
    using namespace DecisionDonnees;
    EtatDossier etat;
    if (dossier.isEmpty())
        return etat;
    etat.Chemin = QDir::cleanPath(dossier);
    const QDir repertoire(etat.Chemin);
    etat.Accessible = QFileInfo(etat.Chemin).isDir() && repertoire.isReadable();
    if (!etat.Accessible)
        return etat;
    etat.Noeud = IdentiteBase::NoeudDossier(etat.Chemin, &etat.NoeudAncien);
    const auto fichier = [&repertoire](const QString &nom) -> std::optional<IdentiteFichier> {
        const QString chemin = repertoire.filePath(nom);
        if (!QFileInfo::exists(chemin) && !QFileInfo(chemin).isSymLink())
            return std::nullopt;
        return Identite(chemin);
    };
    etat.Base = fichier(Connexion::NomFichierBase());
    etat.Copie = fichier(NomFichier(Genre::Copie));
    etat.SourceEcartee = fichier(NomFichier(Genre::SourceEcartee));
    const auto note = [](const std::optional<MarqueDeplacement> &lue) -> std::optional<Note> {
        if (!lue)
            return std::nullopt;
        IdentiteFichier decrit = IdentiteFichier::DepuisTexte(lue->Fichier);
        decrit.Taille = lue->Taille;
        decrit.Empreinte = lue->Empreinte.toLatin1();
        decrit.Firme = lue->Firme;
        decrit.Generation = lue->Generation;
        // This version's notes describe the file that bears their move's identifier.
        if (!lue->Firme.isEmpty())
            decrit.Deplacement = lue->Identifiant;
        return Note {lue->Identifiant, QDir::cleanPath(lue->Vers),
            lue->De.isEmpty() ? QString() : QDir::cleanPath(lue->De), decrit, lue->Le, lue->Poste,
            lue->Retour};
    };
    etat.Marque = note(MarqueDeplacement::Lire(etat.Chemin));
    etat.Recu = note(MarqueDeplacement::LireOrigine(etat.Chemin));
    // The database files the start reads, it reads through the connections it then locks and works with (Garder): each
    // file is opened once. Not a file whose content a note of the previous version asks for: that digest is read
    // from the file itself, which a connection of this process must not hold meanwhile.
    bool gardant = garder;
    {
        Gardees &gardees = LesGardees();
        const std::lock_guard verrou(gardees.Garde);
        gardant = gardant || gardees.Demarrages > 0;
    }
    if (gardant && lireContenu) {
        const auto garderFichier = [&repertoire](const std::optional<IdentiteFichier> &vu, const QString &nom,
                                       std::initializer_list<const std::optional<Note> *> notes) {
            if (!vu || vu->Taille < kEnTeteBase)
                return;
            for (const std::optional<Note> *lue : notes) {
                if (*lue && (*lue)->Fichier.Firme.isEmpty() && !(*lue)->Fichier.Empreinte.isEmpty())
                    return;
            }
            Garder(repertoire.filePath(nom), vu->Noeud);
        };
        garderFichier(etat.Base, Connexion::NomFichierBase(), {&etat.Marque, &etat.Recu});
        garderFichier(etat.Copie, NomFichier(Genre::Copie), {&etat.Recu});
        garderFichier(etat.SourceEcartee, NomFichier(Genre::SourceEcartee), {&etat.Marque});
    }
    // What each database file says of itself: read from the file, or from its holder when this process holds it.
    const auto identite = [&repertoire](std::optional<IdentiteFichier> &vu, const QString &nom) {
        // Shorter than the engine's header: no database, no identity, nothing to open.
        if (!vu || vu->Taille < kEnTeteBase)
            return;
        const QString chemin = repertoire.filePath(nom);
        const IdentiteBase::Identite lue = CacheEmpreintes::EstTenu(chemin)
            ? CacheEmpreintes::IdentiteTenue(chemin)
            : CacheEmpreintes::LireIdentite(chemin);
        vu->Firme = lue.Firme;
        vu->Generation = lue.Connue() ? lue.Generation : -1;
        vu->Deplacement = lue.Deplacement;
        vu->Dossier = lue.Dossier;
        vu->CheminDossier = lue.Chemin;
        vu->Compteur = lue.Compteur;
    };
    identite(etat.Base, Connexion::NomFichierBase());
    identite(etat.Copie, NomFichier(Genre::Copie));
    identite(etat.SourceEcartee, NomFichier(Genre::SourceEcartee));
    // A file under the name of a set-aside source or of a checked copy is one only by what it holds: a database and,
    // when it bears this version's identity, the firm of the note of the move it belongs to (the marker, the
    // receipt), which a move writes before the file takes that name. Anything else (a person's note, an old backup
    // kept under that name with no move's note beside it) is not part of the snapshot: never opened as the data,
    // moved, removed, nor let stand in the way. (The identifier a held file bears may be older than the snapshot's
    // reading of it: the firm is what is compared.)
    const auto trace = [&repertoire, lireContenu](std::optional<IdentiteFichier> &vu, const QString &nom,
                           const std::optional<Note> &lue) {
        if (!vu)
            return;
        bool garde = vu->Taille >= kEnTeteBase;
        if (garde && !vu->Firme.isEmpty() && lue && !lue->Fichier.Firme.isEmpty())
            garde = lue->Fichier.Firme == vu->Firme;
        else if (garde && !vu->Firme.isEmpty() && !lue)
            garde = false;
        else if (garde && vu->Firme.isEmpty())
            garde = CacheEmpreintes::EstBase(repertoire.filePath(nom), lireContenu) != false;
        if (!garde)
            vu.reset();
    };
    trace(etat.SourceEcartee, NomFichier(Genre::SourceEcartee), etat.Marque);
    trace(etat.Copie, NomFichier(Genre::Copie), etat.Recu);
    // The content of a file is read only where a note of an earlier version (a size and a digest, no identity) could
    // be proved by it: the database of a folder that nothing of such a note describes is never read. What the reading of the database shows of its header is kept.
    std::optional<bool> baseSqlite;
    const auto contenu = [&repertoire, lireContenu](std::optional<IdentiteFichier> &vu, const QString &nom,
                             std::initializer_list<const std::optional<Note> *> notes,
                             std::optional<bool> *estBase = nullptr) {
        if (!vu || vu->Taille < 0)
            return;
        for (const std::optional<Note> *lue : notes) {
            // A note that carries the firm's identity proves by it alone: its file's content is never read for it,
            // whatever digest it also records.
            if (*lue && (*lue)->Fichier.Firme.isEmpty() && !(*lue)->Fichier.Empreinte.isEmpty()
                && (*lue)->Fichier.Taille == vu->Taille) {
                const QString chemin = repertoire.filePath(nom);
                vu->Empreinte
                    = lireContenu ? CacheEmpreintes::Lire(chemin, estBase) : CacheEmpreintes::Connue(chemin);
                return;
            }
        }
    };
    contenu(etat.Base, Connexion::NomFichierBase(), {&etat.Marque, &etat.Recu}, &baseSqlite);
    contenu(etat.Copie, NomFichier(Genre::Copie), {&etat.Recu});
    contenu(etat.SourceEcartee, NomFichier(Genre::SourceEcartee), {&etat.Marque});
    etat.EnCours = VerrouDeplacement::EnCours(etat.Chemin);
    // A file under a note's name that cannot be read as one is no note (notes are written whole under a staging
    // name, then renamed): a person's file, left alone.
    // Beside what a move left, a file under the database's name that is not a database is not the folder's: its
    // first bytes are read once (with its content when that was read above), never while this process holds it.
    if (etat.Base && TraceDeDeplacement(etat)) {
        if (!baseSqlite)
            baseSqlite
                = CacheEmpreintes::EstBase(repertoire.filePath(Connexion::NomFichierBase()), lireContenu);
        if (baseSqlite == false) {
            etat.NonBase = etat.Base;
            etat.Base.reset();
        }
    }
    // A database there that those traces do not prove is not the folder's either; what it is, for the question.
    etat = SansBaseNonProuvee(std::move(etat));
    if (etat.NonBase && etat.NatureNonBase == Nature::Quillmare && lireContenu)
        etat.NatureNonBase = NatureBase(repertoire.filePath(Connexion::NomFichierBase()));
    return etat;
}

DecisionDonnees::Instantane ReleverInstantane(const QString &dossier, const QString &precedent,
    bool iniPresent, bool dossierChoisi, bool baseVideVoulue)
{
    DecisionDonnees::Instantane instantane;
    instantane.IniPresent = iniPresent;
    instantane.DossierChoisi = dossierChoisi;
    instantane.BaseVideVoulue = baseVideVoulue;
    instantane.Dossier = Relever(dossier, true, true);
    if (!precedent.isEmpty() && QDir::cleanPath(precedent) != instantane.Dossier.Chemin)
        instantane.Precedent = Relever(precedent);
    if (instantane.Dossier.Recu && !instantane.Dossier.Recu->De.isEmpty())
        instantane.Origine = Relever(instantane.Dossier.Recu->De);
    if (instantane.Dossier.Marque && !instantane.Dossier.Marque->Vers.isEmpty()) {
        DecisionDonnees::EtatDossier suivi = Relever(instantane.Dossier.Marque->Vers);
        instantane.MarqueSuivie = instantane.Dossier.Marque;
        for (int saut = 0;
             saut < 8 && !suivi.Base && !suivi.Copie && suivi.Marque && !suivi.Marque->Vers.isEmpty();
             ++saut) {
            instantane.MarqueSuivie = suivi.Marque;
            // Back to the folder itself: the data came back by the moves the markers tell, and that folder is
            // already in the snapshot.
            if (QDir::cleanPath(suivi.Marque->Vers) == instantane.Dossier.Chemin) {
                suivi = instantane.Dossier;
                break;
            }
            suivi = Relever(suivi.Marque->Vers);
        }
        instantane.Suivi = suivi;
    }
    return instantane;
}

QString TextePlein(int erreur)
{
    return u"Ce répertoire est plein : la base ne peut pas y être placée. "_s
        + OutilsDonnees::PhraseComplete(OutilsDonnees::MessageSysteme(erreur));
}

bool CreerDossier(const QString &dossier, QString &raison)
{
    raison.clear();
    QString chemin = OutilsDonnees::CheminNettoye(dossier);
    // The missing folders, deepest first.
    QStringList manquants;
    while (!chemin.isEmpty() && !QFileInfo::exists(chemin)) {
        manquants << chemin;
        const QString parent = QFileInfo(chemin).absolutePath();
        if (parent == chemin)
            break;
        chemin = parent;
    }
    QStringList crees;
    for (auto it = manquants.crbegin(); it != manquants.crend(); ++it) {
        if (::mkdir(QFile::encodeName(*it).constData(), 0777) == 0) {
            crees << *it;
            continue;
        }
        const int erreur = errno;
        if (erreur == EEXIST)
            continue;
        raison = OutilsDonnees::MessageSysteme(erreur);
        for (auto cree = crees.crbegin(); cree != crees.crend(); ++cree)
            ::rmdir(QFile::encodeName(*cree).constData());
        return false;
    }
    if (!QFileInfo(dossier).isDir()) {
        raison = OutilsDonnees::MessageSysteme(ENOTDIR);
        return false;
    }
    return true;
}

QString RaisonCheminRefuse(const QString &chemin)
{
    bool controle = false;
    for (const QChar c : chemin) {
        if (c.category() == QChar::Other_Control)
            controle = true;
    }
    if (controle || chemin != chemin.trimmed())
        return u"Ce chemin ne peut pas être inscrit dans quillmare.ini : il contient un caractère de "
               u"contrôle "
               u"ou commence ou finit par un espace. Choisissez un autre répertoire."_s;
    return {};
}

} // namespace DossierDonnees
