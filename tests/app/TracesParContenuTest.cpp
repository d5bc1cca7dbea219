#include "OutilsDemarrage.h"
#include "app/Demarrage.h"
#include "placement/IdentiteBase.h"
#include "placement/MarqueDeplacement.h"
#include "platform/Horloge.h"
#include "platform/SystemeFichiers.h"
#include "records/Dossier.h"
#include "storage/Connexion.h"
#include "storage/DossierRepository.h"
#include "storage/Environnement.h"
#include "storage/MigrationRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <tuple>

using namespace Qt::Literals::StringLiterals;
using Bouton = Dialogues::Bouton;
using TestApp::MachineFactice;

namespace {

QByteArray Octets(const QString &fichier)
{
    QFile f(fichier);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Ecrire(const QString &fichier, const QByteArray &contenu)
{
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(contenu), contenu.size());
}

QStringList Noms()
{
    QStringList noms;
    for (const Dossier &d : DossierRepository(Environnement::Base).ListerTous())
        noms << d.RaisonSociale;
    return noms;
}

// The system calls behind folder numbers replaced for a test, the system's own back when it ends.
struct AppelsRemplaces
{
    explicit AppelsRemplaces(const SystemeFichiers::Appels &appels)
    {
        SystemeFichiers::RemplacerAppels(appels);
    }
    ~AppelsRemplaces() { SystemeFichiers::RemplacerAppels({}); }
    AppelsRemplaces(const AppelsRemplaces &) = delete;
    AppelsRemplaces &operator=(const AppelsRemplaces &) = delete;
};

class TracesParContenuTest : public ::testing::Test
{
protected:
    TracesParContenuTest()
    {
        Horloge::Remplacer(QDateTime(QDate(2026, 12, 13), QTime(2, 10)));
        machine.EcrireIni("[CHEMINS]\r\nDONNEES=" + S.toUtf8() + "\r\n");
    }
    ~TracesParContenuTest() override { Horloge::Remplacer(std::nullopt); }

    // The firm's database in `dossier`, with one client file, given its identity by a first start there.
    void Cabinet(const QString &dossier)
    {
        QDir().mkpath(dossier);
        {
            auto base = Connexion::OuvrirBase(dossier);
            ASSERT_TRUE(MigrationRunner(base).Appliquer());
            Dossier d;
            d.RaisonSociale = u"Boulangerie Martin"_s;
            d.CompteAttente = u"471000"_s;
            ASSERT_TRUE(DossierRepository(base).Enregistrer(&d));
        }
        machine.EcrireIni("[CHEMINS]\r\nDONNEES=" + dossier.toUtf8() + "\r\n");
        ASSERT_TRUE(Demarrage::Demarrer());
        TestApp::ViderEnvironnement();
    }

    MachineFactice machine;
    bool mLocal = false;
    const QString S = machine.Chemin(u"partage/cabinet"_s);
    const QString T = machine.Chemin(u"partage/copie"_s);
};

// A person's file under each name a move uses, holding a note, nothing, or an old backup of the firm's database: the
// start opens the live database without a question, and the file stays as it was, renamed over nothing.
TEST_F(TracesParContenuTest, FichierPersonnelSousUnNomDeTraceLaisse)
{
    Cabinet(S);
    const QByteArray sauvegarde = Octets(Connexion::CheminBase(S));
    const QStringList noms {u"quillmare.sqlite.avant-deplacement"_s, u"quillmare.sqlite.copie-verifiee"_s,
        MarqueDeplacement::NomFichier(), MarqueDeplacement::NomFichierOrigine()};
    const struct
    {
        const char *Cas;
        QByteArray Contenu;
    } contenus[] = {
        {"note", "Sauvegarde faite avant le déménagement du cabinet, à garder jusqu'en mars.\n"},
        {"vide", {}},
        {"ancienne sauvegarde", sauvegarde},
    };
    for (const QString &nom : noms) {
        for (const auto &c : contenus) {
            SCOPED_TRACE(nom.toStdString() + " / " + c.Cas);
            const QString fichier = QDir(S).filePath(nom);
            Ecrire(fichier, c.Contenu);
            // A file set aside earlier stands under the name an earlier version's trace would be moved to.
            const QString ancienne = fichier.left(fichier.lastIndexOf(u'.')) + u".ancienne-version"_s
                + fichier.mid(fichier.lastIndexOf(u'.'));
            Ecrire(ancienne, "déjà là");
            machine.Dialogues().Effacer();
            ASSERT_TRUE(Demarrage::Demarrer());
            EXPECT_TRUE(machine.Dialogues().Affichages().isEmpty())
                << machine.Dialogues().Dernier().Texte.toStdString();
            EXPECT_EQ(QDir::cleanPath(Environnement::RepertoireDonnees), QDir::cleanPath(S));
            EXPECT_EQ(Noms(), QStringList {u"Boulangerie Martin"_s});
            TestApp::ViderEnvironnement();
            EXPECT_EQ(Octets(fichier), c.Contenu);
            EXPECT_EQ(Octets(ancienne), "déjà là");
            QFile::remove(fichier);
            QFile::remove(ancienne);
        }
    }
}

// A database in WAL mode beside a marker, its last saves still in its "-wal": a start of a workstation configured
// there reads it without changing it or its log, byte for byte, and offers to follow the marker.
TEST_F(TracesParContenuTest, BaseEnWalAupresDUneMarqueInchangee)
{
    Cabinet(T);
    QDir().mkpath(S);
    const QString fichier = Connexion::CheminBase(S);
    {
        sqlite3 *ouverte = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(fichier).constData(), &ouverte), SQLITE_OK);
        sqlite3_db_config(ouverte, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        for (const char *sql : {"PRAGMA journal_mode = WAL", "PRAGMA wal_autocheckpoint = 0",
                 "CREATE TABLE notes (texte TEXT)", "INSERT INTO notes VALUES ('dernier enregistrement')"})
            ASSERT_EQ(sqlite3_exec(ouverte, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(ouverte);
    }
    ASSERT_TRUE(QFile::exists(fichier + u"-wal"_s));
    // This version's marker of the firm's move to T: the file beside it holds none of the firm's identity.
    MarqueDeplacement marque {T, Horloge::Maintenant(), u"POSTE-A"_s, IdentiteBase::NouvelleFirme(), {}, {}};
    marque.Firme = IdentiteBase::LireFichier(Connexion::CheminBase(T)).Firme;
    marque.Generation = 0;
    QString raison;
    ASSERT_TRUE(marque.Ecrire(S, raison)) << raison.toStdString();
    const QByteArray base = Octets(fichier);
    const QByteArray journal = Octets(fichier + u"-wal"_s);

    machine.EcrireIni("[CHEMINS]\r\nDONNEES=" + S.toUtf8() + "\r\n");
    machine.Dialogues().RepondreDemande(Bouton::Annuler); // "Quitter"
    EXPECT_FALSE(Demarrage::Demarrer());
    TestApp::ViderEnvironnement();
    EXPECT_EQ(machine.Dialogues().Dernier().Texte, u"La base de données a été déplacée."_s);
    EXPECT_EQ(Octets(fichier), base);
    EXPECT_EQ(Octets(fichier + u"-wal"_s), journal);
}

// The firm's folder on a disk that keeps no folder numbers (FAT), or on a share mounted without the server's
// (noserverino), copied by hand to a local folder: the copy's start asks what it is, never taking it for a database
// of an earlier program.
TEST_F(TracesParContenuTest, CopieDUnDossierSansNumerosDemandee)
{
    struct stat info
    {
    };
    QDir().mkpath(S);
    ASSERT_EQ(::stat(QFile::encodeName(S).constData(), &info), 0);
    const QByteArray montage = "40 1 " + QByteArray::number(major(info.st_dev)) + ':'
        + QByteArray::number(minor(info.st_dev)) + " / " + QFile::encodeName(machine.Chemin(u"partage"_s))
        + " rw,relatime shared:7 - cifs //serveur/compta rw,vers=3.1.1,noserverino\n";
    for (const quint32 type : {0x4D44u, 0xFF534D42u}) {
        SCOPED_TRACE(type);
        QDir(S).removeRecursively();
        QDir(T).removeRecursively();
        machine.Dialogues().Effacer();
        {
            const AppelsRemplaces appels({[](const char *chemin, struct stat *vu) {
                                              return ::stat(chemin, vu);
                                          },
                [this, type](const char *chemin, struct statfs *vu) {
                    const int r = ::statfs(chemin, vu);
                    if (r == 0 && QDir::cleanPath(QFile::decodeName(chemin)).startsWith(QDir::cleanPath(S)))
                        vu->f_type = decltype(vu->f_type)(type);
                    return r;
                },
                [&montage] { return montage; }, {}});
            Cabinet(S);
        }
        QDir().mkpath(T);
        ASSERT_TRUE(QFile::copy(Connexion::CheminBase(S), Connexion::CheminBase(T)));
        machine.EcrireIni("[CHEMINS]\r\nDONNEES=" + T.toUtf8() + "\r\n");
        machine.Dialogues().RepondreDemande(Bouton::Annuler); // "Quitter"
        EXPECT_FALSE(Demarrage::Demarrer());
        TestApp::ViderEnvironnement();
        EXPECT_EQ(
            machine.Dialogues().Dernier().Texte, u"Cette base Quillmare vient d'un autre répertoire."_s);
    }
}

// A data folder on a disk that keeps no folder numbers: its log says so once, not at every start; said again only
// once the folder has kept numbers in between (another disk mounted there).
TEST_F(TracesParContenuTest, DossierSansNumerosDitUneFoisDansLeJournal)
{
    const auto demarrer = [this](bool sansNumeros) {
        const AppelsRemplaces appels({[](const char *chemin, struct stat *vu) { return ::stat(chemin, vu); },
            [this, sansNumeros](const char *chemin, struct statfs *vu) {
                const int r = ::statfs(chemin, vu);
                if (r == 0 && sansNumeros
                    && QDir::cleanPath(QFile::decodeName(chemin)).startsWith(QDir::cleanPath(S)))
                    vu->f_type = decltype(vu->f_type)(0x4D44u); // FAT
                return r;
            },
            {}, {}});
        if (!QFileInfo::exists(Connexion::CheminBase(S)))
            Cabinet(S);
        else {
            ASSERT_TRUE(Demarrage::Demarrer());
            TestApp::ViderEnvironnement();
        }
    };
    const auto dits = [this] {
        return QString::fromUtf8(Octets(QDir(S).filePath(u"quillmare.log"_s)))
            .count(u"ne sera pas reconnue comme telle"_s);
    };
    for (int i = 0; i < 3; ++i)
        demarrer(true);
    EXPECT_EQ(dits(), 1);
    demarrer(false);
    demarrer(true);
    EXPECT_EQ(dits(), 2);
}

// Two shares' roots with one folder number (the roots of two exported file systems): a copy from one to the other
// is asked about; each folder's own starts ask nothing. A local disk whose root is the data folder, mounted at
// another place or under another device number, is still the same folder.
TEST_F(TracesParContenuTest, RacinesDePartagesEtDisqueRemonte)
{
    const QString S2 = machine.Chemin(u"partage/cabinet-remonte"_s);
    // Folder -> (device, file system type, identity of a local disk).
    const auto racine = [&](const QString &chemin) -> std::tuple<int, quint32, int> {
        const QString propre = QDir::cleanPath(chemin);
        if (propre == QDir::cleanPath(S))
            return {1001, mLocal ? 0xEF53u : 0xFF534D42u, 71};
        if (propre == QDir::cleanPath(S2))
            return {1003, 0xEF53u, 71};
        if (propre == QDir::cleanPath(T))
            return {1002, mLocal ? 0xEF53u : 0xFF534D42u, 72};
        return {0, 0, 0};
    };
    const auto ligne = [](int peripherique, const QString &point, const char *source) -> QByteArray {
        return "40 1 " + QByteArray::number(major(dev_t(peripherique))) + ':'
            + QByteArray::number(minor(dev_t(peripherique))) + " / " + QFile::encodeName(point)
            + " rw,relatime shared:7 - cifs " + source + " rw,vers=3.1.1,serverino\n";
    };
    const QByteArray montages = ligne(1001, S, "//serveur/compta") + ligne(1002, T, "//serveur/archives");
    const AppelsRemplaces appels({[&racine](const char *chemin, struct stat *vu) {
                                      const int r = ::stat(chemin, vu);
                                      if (const auto [disque, type, id] = racine(QFile::decodeName(chemin));
                                          r == 0 && disque) {
                                          vu->st_ino = 2;
                                          vu->st_dev = dev_t(disque);
                                      }
                                      return r;
                                  },
        [&racine](const char *chemin, struct statfs *vu) {
            const int r = ::statfs(chemin, vu);
            if (const auto [disque, type, id] = racine(QFile::decodeName(chemin)); r == 0 && disque) {
                vu->f_type = decltype(vu->f_type)(type);
                const int fsid[2] = {id, 0};
                std::memcpy(&vu->f_fsid, fsid, sizeof fsid);
            }
            return r;
        },
        [&montages] { return montages; }, {}});
    for (const bool local : {false, true}) {
        SCOPED_TRACE(local);
        mLocal = local;
        QDir(S).removeRecursively();
        QDir(S2).removeRecursively();
        QDir(T).removeRecursively();
        machine.Dialogues().Effacer();
        Cabinet(S);
        ASSERT_TRUE(Demarrage::Demarrer());
        TestApp::ViderEnvironnement();
        EXPECT_TRUE(machine.Dialogues().Affichages().isEmpty());
        if (local) {
            // The same disk mounted elsewhere.
            ASSERT_TRUE(QDir().rename(S, S2));
            machine.EcrireIni("[CHEMINS]\r\nDONNEES=" + S2.toUtf8() + "\r\n");
            ASSERT_TRUE(Demarrage::Demarrer());
            TestApp::ViderEnvironnement();
            EXPECT_TRUE(machine.Dialogues().Affichages().isEmpty());
            ASSERT_TRUE(QDir().rename(S2, S));
        }
        QDir().mkpath(T);
        ASSERT_TRUE(QFile::copy(Connexion::CheminBase(S), Connexion::CheminBase(T)));
        machine.EcrireIni("[CHEMINS]\r\nDONNEES=" + T.toUtf8() + "\r\n");
        machine.Dialogues().RepondreDemande(Bouton::Annuler); // "Quitter"
        EXPECT_FALSE(Demarrage::Demarrer());
        TestApp::ViderEnvironnement();
        ASSERT_EQ(machine.Dialogues().Affichages().size(), 1);
        EXPECT_EQ(
            machine.Dialogues().Dernier().Texte, u"Cette base Quillmare vient d'un autre répertoire."_s);
    }
}

} // namespace
