#include "placement/DeplacementBase.h"

#include "placement/ActesDonnees.h"
#include "placement/CacheEmpreintes.h"
#include "placement/DossierDonnees.h"
#include "placement/IdentiteBase.h"
#include "placement/MarqueDeplacement.h"
#include "placement/VerrouDeplacement.h"
#include "platform/SystemeFichiers.h"
#include "records/Dossier.h"
#include "records/Erreurs.h"
#include "storage/ConfigurationDonnees.h"
#include "storage/Connexion.h"
#include "storage/DossierRepository.h"
#include "storage/IniFile.h"
#include "storage/MigrationRunner.h"
#include "support/BaseTemporaire.h"
#include "support/DossierTemporaire.h"
#include "support/EcrituresAutrePoste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <system_error>
#include <thread>

using namespace Qt::Literals::StringLiterals;
using Etape = DeplacementBase::Etape;
using Resultat = DeplacementBase::Resultat;

namespace {

QString Systeme(int erreur)
{
    return QString::fromLocal8Bit(std::generic_category().message(erreur));
}

QByteArray Octets(const QString &fichier)
{
    QFile f(fichier);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList Noms(const QString &dossier)
{
    QStringList noms;
    for (const Dossier &d : DossierRepository(Connexion::OuvrirBase(dossier)).ListerTous())
        noms << d.RaisonSociale;
    return noms;
}

// What a move leaves beside the database file of a folder, the file itself apart.
QStringList Restes(const QString &dossier)
{
    QStringList restes
        = QDir(dossier).entryList({u"quillmare.sqlite*"_s}, QDir::Files | QDir::Hidden | QDir::System);
    restes.removeAll(u"quillmare.sqlite"_s);
    return restes;
}

class DeplacementBaseTest : public ::testing::Test
{
protected:
    DeplacementBaseTest()
    {
        for (const QString &nom : {u"Boulangerie Martin"_s, u"Garage Dupuis"_s})
            Ajouter(mBase.Base(), nom);
    }
    ~DeplacementBaseTest() override { DeplacementBase::RemplacerSonde(nullptr); }

    static void Ajouter(const std::shared_ptr<Connexion> &base, const QString &nom)
    {
        Dossier d;
        d.RaisonSociale = nom;
        d.CompteAttente = u"471000"_s;
        ASSERT_TRUE(DossierRepository(base).Enregistrer(&d));
    }

    QString Source() const { return mBase.Dossier().Chemin(); }

    Resultat Deplacer(
        DeplacementBase &deplacement, Connexion *base, const DeplacementBase::SurFil &surFil = {})
    {
        if (!deplacement.Copier())
            return deplacement.Etat();
        return deplacement.Conclure(
            [this](const QString &dossier, QString &raison) {
                mFilIni = std::this_thread::get_id();
                if (mIniRefusee) {
                    raison = u"écriture du fichier de configuration impossible : Read-only file system"_s;
                    return false;
                }
                mIni = dossier;
                return true;
            },
            base, surFil);
    }

    TestSupport::BaseTemporaire mBase;
    TestSupport::DossierTemporaire mCible;
    QString mIni;
    bool mIniRefusee = false;
    const std::thread::id mFilTest = std::this_thread::get_id();
    std::thread::id mFilIni; // where the configuration was last written
};

} // namespace

TEST_F(DeplacementBaseTest, DeplaceEtBasculeLaConnexion)
{
    // Another workstation that opened the database before the move.
    auto autrePoste = Connexion::OuvrirBase(Source());
    DeplacementBase deplacement(mBase.Chemin(), mCible.Chemin());
    EXPECT_EQ(Deplacer(deplacement, mBase.Base().get()), Resultat::Deplacee);
    EXPECT_TRUE(deplacement.Raison().isEmpty());
    EXPECT_EQ(mIni, mCible.Chemin());
    EXPECT_FALSE(QFile::exists(mBase.Chemin()));
    EXPECT_TRUE(Restes(mCible.Chemin()).isEmpty());
    // The old folder keeps only the marker, which names the new one, the moment and this workstation.
    EXPECT_EQ(Restes(Source()), QStringList {MarqueDeplacement::NomFichier()});
    const std::optional<MarqueDeplacement> marque = MarqueDeplacement::Lire(Source());
    ASSERT_TRUE(marque);
    EXPECT_EQ(marque->Vers, mCible.Chemin());
    EXPECT_EQ(marque->Poste, QSysInfo::machineHostName());
    EXPECT_EQ(marque->Identifiant.size(), 32);
    EXPECT_LE(qAbs(marque->Le.secsTo(QDateTime::currentDateTime())), 60);
    EXPECT_EQ(deplacement.OctetsFaits(), deplacement.OctetsTotal());

    // The program's connection works on the moved file.
    EXPECT_EQ(mBase.Base()->Chemin(), mCible.Fichier(u"quillmare.sqlite"_s));
    {
        Requete cles = mBase.Base()->Selectionner("PRAGMA foreign_keys");
        ASSERT_TRUE(cles.Suivante());
        EXPECT_EQ(cles.Entier(0), 1);
    }
    Ajouter(mBase.Base(), u"Après le déplacement"_s);
    EXPECT_EQ(Noms(mCible.Chemin()),
        QStringList({u"Après le déplacement"_s, u"Boulangerie Martin"_s, u"Garage Dupuis"_s}));

    // The other workstation is told in French that its database went away, and nothing is acknowledged.
    Dossier d;
    d.RaisonSociale = u"Perdu"_s;
    d.CompteAttente = u"471000"_s;
    DossierRepository depot(autrePoste);
    EXPECT_FALSE(depot.Enregistrer(&d));
    EXPECT_TRUE(depot.DerniereErreur().contains(
        u"la base de données a été déplacée vers « "_s + mCible.Chemin() + u" » le "_s))
        << depot.DerniereErreur().toStdString();
    EXPECT_TRUE(depot.DerniereErreur().contains(u"Fermez puis rouvrez Quillmare"_s));
    EXPECT_FALSE(depot.DerniereErreur().contains(u"readonly"_s));
}

// The move's end driven step by step on a worker, as the settings window does: each step (the copy put in place, then
// one per folder the configuration is asked to name) runs there, the configuration is written on the calling thread
// between them, and the outcome is the one of the steps run in place, whether the target is named or refused.
TEST_F(DeplacementBaseTest, EtapesSurUnAutreFil)
{
    const struct
    {
        bool Refusee;
        Resultat Attendu;
    } cas[] = {{false, Resultat::Deplacee}, {true, Resultat::EchecConfiguration}};
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Refusee);
        TestSupport::BaseTemporaire base;
        const TestSupport::DossierTemporaire cible;
        mIniRefusee = c.Refusee;
        mIni.clear();
        int etapes = 0;
        bool etapeIci = false;
        const auto surFil = [&](const std::function<void()> &etape) {
            ++etapes;
            std::async(std::launch::async, [&] {
                etapeIci = etapeIci || std::this_thread::get_id() == mFilTest;
                etape();
            }).get();
        };
        DeplacementBase deplacement(base.Chemin(), cible.Chemin());
        EXPECT_EQ(Deplacer(deplacement, base.Base().get(), surFil), c.Attendu);
        EXPECT_EQ(etapes, 2);
        EXPECT_FALSE(etapeIci);
        EXPECT_EQ(mFilIni, mFilTest);
        EXPECT_EQ(QFile::exists(base.Chemin()), c.Refusee);
        EXPECT_EQ(mIni, c.Refusee ? QString() : cible.Chemin());
    }
}

// A failure at each step before the source goes: the source whole and still named, no database file and no copy
// left in the target, the lock released, and a reason that ends with the system's own.
TEST_F(DeplacementBaseTest, EchecAChaqueEtape)
{
    const struct
    {
        std::optional<Etape> Arret;
        int Erreur;
        Resultat Attendu;
        QString Raison;
    } cas[] = {
        {Etape::Essai, EROFS, Resultat::AncienDossierRefuse,
            u"l'ancien répertoire n'autorise pas l'écriture : "_s + Systeme(EROFS)},
        {Etape::Verrou, EIO, Resultat::Occupee, u"verrouillage de la base impossible : "_s + Systeme(EIO)},
        {Etape::Copie, ENOSPC, Resultat::EchecCopie,
            u"le répertoire de destination est plein : "_s + Systeme(ENOSPC)},
        {Etape::Vidage, EIO, Resultat::EchecCopie,
            u"écriture de la copie sur le disque impossible : "_s + Systeme(EIO)},
        {Etape::Verification, EIO, Resultat::CopieIncomplete,
            u"relecture de la copie impossible : "_s + Systeme(EIO)},
        {Etape::Validation, EACCES, Resultat::EchecCopie,
            u"renommage de la copie impossible : "_s + Systeme(EACCES)},
        {Etape::Marque, EIO, Resultat::EchecMarque,
            u"écriture de la marque de déplacement impossible : "_s + Systeme(EIO)},
        {Etape::Retrait, EIO, Resultat::EchecRenommage,
            u"la base d'origine n'a pas pu être mise de côté : "_s + Systeme(EIO)},
        {Etape::Renommage, EIO, Resultat::EchecRenommage,
            u"la copie vérifiée n'a pas pu prendre le nom quillmare.sqlite : "_s + Systeme(EIO)},
        {Etape::Configuration, EROFS, Resultat::EchecConfiguration,
            u"écriture de la configuration impossible : "_s + Systeme(EROFS)},
        {std::nullopt, 0, Resultat::EchecConfiguration,
            u"écriture du fichier de configuration impossible : Read-only file system"_s},
    };
    QString firme;
    for (const auto &c : cas) {
        SCOPED_TRACE(static_cast<int>(c.Arret.value_or(Etape::Suppression)));
        mIni = Source();
        mIniRefusee = !c.Arret;
        DeplacementBase::RemplacerSonde([&c](Etape e) { return c.Arret == e ? c.Erreur : 0; });
        DeplacementBase deplacement(mBase.Chemin(), mCible.Chemin());
        EXPECT_EQ(Deplacer(deplacement, mBase.Base().get()), c.Attendu);
        EXPECT_EQ(deplacement.Raison(), c.Raison);
        EXPECT_EQ(QDir(mIni), QDir(Source()));
        // The source keeps its data and the firm's identity, once given, at its generation (the move wrote only its
        // own identifier beside them).
        const IdentiteBase::Identite source = IdentiteBase::LireFichier(mBase.Chemin());
        EXPECT_TRUE(firme.isEmpty() || source.Firme == firme);
        firme = source.Connue() ? source.Firme : firme;
        EXPECT_EQ(source.Generation, 0);
        EXPECT_FALSE(QFile::exists(mCible.Fichier(u"quillmare.sqlite"_s)));
        EXPECT_TRUE(Restes(mCible.Chemin()).isEmpty()) << Restes(mCible.Chemin()).join(u' ').toStdString();
        EXPECT_TRUE(Restes(Source()).isEmpty()) << Restes(Source()).join(u' ').toStdString();
        EXPECT_EQ(mBase.Base()->Chemin(), mBase.Chemin());
        EXPECT_EQ(DossierRepository(mBase.Base()).ListerTous().size(), 2);
        // The source serves again: the program's connection writes into it.
        EXPECT_NO_THROW(mBase.Base()->Executer("UPDATE dossier SET actif = actif"));
    }
}

// An old folder that cannot take the marker nor the source set aside, full or read-only: the move stops before
// it takes the lock, so that not a byte is copied, and says why with the system's reason.
TEST_F(DeplacementBaseTest, AncienDossierRefuseAvantLaCopie)
{
    for (const int erreur : {EROFS, ENOSPC}) {
        SCOPED_TRACE(erreur);
        QList<Etape> vues;
        DeplacementBase::RemplacerSonde([&](Etape e) {
            vues << e;
            return e == Etape::Essai ? erreur : 0;
        });
        DeplacementBase deplacement(mBase.Chemin(), mCible.Chemin());
        EXPECT_FALSE(deplacement.Copier());
        EXPECT_EQ(deplacement.Etat(), Resultat::AncienDossierRefuse);
        EXPECT_EQ(
            deplacement.Raison(), u"l'ancien répertoire n'autorise pas l'écriture : "_s + Systeme(erreur));
        EXPECT_EQ(vues, QList<Etape> {Etape::Essai});
        EXPECT_EQ(deplacement.OctetsFaits(), 0);
        EXPECT_TRUE(QDir(mCible.Chemin()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        EXPECT_TRUE(Restes(Source()).isEmpty()) << Restes(Source()).join(u' ').toStdString();
    }
}

// A target on another file system that the copy would leave without room for the next saves: the move is refused
// before anything is done, saying how much room there is and how much it needs; with room enough it copies.
TEST_F(DeplacementBaseTest, CibleLaisseePleineRefuseeAvantLaCopie)
{
    const qint64 base = QFileInfo(mBase.Chemin()).size();
    const qint64 reserve = qint64(16) << 20;
    const struct
    {
        qint64 Libre;
        bool Accepte;
    } cas[] = {{base + reserve - 8192, false}, {base + reserve + 8192, true}};
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Libre);
        const QByteArray cible = QFile::encodeName(QDir::cleanPath(mCible.Chemin()));
        SystemeFichiers::Appels appels;
        appels.Stat = [cible](const char *chemin, struct stat *info) {
            const int r = ::stat(chemin, info);
            if (r == 0 && QDir::cleanPath(QFile::decodeName(chemin)) == QFile::decodeName(cible))
                info->st_dev ^= 0x5a5a; // another disk
            return r;
        };
        appels.Statfs = [cible, &c](const char *chemin, struct statfs *info) {
            const int r = ::statfs(chemin, info);
            if (r == 0 && QDir::cleanPath(QFile::decodeName(chemin)) == QFile::decodeName(cible)) {
                info->f_bsize = 4096;
                info->f_blocks = 1 << 20;
                info->f_bavail = decltype(info->f_bavail)(c.Libre / 4096);
            }
            return r;
        };
        SystemeFichiers::RemplacerAppels(appels);
        DeplacementBase deplacement(mBase.Chemin(), mCible.Chemin());
        const bool copiee = deplacement.Copier();
        SystemeFichiers::RemplacerAppels({});
        EXPECT_EQ(copiee, c.Accepte) << deplacement.Raison().toStdString();
        if (c.Accepte)
            continue;
        EXPECT_EQ(deplacement.Etat(), Resultat::EchecCopie);
        EXPECT_TRUE(
            deplacement.Raison().startsWith(u"le répertoire de destination n'a pas assez de place : "_s))
            << deplacement.Raison().toStdString();
        EXPECT_EQ(deplacement.OctetsFaits(), 0);
        EXPECT_TRUE(QDir(mCible.Chemin()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        EXPECT_TRUE(Restes(Source()).isEmpty()) << Restes(Source()).join(u' ').toStdString();
        // Nothing was written into the source: not even the move's identifier.
        EXPECT_TRUE(IdentiteBase::LireFichier(mBase.Chemin()).Deplacement.isEmpty());
    }
}

// A removal of the start-up's plan asks the rule again on what the folders hold when it is carried out: the source
// set aside goes with the proof, not once the database beside the receipt was replaced meanwhile, nor while a move
// at work holds its lock.
TEST_F(DeplacementBaseTest, RetraitVerifieSousVerrou)
{
    using namespace DecisionDonnees;
    const QString ecartee = Source() + u"/"_s + DeplacementBase::NomSourceEcartee();
    const QString cible = mCible.Chemin();
    mBase.Base()->Fermer();
    ASSERT_TRUE(QFile::copy(mBase.Chemin(), Connexion::CheminBase(cible)));
    ASSERT_TRUE(QFile::rename(mBase.Chemin(), ecartee));
    TestSupport::Vieillir({Source(), cible});
    QString raison;
    const QString id = DossierDonnees::Identite(Connexion::CheminBase(cible)).Texte();
    ASSERT_TRUE((
        MarqueDeplacement {cible, QDateTime::currentDateTime(), u"A"_s, u"x1"_s, {},
            {}}).Ecrire(Source(), raison));
    ASSERT_TRUE((MarqueDeplacement {cible, QDateTime::currentDateTime(), u"A"_s, u"x1"_s, Source(), id,
                     QFileInfo(Connexion::CheminBase(cible)).size(),
                     QString::fromLatin1(DossierDonnees::Empreinte(Connexion::CheminBase(cible)))})
                    .EcrireOrigine(cible, raison));
    const auto plan = [&] {
        const Plan decide = Decider(
            {true, false, false, DossierDonnees::Relever(cible), DossierDonnees::Relever(Source()), {}, {}});
        return decide.Retraits.size() == 1 ? std::optional<Retrait>(decide.Retraits[0]) : std::nullopt;
    };
    const std::optional<Retrait> retrait = plan();
    ASSERT_TRUE(retrait);
    EXPECT_EQ(retrait->Quoi, Genre::SourceEcartee);

    // A move at work holds the source's lock: it stays.
    {
        PoigneesSqlite::Connexion verrou;
        sqlite3 *ouverte = nullptr;
        ASSERT_EQ(sqlite3_open_v2(ecartee.toUtf8().constData(), &ouverte, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
        verrou.reset(ouverte);
        ASSERT_EQ(sqlite3_exec(ouverte, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        QString pourquoi;
        EXPECT_FALSE(ActesDonnees::Executer(*retrait, pourquoi));
        EXPECT_EQ(pourquoi, u"un déplacement en cours le tient verrouillé"_s);
        EXPECT_TRUE(QFile::exists(ecartee));
        sqlite3_exec(ouverte, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    // The database of the target replaced meanwhile (another file, of another content, under its name): the
    // receipt proves nothing.
    ASSERT_TRUE(QFile::rename(Connexion::CheminBase(cible), cible + u"/autre"_s));
    ASSERT_TRUE(QFile::copy(cible + u"/autre"_s, Connexion::CheminBase(cible)));
    {
        QFile remplacee(Connexion::CheminBase(cible));
        ASSERT_TRUE(remplacee.open(QIODevice::Append));
        ASSERT_EQ(remplacee.write("autre"), 5);
    }
    QString pourquoi;
    EXPECT_FALSE(ActesDonnees::Executer(*retrait, pourquoi));
    EXPECT_EQ(pourquoi, u"la base de destination n'est pas le fichier que ce déplacement y a copié"_s);
    EXPECT_TRUE(QFile::exists(ecartee));
    EXPECT_FALSE(plan());
    // The very file again: it goes, and its receipt with it.
    QFile::remove(Connexion::CheminBase(cible));
    ASSERT_TRUE(QFile::rename(cible + u"/autre"_s, Connexion::CheminBase(cible)));
    EXPECT_TRUE(ActesDonnees::Executer(*retrait, pourquoi)) << pourquoi.toStdString();
    EXPECT_FALSE(QFile::exists(ecartee));
    EXPECT_FALSE(MarqueDeplacement::LireOrigine(cible));
}

// A checked copy left by a move goes at the next start only when it cannot be the last whole copy: its receipt,
// bound to that very file, names a source folder that still holds its database, never set aside. A temporary copy
// goes unless a move at work holds it.
TEST_F(DeplacementBaseTest, CopieVerifieeGardeeSansPreuve)
{
    TestSupport::DossierTemporaire dossier;
    const QString copie = dossier.Fichier(DeplacementBase::NomCopieVerifiee());
    const QString ecartee = Source() + u"/"_s + DeplacementBase::NomSourceEcartee();
    const auto poser = [&](const std::optional<QString> &de, const QString &id) {
        QFile::remove(copie);
        ASSERT_TRUE(QFile::copy(QFile::exists(mBase.Chemin()) ? mBase.Chemin() : ecartee, copie));
        dossier.Ecrire(ActesDonnees::NomCopieTemporaire(u"00000000000000000000000000003c19"_s),
            Octets(QFile::exists(mBase.Chemin()) ? mBase.Chemin() : ecartee).left(4096));
        MarqueDeplacement::RetirerOrigine(dossier.Chemin());
        QString raison;
        if (de) {
            ASSERT_TRUE((MarqueDeplacement {dossier.Chemin(), QDateTime::currentDateTime(), u"A"_s, id, *de,
                             DossierDonnees::Identite(copie).Texte()})
                            .EcrireOrigine(dossier.Chemin(), raison));
        }
    };
    QString raison;
    mBase.Base()->Fermer();

    // Its source still holds the database: the copy is a leftover.
    poser(Source(), u"x1"_s);
    QString pourquoi;
    EXPECT_EQ(ActesDonnees::RetirerRestes(dossier.Chemin(), &pourquoi).size(), 2);
    EXPECT_TRUE(pourquoi.isEmpty()) << pourquoi.toStdString();

    // A temporary copy that a move at work holds locked stays.
    {
        poser(std::nullopt, {});
        QFile tenu(dossier.Fichier(ActesDonnees::NomCopieTemporaire(u"00000000000000000000000000003c19"_s)));
        ASSERT_TRUE(tenu.open(QIODevice::ReadOnly));
        ASSERT_EQ(::flock(tenu.handle(), LOCK_EX | LOCK_NB), 0);
        ActesDonnees::RetirerRestes(dossier.Chemin(), &pourquoi);
        EXPECT_TRUE(QFile::exists(tenu.fileName()));
    }

    // Its source set aside by that very move: the copy may be the only whole one.
    ASSERT_TRUE((
        MarqueDeplacement {dossier.Chemin(), QDateTime::currentDateTime(), u"A"_s, u"x1"_s, {},
            {}}).Ecrire(Source(), raison));
    poser(Source(), u"x1"_s);
    ASSERT_TRUE(QFile::rename(mBase.Chemin(), ecartee));
    EXPECT_EQ(ActesDonnees::RetirerRestes(dossier.Chemin(), &pourquoi),
        QStringList {ActesDonnees::NomCopieTemporaire(u"00000000000000000000000000003c19"_s)});
    EXPECT_FALSE(pourquoi.isEmpty());
    EXPECT_TRUE(QFile::exists(copie));

    // No receipt (a copy of an earlier version), or a source folder out of reach: kept as well.
    for (const std::optional<QString> &de :
        {std::optional<QString>(), std::optional<QString>(u"/nulle/part"_s)}) {
        poser(de, u"x1"_s);
        ActesDonnees::RetirerRestes(dossier.Chemin(), &pourquoi);
        EXPECT_FALSE(pourquoi.isEmpty());
        EXPECT_TRUE(QFile::exists(copie));
    }
    ASSERT_TRUE(QFile::rename(ecartee, mBase.Chemin()));
}

TEST_F(DeplacementBaseTest, VerrouTenuPendantLaCopie)
{
    bool vu = false;
    DeplacementBase::RemplacerSonde([&](Etape e) {
        if (e != Etape::Copie)
            return 0;
        vu = true;
        // A writer that does not wait is refused, with a French text; a reader still reads.
        sqlite3 *autre = nullptr;
        EXPECT_EQ(sqlite3_open(QFile::encodeName(mBase.Chemin()).constData(), &autre), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(autre, "SELECT COUNT(*) FROM dossier", nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(autre, "DELETE FROM dossier", nullptr, nullptr, nullptr), SQLITE_BUSY);
        EXPECT_TRUE(
            Connexion::Message(autre).startsWith(u"la base de données est occupée par un autre poste"_s));
        sqlite3_close(autre);
        return 0;
    });
    DeplacementBase deplacement(mBase.Chemin(), mCible.Chemin());
    EXPECT_EQ(Deplacer(deplacement, nullptr), Resultat::Deplacee);
    EXPECT_TRUE(vu);
    EXPECT_EQ(Noms(mCible.Chemin()).size(), 2);
}

TEST_F(DeplacementBaseTest, AnnulationEtRefus)
{
    {
        DeplacementBase deplacement(mBase.Chemin(), mCible.Chemin());
        DeplacementBase::RemplacerSonde([&](Etape e) {
            if (e == Etape::Copie)
                deplacement.Annuler();
            return 0;
        });
        EXPECT_FALSE(deplacement.Copier());
        EXPECT_EQ(deplacement.Etat(), Resultat::Annulee);
        EXPECT_EQ(deplacement.Conclure([](const QString &, QString &) { return true; }, nullptr),
            Resultat::Annulee);
        EXPECT_TRUE(QDir(mCible.Chemin()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        EXPECT_EQ(DossierRepository(mBase.Base()).ListerTous().size(), 2);
    }
    DeplacementBase::RemplacerSonde(nullptr);

    // A copy that an earlier move left behind is taken away; a database file already there stops everything.
    mCible.Ecrire(ActesDonnees::NomCopieTemporaire(u"00000000000000000000000000abc123"_s),
        Octets(mBase.Chemin()).left(4096));
    mCible.Ecrire(u"quillmare.sqlite"_s, "autre base");
    DeplacementBase refus(mBase.Chemin(), mCible.Chemin());
    EXPECT_FALSE(refus.Copier());
    EXPECT_EQ(refus.Etat(), Resultat::CibleExistante);
    EXPECT_EQ(Octets(mCible.Fichier(u"quillmare.sqlite"_s)), "autre base");
    QFile::remove(mCible.Fichier(u"quillmare.sqlite"_s));
    DeplacementBase deplacement(mBase.Chemin(), mCible.Chemin());
    EXPECT_EQ(Deplacer(deplacement, nullptr), Resultat::Deplacee);
    EXPECT_TRUE(Restes(mCible.Chemin()).isEmpty());

    DeplacementBase absente(mBase.Chemin(), mCible.Chemin());
    EXPECT_FALSE(absente.Copier());
    EXPECT_EQ(absente.Etat(), Resultat::SourceAbsente);
}

// Two workstations move their firms' databases into one folder at the same time: the second is refused while the
// first one's checked copy waits there, never taking it, and the first one ends with its own data.
TEST_F(DeplacementBaseTest, DeuxDeplacementsVersUnMemeDossier)
{
    TestSupport::BaseTemporaire autre;
    Ajouter(autre.Base(), u"Pharmacie Lenoir"_s);
    autre.Base()->Fermer();
    mBase.Base()->Fermer();
    DeplacementBase premier(mBase.Chemin(), mCible.Chemin());
    ASSERT_TRUE(premier.Copier());
    DeplacementBase second(autre.Chemin(), mCible.Chemin());
    EXPECT_FALSE(second.Copier());
    EXPECT_EQ(second.Etat(), Resultat::CibleExistante);
    EXPECT_EQ(second.Raison(), u"un déplacement en cours y travaille"_s);
    EXPECT_TRUE(QFile::exists(autre.Chemin()));
    EXPECT_EQ(premier.Conclure([](const QString &, QString &) { return true; }, nullptr), Resultat::Deplacee);
    EXPECT_EQ(Noms(mCible.Chemin()).size(), 2);
    EXPECT_TRUE(Noms(mCible.Chemin()).contains(u"Boulangerie Martin"_s));
    EXPECT_TRUE(QFile::exists(autre.Chemin()));

    // A receipt of another move standing in the folder (written between this move's look and its own): refused,
    // the other one kept.
    QFile::remove(Connexion::CheminBase(mCible.Chemin()));
    QString raison;
    const MarqueDeplacement etranger {
        mCible.Chemin(), QDateTime::currentDateTime(), u"B"_s, u"x9"_s, Source(), {}};
    DeplacementBase::RemplacerSonde([&](Etape e) {
        if (e == Etape::Verification) {
            EXPECT_TRUE(etranger.EcrireOrigine(mCible.Chemin(), raison));
        }
        return 0;
    });
    DeplacementBase troisieme(autre.Chemin(), mCible.Chemin());
    EXPECT_FALSE(troisieme.Copier());
    EXPECT_EQ(troisieme.Raison(),
        u"écriture de la provenance de la copie impossible : la copie d'un autre déplacement attend déjà "
        u"dans ce "
        u"répertoire"_s);
    EXPECT_EQ(MarqueDeplacement::LireOrigine(mCible.Chemin())->Identifiant, u"x9"_s);
    EXPECT_TRUE(Restes(mCible.Chemin()).filter(u"copie"_s).isEmpty());
}

// The checked copy takes the database's name only when its receipt is that copy's and its move set its source
// aside: never beside a database, nor while the source is live.
TEST_F(DeplacementBaseTest, ReprendreUneCopieVerifiee)
{
    TestSupport::DossierTemporaire dossier;
    mBase.Base()->Fermer();
    EXPECT_FALSE(ActesDonnees::Reprendre(dossier.Chemin()));
    const QString copie = dossier.Fichier(DeplacementBase::NomCopieVerifiee());
    ASSERT_TRUE(QFile::copy(mBase.Chemin(), copie));
    QString raison;
    ASSERT_TRUE((MarqueDeplacement {dossier.Chemin(), QDateTime::currentDateTime(), u"A"_s, u"x1"_s, Source(),
                     DossierDonnees::Identite(copie).Texte()})
                    .EcrireOrigine(dossier.Chemin(), raison));
    // The source live: two databases would be.
    EXPECT_FALSE(ActesDonnees::Reprendre(dossier.Chemin()));
    ASSERT_TRUE((
        MarqueDeplacement {dossier.Chemin(), QDateTime::currentDateTime(), u"A"_s, u"x1"_s, {},
            {}}).Ecrire(Source(), raison));
    ASSERT_TRUE(QFile::rename(mBase.Chemin(), Source() + u"/"_s + DeplacementBase::NomSourceEcartee()));
    dossier.Ecrire(u"quillmare.sqlite"_s, "base");
    EXPECT_FALSE(ActesDonnees::Reprendre(dossier.Chemin()));
    QFile::remove(dossier.Fichier(u"quillmare.sqlite"_s));
    EXPECT_TRUE(ActesDonnees::Reprendre(dossier.Chemin()));
    EXPECT_FALSE(QFile::exists(copie));
    EXPECT_TRUE(QFile::exists(dossier.Fichier(u"quillmare.sqlite"_s)));
}

namespace {

// The plan of a start whose quillmare.ini names `dossier` (and `precedent` before it).
DecisionDonnees::Plan PlanDemarrage(const QString &dossier, const QString &precedent = {})
{
    return DecisionDonnees::Decider(
        DossierDonnees::ReleverInstantane(dossier, precedent, true, false, false));
}

// True when the start opens a database in its folder without asking.
bool Ouvre(const DecisionDonnees::Plan &plan)
{
    return plan.Demande == DecisionDonnees::Question::Aucune
        && (plan.BaseVue || plan.Reprendre || plan.Creer);
}

} // namespace

// The move killed right after each step, in a process of its own: the configuration names a complete database
// with every client file, or names the source, which then holds none but the marker that leads to it (the
// start-up finishes the copy's rename and follows); a database file in the target exists only in that case or when
// the configuration names the target; a marker left beside a live source is stale and removable.
TEST_F(DeplacementBaseTest, TueAChaqueEtape)
{
    mBase.Base()->Fermer();
    for (int etape = static_cast<int>(Etape::Verrou); etape <= static_cast<int>(Etape::Suppression);
         ++etape) {
        SCOPED_TRACE(etape);
        TestSupport::BaseTemporaire source;
        for (const QString &nom : {u"Boulangerie Martin"_s, u"Garage Dupuis"_s, u"Pharmacie Lenoir"_s})
            Ajouter(source.Base(), nom);
        source.Base()->Fermer();
        TestSupport::DossierTemporaire cible;
        const QString ini = cible.Fichier(u"../"_s + QDir(cible.Chemin()).dirName() + u".ini"_s);
        QFile::remove(ini);

        QProcess aide;
        aide.start(QStringLiteral(QUILLMARE_AIDE_DEPLACEMENT),
            {u"deplacer"_s, source.Dossier().Chemin(), cible.Chemin(), ini, QString::number(etape)});
        ASSERT_TRUE(aide.waitForFinished(30000));
        EXPECT_EQ(aide.exitCode(), 9) << aide.readAllStandardError().toStdString();
        TestSupport::Vieillir({source.Dossier().Chemin(), cible.Chemin()});

        IniFile configuration(ini);
        const QString nomme = ConfigurationDonnees::Donnees(configuration);
        QString dossier = nomme.isEmpty() ? source.Dossier().Chemin() : nomme;
        const bool sourceEcartee = !QFile::exists(Connexion::CheminBase(source.Dossier().Chemin()));
        if (nomme.isEmpty() && sourceEcartee) {
            const std::optional<MarqueDeplacement> marque = MarqueDeplacement::Lire(dossier);
            ASSERT_TRUE(marque);
            dossier = marque->Vers;
            ActesDonnees::Reprendre(dossier);
        }
        EXPECT_EQ(Noms(dossier).size(), 3) << dossier.toStdString();
        if (QDir(dossier) == QDir(source.Dossier().Chemin())) {
            EXPECT_FALSE(QFile::exists(cible.Fichier(u"quillmare.sqlite"_s)));
            const DecisionDonnees::Plan plan = PlanDemarrage(dossier);
            const bool perimee = std::any_of(plan.Retraits.cbegin(), plan.Retraits.cend(),
                [](const DecisionDonnees::Retrait &r) { return r.Quoi == DecisionDonnees::Genre::Marque; });
            EXPECT_EQ(perimee, etape == static_cast<int>(Etape::Marque));
            for (const DecisionDonnees::Retrait &retrait : plan.Retraits) {
                QString pourquoi;
                EXPECT_TRUE(ActesDonnees::Executer(retrait, pourquoi)) << pourquoi.toStdString();
            }
            EXPECT_FALSE(MarqueDeplacement::Lire(dossier));
            // The next move goes through and leaves no copy behind.
            DeplacementBase suivant(source.Chemin(), cible.Chemin());
            ASSERT_TRUE(suivant.Copier());
            EXPECT_EQ(suivant.Conclure([](const QString &, QString &) { return true; }, nullptr),
                Resultat::Deplacee);
            EXPECT_EQ(Noms(cible.Chemin()).size(), 3);
        }
        // No copy left; the receipt of a move stopped before the end stays beside the database it proves.
        EXPECT_TRUE(Restes(cible.Chemin()).filter(u"copie"_s).isEmpty())
            << Restes(cible.Chemin()).join(u' ').toStdString();
        QFile::remove(ini);
    }
}

// Another workstation saves a client file every few milliseconds while the database moves: every save it was
// told had succeeded is in the database that the configuration names afterwards, and every refusal is in French.
TEST_F(DeplacementBaseTest, DeuxPostes)
{
    mBase.Base()->Fermer();
    for (int essai = 0; essai < 20; ++essai) {
        SCOPED_TRACE(essai);
        TestSupport::BaseTemporaire source;
        source.Base()->Fermer();
        TestSupport::DossierTemporaire cible;
        QProcess poste;
        poste.start(QStringLiteral(QUILLMARE_AIDE_DEPLACEMENT), {u"ecrire"_s, source.Dossier().Chemin()});
        ASSERT_TRUE(poste.waitForStarted(10000));
        // Let it write a while, so that the move meets writes in progress.
        QByteArray sortie;
        while (sortie.count('\n') < 20 + essai * 3 && poste.waitForReadyRead(10000))
            sortie += poste.readAllStandardOutput();

        QString ini = source.Dossier().Chemin();
        DeplacementBase deplacement(source.Chemin(), cible.Chemin());
        ASSERT_TRUE(deplacement.Copier()) << deplacement.Raison().toStdString();
        ASSERT_EQ(deplacement.Conclure(
                      [&ini](const QString &dossier, QString &) {
                          ini = dossier;
                          return true;
                      },
                      nullptr),
            Resultat::Deplacee);
        // Writes still come after the move: each must be refused. The helper is read until it tells of one.
        sortie += poste.readAllStandardOutput();
        const qsizetype apresLeDeplacement = sortie.size();
        while (!sortie.mid(apresLeDeplacement).contains("ECHEC ") && poste.waitForReadyRead(30000))
            sortie += poste.readAllStandardOutput();
        poste.kill();
        poste.waitForFinished(10000);
        sortie += poste.readAllStandardOutput();

        const QStringList noms = Noms(ini);
        const QSet<QString> enBase(noms.cbegin(), noms.cend());
        const auto compte = TestSupport::VerifierEcrituresAutrePoste(sortie, enBase, cible.Chemin());
        EXPECT_GT(compte.Acquittees, 0);
        EXPECT_GT(compte.Refusees, 0);
    }
}

// One move at a time out of a folder, seen through its lock (two opens of the lock file conflict even in one
// process, as two workstations): while a move works at any of its steps, a second move of the folder is refused
// naming it, and no act of a start-up touches its files; the copy is not finished under it even once its source is
// set aside and before the copy is locked. Its end releases the lock; the lock file stays, writable by every account
// whatever the umask; a lock file whose lock nobody holds (a killed move's) stops nothing.
TEST_F(DeplacementBaseTest, UnSeulDeplacementALaFois)
{
    TestSupport::DossierTemporaire autre;
    const QString source = Source();
    const QString cible = mCible.Chemin();
    const QString fichierVerrou = QDir(source).filePath(VerrouDeplacement::NomFichier());
    QStringList vues;
    DeplacementBase::RemplacerSonde([&](Etape etape) {
        const std::optional<DecisionDonnees::DeplacementEnCours> enCours = VerrouDeplacement::EnCours(source);
        EXPECT_TRUE(enCours && enCours->Vers == cible && enCours->Poste == QSysInfo::machineHostName());
        DeplacementBase second(Connexion::CheminBase(source), autre.Chemin());
        EXPECT_FALSE(second.Copier());
        EXPECT_EQ(second.Etat(), Resultat::DeplacementEnCours);
        EXPECT_TRUE(second.Raison().startsWith(u"un autre déplacement de cette base est en cours vers « "_s
            + cible + u" » depuis le poste « "_s))
            << second.Raison().toStdString();
        // The acts a start-up could plan now: each refused while the move works.
        if (etape == Etape::Retrait) {
            EXPECT_FALSE(ActesDonnees::Reprendre(cible));
        }
        if (etape == Etape::Marque) {
            // The source still in place is the folder's database only by the marker's target, which the act
            // reads too.
            const DecisionDonnees::EtatDossier etat = DossierDonnees::Relever(source);
            EXPECT_TRUE(etat.NonBase);
            if (!etat.NonBase)
                return 0;
            QString pourquoi;
            EXPECT_FALSE(ActesDonnees::Executer({DecisionDonnees::Acte::Retirer, false, source, cible,
                                                    DecisionDonnees::Genre::Marque, *etat.NonBase, {}, {}},
                pourquoi));
            EXPECT_EQ(pourquoi, u"un déplacement en cours y travaille"_s);
        }
        vues << QString::number(static_cast<int>(etape));
        return 0;
    });
    const mode_t umask = ::umask(022);
    DeplacementBase deplacement(mBase.Chemin(), cible);
    EXPECT_EQ(Deplacer(deplacement, mBase.Base().get()), Resultat::Deplacee)
        << deplacement.Raison().toStdString();
    ::umask(umask);
    DeplacementBase::RemplacerSonde(nullptr);
    EXPECT_EQ(vues.size(), static_cast<int>(Etape::Suppression) + 1);
    EXPECT_EQ(Noms(cible).size(), 2);
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(fichierVerrou).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666u);
    EXPECT_FALSE(VerrouDeplacement::EnCours(source));

    // What a killed move leaves: the file and its description, but no lock.
    {
        QFile reste(QDir(cible).filePath(VerrouDeplacement::NomFichier()));
        ASSERT_TRUE(reste.open(QIODevice::WriteOnly));
        reste.write(R"({"poste":"W9","vers":"/ailleurs","depuis":"2026-12-13T01:00:00Z"})");
    }
    EXPECT_FALSE(VerrouDeplacement::EnCours(cible));
    DeplacementBase retour(Connexion::CheminBase(cible), source);
    EXPECT_EQ(Deplacer(retour, mBase.Base().get()), Resultat::Deplacee) << retour.Raison().toStdString();
    EXPECT_EQ(Noms(source).size(), 2);
}

// A killed move's whole temporary copy is told by the move identifier it bears, read through the one descriptor
// that checked nobody writes it: each file is opened once. A whole database bearing another move's stays.
TEST_F(DeplacementBaseTest, CopieTemporaireEntiereLueParSonDescripteur)
{
    const QString sienne = u"0000000000000000000000000000c0de"_s;
    const QString autre = u"0000000000000000000000000000beef"_s;
    mBase.Base()->AvecPoignee([&sienne](sqlite3 *db) {
        IdentiteBase::Identite lue;
        QString avant;
        return IdentiteBase::Marquer(db, sienne, lue, avant);
    });
    mBase.Base()->Fermer();
    const QString tienne = mCible.Fichier(ActesDonnees::NomCopieTemporaire(sienne));
    const QString etrangere = mCible.Fichier(ActesDonnees::NomCopieTemporaire(autre));
    ASSERT_TRUE(QFile::copy(mBase.Chemin(), tienne));
    ASSERT_TRUE(QFile::copy(mBase.Chemin(), etrangere));
    QHash<QString, int> ouvertures;
    SystemeFichiers::Appels appels;
    appels.Ouvrir = [&ouvertures](const char *chemin, int drapeaux, unsigned mode) {
        ++ouvertures[QFile::decodeName(chemin)];
        return ::open(chemin, drapeaux, mode_t(mode));
    };
    SystemeFichiers::RemplacerAppels(appels);
    const QStringList retires = ActesDonnees::RetirerTemporaires(mCible.Chemin());
    SystemeFichiers::RemplacerAppels({});
    EXPECT_EQ(retires, QStringList {ActesDonnees::NomCopieTemporaire(sienne)});
    EXPECT_FALSE(QFile::exists(tienne));
    EXPECT_TRUE(QFile::exists(etrangere));
    EXPECT_EQ(ouvertures.value(tienne), 1);
    EXPECT_EQ(ouvertures.value(etrangere), 1);
}

// What earlier versions' moves and killed moves leave never refuses a move for ever: an earlier version's checked
// copy and receipt (no file named) whose source is still live are set aside under names that say so, and a receipt
// left under its move's own name goes, unless that move is at work. A later one never takes the name of a file set
// aside before: it gets a free one.
TEST_F(DeplacementBaseTest, RestesAnciensNeBloquentPas)
{
    const QString cible = mCible.Chemin();
    QString raison;
    // A database by its header, as an earlier version's copy is.
    const auto poserAncienneCopie = [&](const QByteArray &contenu) {
        mCible.Ecrire(DeplacementBase::NomCopieVerifiee(),
            QByteArray("SQLite format 3\0", 16) + QByteArray(200, 'a') + contenu);
        ASSERT_TRUE((
            MarqueDeplacement {cible, QDateTime::currentDateTime(), u"A"_s, u"v1"_s, Source(),
                {}}).EcrireOrigine(cible, raison));
    };
    poserAncienneCopie("première copie");
    EXPECT_EQ(ActesDonnees::RetirerRestes(cible),
        QStringList {u"quillmare.sqlite.ancienne-version.copie-verifiee"_s});
    poserAncienneCopie("ancienne copie");
    const QString identifiant = u"00000000000000000000000000000abc"_s;
    const QString propre
        = MarqueDeplacement::NomPreparation(MarqueDeplacement::NomFichierOrigine(), identifiant);
    mCible.Ecrire(propre,
        QByteArray("{\"vers\":\"" + cible.toUtf8() + "\",\"de\":\"" + Source().toUtf8() + "\",\"id\":\""
            + identifiant.toUtf8() + "\"}"));

    // Its move at work (the source folder's lock held): the receipt under its own name stays.
    {
        VerrouDeplacement tenu;
        std::optional<DecisionDonnees::DeplacementEnCours> enCours;
        ASSERT_TRUE(tenu.Prendre(Source(), cible, enCours, raison));
        EXPECT_TRUE(ActesDonnees::RetirerTemporaires(cible).isEmpty());
        EXPECT_TRUE(QFile::exists(mCible.Fichier(propre)));
    }
    DeplacementBase deplacement(mBase.Chemin(), cible);
    EXPECT_EQ(Deplacer(deplacement, mBase.Base().get()), Resultat::Deplacee)
        << deplacement.Raison().toStdString();
    EXPECT_EQ(Noms(cible).size(), 2);
    EXPECT_FALSE(QFile::exists(mCible.Fichier(propre)));
    EXPECT_TRUE(Octets(mCible.Fichier(u"quillmare.sqlite.ancienne-version.copie-verifiee"_s))
                    .endsWith("première copie"));
    EXPECT_TRUE(Octets(mCible.Fichier(u"quillmare.sqlite.ancienne-version.copie-verifiee-2"_s))
                    .endsWith("ancienne copie"));
    EXPECT_TRUE(QFile::exists(mCible.Fichier(u"quillmare.sqlite.ancienne-version.origine"_s)));
    EXPECT_TRUE(QFile::exists(mCible.Fichier(u"quillmare.sqlite.ancienne-version.origine-2"_s)));
    EXPECT_TRUE(
        Restes(cible).filter(u"ancienne-version"_s).filter(QRegularExpression(u"\\.\\d+$"_s)).isEmpty())
        << Restes(cible).join(u' ').toStdString();
}

namespace {

const QString kAide = QStringLiteral(QUILLMARE_AIDE_DEPLACEMENT);

// Moves `source` into `cible` in another process, killed right after the step `arret`.
void DeplacerTue(const QString &source, const QString &cible, Etape arret)
{
    QProcess aide;
    aide.start(
        kAide, {u"deplacer"_s, source, cible, cible + u".ini"_s, QString::number(static_cast<int>(arret))});
    ASSERT_TRUE(aide.waitForFinished(30000));
    ASSERT_EQ(aide.exitCode(), 9) << aide.readAllStandardError().toStdString();
}

// Asks, from another process, the write lock of a database file without waiting: true when it had it.
bool AutreProcessusVerrouille(const QString &fichier)
{
    QProcess aide;
    aide.start(kAide, {u"verrouiller"_s, fichier});
    return aide.waitForFinished(30000) && aide.exitCode() == 0;
}

} // namespace

// Another workstation's move enters while the first is at work, its lock file removed, then replaced, behind its
// back, before the first sets its source aside: the first stops whole (its copy and marker removed, the database in
// place) and says why; the second, which holds the new lock file, is the only move left and copies the database.
TEST_F(DeplacementBaseTest, VerrouRemplacePendantUnDeplacement)
{
    mBase.Base()->Fermer();
    const QString source = Source();
    const QString B = mCible.Chemin();
    TestSupport::DossierTemporaire C;
    QProcess premier;
    premier.start(kAide,
        {u"deplacer"_s, source, B, B + u".ini"_s, QString::number(static_cast<int>(Etape::Validation)),
            u"tenir"_s});
    ASSERT_TRUE(premier.waitForStarted(10000));
    QByteArray sortie;
    while (!sortie.contains("TENU") && premier.waitForReadyRead(30000))
        sortie += premier.readAllStandardOutput();
    ASSERT_TRUE(sortie.contains("TENU"));
    // Both names the move holds (its own and the earlier versions'): with either still held, the second move would
    // be refused as a move at work.
    const QString fichierVerrou = QDir(source).filePath(VerrouDeplacement::NomFichier());
    for (const QString &nom : {VerrouDeplacement::NomFichier(), VerrouDeplacement::NomFichierAncien()}) {
        ASSERT_TRUE(QFile::remove(QDir(source).filePath(nom)));
        QFile remis(QDir(source).filePath(nom));
        ASSERT_TRUE(remis.open(QIODevice::WriteOnly));
    }

    // The second move, past its first checks, goes on to wait for the database's lock when the first goes on.
    std::promise<void> pret;
    DeplacementBase::RemplacerSonde([&pret](Etape etape) {
        if (etape == Etape::Essai)
            pret.set_value();
        return 0;
    });
    DeplacementBase second(Connexion::CheminBase(source), C.Chemin());
    std::thread poste([&second] { second.Copier(); });
    pret.get_future().wait();
    premier.write("\n");
    premier.closeWriteChannel();
    ASSERT_TRUE(premier.waitForFinished(30000));
    poste.join();
    DeplacementBase::RemplacerSonde(nullptr);
    EXPECT_EQ(premier.exitCode(), 2);
    const QString texte = QString::fromUtf8(premier.readAllStandardError());
    EXPECT_TRUE(
        texte.contains(u"le verrou de déplacement « "_s + fichierVerrou + u" » a été retiré ou remplacé"_s))
        << texte.toStdString();

    EXPECT_EQ(Noms(source).size(), 2);
    EXPECT_FALSE(MarqueDeplacement::Lire(source));
    EXPECT_FALSE(QFile::exists(Connexion::CheminBase(B)));
    EXPECT_TRUE(Restes(B).isEmpty()) << Restes(B).join(u' ').toStdString();
    EXPECT_EQ(second.Etat(), Resultat::CopieVerifiee) << second.Raison().toStdString();
}

// A move asked while an act on the folder's files holds its lock shared (a start-up, another move's removal) is
// refused for that moment, saying so, never as a move at work nor with the system's bare reason.
TEST_F(DeplacementBaseTest, VerrouPartageRefuseEnLeDisant)
{
    VerrouDeplacement acte;
    std::optional<DecisionDonnees::DeplacementEnCours> enCours;
    QString raison;
    ASSERT_TRUE(acte.Partager(Source(), enCours, raison)) << raison.toStdString();
    DeplacementBase deplacement(mBase.Chemin(), mCible.Chemin());
    EXPECT_FALSE(deplacement.Copier());
    EXPECT_EQ(deplacement.Etat(), Resultat::Occupee);
    EXPECT_TRUE(
        deplacement.Raison().contains(u"un autre poste range en ce moment les fichiers de ce répertoire"_s))
        << deplacement.Raison().toStdString();
    acte.Liberer();
    DeplacementBase apres(mBase.Chemin(), mCible.Chemin());
    EXPECT_EQ(Deplacer(apres, mBase.Base().get()), Resultat::Deplacee) << apres.Raison().toStdString();
}

// Another program puts a database of its own under the target's name once the copy took it, then the configuration
// is refused: the move's undo gives the name back only to its own copy, so that database stays whole, the source
// comes back, and the text names both folders.
TEST_F(DeplacementBaseTest, AnnulationLaisseLaBaseDUnAutreProgramme)
{
    const QString source = Source();
    const QString cible = mCible.Chemin();
    TestSupport::DossierTemporaire ailleurs;
    {
        auto autre = Connexion::OuvrirBase(ailleurs.Chemin());
        ASSERT_TRUE(MigrationRunner(autre).Appliquer());
        Ajouter(autre, u"Cabinet voisin"_s);
    }
    DeplacementBase::RemplacerSonde([&](Etape etape) {
        if (etape == Etape::Renommage) {
            // A rename over the name, as another program's "save as" does.
            EXPECT_EQ(std::rename(QFile::encodeName(Connexion::CheminBase(ailleurs.Chemin())).constData(),
                          QFile::encodeName(Connexion::CheminBase(cible)).constData()),
                0);
        }
        return 0;
    });
    mIniRefusee = true;
    DeplacementBase deplacement(mBase.Chemin(), cible);
    EXPECT_EQ(Deplacer(deplacement, mBase.Base().get()), Resultat::EchecConfiguration);
    DeplacementBase::RemplacerSonde(nullptr);
    const QString texte = deplacement.Raison();
    EXPECT_TRUE(texte.contains(u"« "_s + cible + u" » n'est pas la copie de ce déplacement"_s)
        && texte.contains(u"de nouveau en place dans « "_s + source + u" »"_s))
        << texte.toStdString();
    EXPECT_EQ(Noms(cible), QStringList {u"Cabinet voisin"_s});
    EXPECT_EQ(Noms(source).size(), 2);
    EXPECT_FALSE(MarqueDeplacement::Lire(source));
}

// A start of an earlier version, which does not see the move lock, finishes a checked copy once it has its database
// lock. From before the source is set aside until the move ends, the move holds that lock: such a start finishes
// nothing, and one database only is ever live.
TEST_F(DeplacementBaseTest, CopieTenueAvantLaMiseDeCote)
{
    const QString verifiee = QDir(mCible.Chemin()).filePath(DeplacementBase::NomCopieVerifiee());
    int vues = 0;
    DeplacementBase::RemplacerSonde([&](Etape etape) {
        if (etape != Etape::Marque && etape != Etape::Retrait)
            return 0;
        ++vues;
        // What the earlier version's start does with the copy once it has its lock.
        sqlite3 *ouverte = nullptr;
        sqlite3_open_v2(QFile::encodeName(verifiee).constData(), &ouverte, SQLITE_OPEN_READWRITE, nullptr);
        PoigneesSqlite::Connexion ancienne(ouverte);
        const int verrou = sqlite3_exec(ouverte, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        EXPECT_NE(verrou, SQLITE_OK);
        if (verrou == SQLITE_OK) {
            QFile::rename(verifiee, Connexion::CheminBase(mCible.Chemin()));
            sqlite3_exec(ouverte, "COMMIT", nullptr, nullptr, nullptr);
        }
        return 0;
    });
    DeplacementBase deplacement(mBase.Chemin(), mCible.Chemin());
    const Resultat resultat = Deplacer(deplacement, mBase.Base().get());
    DeplacementBase::RemplacerSonde(nullptr);
    EXPECT_EQ(vues, 2);
    EXPECT_EQ(resultat, Resultat::Deplacee) << deplacement.Raison().toStdString();
    EXPECT_FALSE(QFile::exists(mBase.Chemin()) && QFile::exists(Connexion::CheminBase(mCible.Chemin())));
    EXPECT_EQ(Noms(mCible.Chemin()).size(), 2);
}

// A set-aside source is never put back once the folder its move sent the data to holds a database, by the start-up's
// "Remettre" nor by the move's own undo: both files stay, and the text says where each is.
TEST_F(DeplacementBaseTest, RemiseRefuseeQuandLaCibleEstUneBase)
{
    const QString source = Source();
    const QString cible = mCible.Chemin();
    const QString ecartee = QDir(source).filePath(DeplacementBase::NomSourceEcartee());

    // The move's undo: the configuration refused once the target's database was replaced by another file.
    DeplacementBase::RemplacerSonde([&](Etape etape) {
        if (etape == Etape::Renommage) {
            const QString base = Connexion::CheminBase(cible);
            EXPECT_TRUE(QFile::copy(base, base + u".autre"_s));
            EXPECT_TRUE(QFile::remove(base));
            EXPECT_TRUE(QFile::rename(base + u".autre"_s, base));
        }
        return 0;
    });
    mIniRefusee = true;
    DeplacementBase deplacement(mBase.Chemin(), cible);
    EXPECT_EQ(Deplacer(deplacement, mBase.Base().get()), Resultat::Interrompu);
    DeplacementBase::RemplacerSonde(nullptr);
    const QString texte = deplacement.Raison();
    EXPECT_TRUE(texte.contains(u"« "_s + cible + u" »"_s) && texte.contains(ecartee)) << texte.toStdString();
    EXPECT_TRUE(QFile::exists(ecartee));
    EXPECT_FALSE(QFile::exists(mBase.Chemin()));
    EXPECT_EQ(Noms(cible).size(), 2);

    // The start-up's "Remettre" on that folder: refused the same way.
    QString pourquoi;
    EXPECT_FALSE(ActesDonnees::RemettreSource(source, &pourquoi));
    EXPECT_TRUE(pourquoi.contains(u"« "_s + cible + u" »"_s) && pourquoi.contains(ecartee))
        << pourquoi.toStdString();
    EXPECT_TRUE(QFile::exists(ecartee));
    EXPECT_FALSE(QFile::exists(mBase.Chemin()));
    // Without that database it goes back.
    ASSERT_TRUE(QFile::remove(Connexion::CheminBase(cible)));
    EXPECT_TRUE(ActesDonnees::RemettreSource(source, &pourquoi)) << pourquoi.toStdString();
    EXPECT_EQ(Noms(source).size(), 2);
}

// An act of the start-up on what a killed move left: another workstation changing the file between the executor's
// first look and its locks has it refused; under its locks the executor reads no file, so that another process
// asking the database's write lock is refused until the act is done.
TEST_F(DeplacementBaseTest, ExecuteurEntreSonRegardEtSesVerrous)
{
    mBase.Base()->Fermer();
    using Point = ActesDonnees::Point;
    for (const Point point : {Point::AvantVerrous, Point::SousVerrous}) {
        SCOPED_TRACE(static_cast<int>(point));
        TestSupport::BaseTemporaire A;
        for (const QString &nom : {u"Boulangerie Martin"_s, u"Garage Dupuis"_s})
            Ajouter(A.Base(), nom);
        A.Base()->Fermer();
        TestSupport::DossierTemporaire B;
        DeplacerTue(A.Dossier().Chemin(), B.Chemin(), Etape::Configuration);
        TestSupport::Vieillir({A.Dossier().Chemin(), B.Chemin()});
        CacheEmpreintes::Oublier();
        const DecisionDonnees::Plan plan = DecisionDonnees::Decider({true, false, false,
            DossierDonnees::Relever(B.Chemin()), DossierDonnees::Relever(A.Dossier().Chemin()), {}, {}});
        ASSERT_EQ(plan.Retraits.size(), 1);
        const DecisionDonnees::Retrait retrait = plan.Retraits[0];
        ASSERT_EQ(retrait.Quoi, DecisionDonnees::Genre::SourceEcartee);
        const QString ecartee = QDir(A.Dossier().Chemin()).filePath(DeplacementBase::NomSourceEcartee());

        bool libre = true;
        ActesDonnees::RemplacerSonde([&](Point vu) {
            if (vu != point)
                return;
            if (point == Point::AvantVerrous) {
                // The other workstation puts another file of the same content in its place.
                EXPECT_TRUE(QFile::copy(ecartee, ecartee + u".autre"_s));
                EXPECT_TRUE(QFile::remove(ecartee));
                EXPECT_TRUE(QFile::rename(ecartee + u".autre"_s, ecartee));
            } else {
                libre = AutreProcessusVerrouille(ecartee);
            }
        });
        QString pourquoi;
        const bool fait = ActesDonnees::Executer(retrait, pourquoi);
        ActesDonnees::RemplacerSonde(nullptr);
        if (point == Point::AvantVerrous) {
            EXPECT_FALSE(fait);
            EXPECT_EQ(pourquoi, u"le fichier a changé depuis qu'il a été examiné"_s);
            EXPECT_TRUE(QFile::exists(ecartee));
        } else {
            EXPECT_TRUE(fait) << pourquoi.toStdString();
            EXPECT_FALSE(libre);
            EXPECT_FALSE(QFile::exists(ecartee));
        }
        // Each file was read once at most (its identity included): the under-lock look reads none.
        EXPECT_LE(CacheEmpreintes::LecturesMax(), 1);
        EXPECT_LE(CacheEmpreintes::Lectures(), 3);
    }
}

// A database in WAL mode: its changes still in the "-wal" reach the copy, and the moved database is no longer in that
// mode; while another program keeps it open, the move is refused before anything changes.
TEST_F(DeplacementBaseTest, BaseEnModeWal)
{
    mBase.Base()->Fermer();
    const auto ecrireEnWal = [this](const char *insertion, bool fermer) {
        sqlite3 *ouverte = nullptr;
        EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(mBase.Chemin()).constData(), &ouverte,
                      SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
        PoigneesSqlite::Connexion db(ouverte);
        sqlite3_db_config(ouverte, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        EXPECT_EQ(sqlite3_exec(ouverte, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(ouverte, insertion, nullptr, nullptr, nullptr), SQLITE_OK);
        if (fermer)
            db.reset();
        return db;
    };
    {
        const PoigneesSqlite::Connexion ouverte = ecrireEnWal(
            "INSERT INTO dossier (raison_sociale, compte_attente) VALUES ('Pharmacie Lenoir', '471000')",
            false);
        DeplacementBase refuse(mBase.Chemin(), mCible.Chemin());
        EXPECT_FALSE(refuse.Copier());
        EXPECT_TRUE(refuse.Raison().startsWith(u"la base est en mode WAL et un autre programme l'utilise"_s))
            << refuse.Raison().toStdString();
        EXPECT_TRUE(QFile::exists(mBase.Chemin()));
        EXPECT_TRUE(QDir(mCible.Chemin()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
    ecrireEnWal(
        "INSERT INTO dossier (raison_sociale, compte_attente) VALUES ('Garage Petit', '471000')", true);
    ASSERT_GT(QFileInfo(mBase.Chemin() + u"-wal"_s).size(), 0);
    DeplacementBase deplacement(mBase.Chemin(), mCible.Chemin());
    EXPECT_EQ(Deplacer(deplacement, nullptr), Resultat::Deplacee) << deplacement.Raison().toStdString();
    EXPECT_FALSE(QFile::exists(mBase.Chemin() + u"-wal"_s));
    EXPECT_EQ(Noms(mCible.Chemin()).size(), 4);
    EXPECT_EQ(Octets(Connexion::CheminBase(mCible.Chemin())).at(18), 1); // the file's format: not WAL
}

// Another program puts another firm's database under the target's name in the move's last steps, written in place
// or renamed over the copy, with the configuration's write accepted or refused: the move never opens it, never
// calls it the data, puts the source back and leaves that file as it is.
TEST_F(DeplacementBaseTest, BaseEtrangereALaFinDuDeplacementJamaisOuverte)
{
    TestSupport::BaseTemporaire autre;
    Ajouter(autre.Base(), u"Autre cabinet"_s);
    autre.Base()->Fermer();
    const QByteArray etrangere = Octets(autre.Chemin());
    for (const Etape etape : {Etape::Renommage, Etape::Configuration}) {
        for (const bool enPlace : {true, false}) {
            for (const bool iniRefusee : {false, true}) {
                if (iniRefusee && etape == Etape::Configuration)
                    continue;
                SCOPED_TRACE(static_cast<int>(etape) * 100 + int(enPlace) * 10 + int(iniRefusee));
                TestSupport::DossierTemporaire cible;
                const QString fichier = Connexion::CheminBase(cible.Chemin());
                DeplacementBase::RemplacerSonde([&](Etape e) {
                    if (e != etape)
                        return 0;
                    if (enPlace) {
                        QFile ecrase(fichier);
                        EXPECT_TRUE(ecrase.open(QIODevice::WriteOnly));
                        ecrase.write(etrangere);
                    } else {
                        const QString pose = cible.Ecrire(u"autre"_s, etrangere);
                        EXPECT_EQ(::rename(QFile::encodeName(pose).constData(),
                                      QFile::encodeName(fichier).constData()),
                            0);
                    }
                    return 0;
                });
                mIni.clear();
                mIniRefusee = iniRefusee;
                DeplacementBase deplacement(mBase.Chemin(), cible.Chemin());
                const Resultat resultat = Deplacer(deplacement, mBase.Base().get());
                DeplacementBase::RemplacerSonde(nullptr);
                EXPECT_EQ(resultat, iniRefusee ? Resultat::EchecConfiguration : Resultat::CibleEtrangere)
                    << deplacement.Raison().toStdString();
                EXPECT_TRUE(deplacement.Raison().contains(cible.Chemin()))
                    << deplacement.Raison().toStdString();
                EXPECT_FALSE(deplacement.Raison().contains(u"désormais"_s))
                    << deplacement.Raison().toStdString();
                EXPECT_EQ(mBase.Base()->Chemin(), mBase.Chemin());
                EXPECT_EQ(Octets(fichier), etrangere);
                EXPECT_EQ(Noms(Source()), (QStringList {u"Boulangerie Martin"_s, u"Garage Dupuis"_s}));
                EXPECT_FALSE(MarqueDeplacement::Lire(Source()));
            }
        }
    }
}

// The lock files are made already locked: whoever finds one of their names, the moment it appears, finds it held,
// so that an earlier version's move, which locks the name it finds, cannot begin between its creation and the lock.
TEST_F(DeplacementBaseTest, VerrousNaissentTenus)
{
    const QStringList noms {VerrouDeplacement::NomFichier(), VerrouDeplacement::NomFichierAncien()};
    for (const QString &nom : noms)
        ASSERT_FALSE(QFile::exists(QDir(Source()).filePath(nom)));
    const int veille = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(veille, 0);
    ASSERT_GE(
        ::inotify_add_watch(veille, QFile::encodeName(Source()).constData(), IN_CREATE | IN_MOVED_TO), 0);
    // On its own thread, as another workstation: each name locked for writing as soon as it is seen.
    auto vus = std::async(std::launch::async, [&] {
        QStringList libres;
        QStringList attendus = noms;
        alignas(inotify_event) char tampon[4096];
        // Each name not seen made stays in the list.
        while (!attendus.isEmpty()) {
            pollfd attente {veille, POLLIN, 0};
            if (::poll(&attente, 1, 30000) <= 0)
                break;
            const ssize_t lus = ::read(veille, tampon, sizeof tampon);
            if (lus <= 0)
                break;
            for (ssize_t i = 0; i < lus;) {
                const auto *evenement = reinterpret_cast<const inotify_event *>(tampon + i);
                const QString nom = QFile::decodeName(evenement->len ? evenement->name : "");
                i += ssize_t(sizeof(inotify_event) + evenement->len);
                if (!attendus.removeOne(nom))
                    continue;
                const int fd
                    = ::open(QFile::encodeName(QDir(Source()).filePath(nom)).constData(), O_RDWR | O_CLOEXEC);
                struct flock pris
                {
                };
                pris.l_type = F_WRLCK;
                pris.l_whence = SEEK_SET;
                if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &pris) == 0)
                    libres << nom;
                if (fd >= 0)
                    ::close(fd);
            }
        }
        return libres + attendus;
    });
    {
        VerrouDeplacement verrou;
        std::optional<DecisionDonnees::DeplacementEnCours> enCours;
        QString raison;
        ASSERT_TRUE(verrou.Prendre(Source(), mCible.Chemin(), enCours, raison)) << raison.toStdString();
        ASSERT_EQ(vus.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    }
    EXPECT_EQ(vus.get(), QStringList());
    ::close(veille);
}

// The lock file is named so that it never reads as a move under way; where an earlier version made the file of its
// own name, a move holds that one too, and a move held there by an earlier version is seen and refuses another.
TEST_F(DeplacementBaseTest, VerrouSousSonNomEtSousLAncien)
{
    const QString ancien = QDir(Source()).filePath(u"quillmare.deplacement-en-cours"_s);
    {
        VerrouDeplacement verrou;
        std::optional<DecisionDonnees::DeplacementEnCours> enCours;
        QString raison;
        ASSERT_TRUE(verrou.Prendre(Source(), mCible.Chemin(), enCours, raison)) << raison.toStdString();
        EXPECT_EQ(VerrouDeplacement::NomFichier(), u"quillmare.verrou-deplacement"_s);
        EXPECT_TRUE(QFile::exists(QDir(Source()).filePath(VerrouDeplacement::NomFichier())));
        // The earlier versions' name is made and held too: an earlier version's move, which makes and locks that
        // name alone, is refused while this one works.
        QFile autre(ancien);
        ASSERT_TRUE(autre.open(QIODevice::ReadWrite));
        struct flock pris
        {
        };
        pris.l_type = F_WRLCK;
        pris.l_whence = SEEK_SET;
        EXPECT_NE(::fcntl(autre.handle(), F_OFD_SETLK, &pris), 0);
    }

    // An earlier version's move at work: its write lock on the file of its name.
    QFile fichier(ancien);
    ASSERT_TRUE(fichier.open(QIODevice::ReadWrite | QIODevice::Truncate));
    fichier.write(R"({"poste":"ANCIEN","vers":"/partage/X","depuis":"2026-12-14T20:00:00Z"})");
    fichier.flush();
    struct flock verrouAncien
    {
    };
    verrouAncien.l_type = F_WRLCK;
    verrouAncien.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fichier.handle(), F_OFD_SETLK, &verrouAncien), 0);
    const std::optional<DecisionDonnees::DeplacementEnCours> vu = VerrouDeplacement::EnCours(Source());
    ASSERT_TRUE(vu);
    EXPECT_EQ(vu->Poste, u"ANCIEN"_s);
    const QByteArray avant = Octets(mBase.Chemin());
    DeplacementBase refuse(mBase.Chemin(), mCible.Chemin());
    EXPECT_FALSE(refuse.Copier());
    EXPECT_EQ(refuse.Etat(), Resultat::DeplacementEnCours);
    // Refused before anything changed: the source as it was, nothing beside it nor in the target.
    EXPECT_EQ(Octets(mBase.Chemin()), avant);
    EXPECT_EQ(Restes(Source()), QStringList());
    EXPECT_EQ(QDir(mCible.Chemin()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList());
    verrouAncien.l_type = F_UNLCK;
    ASSERT_EQ(::fcntl(fichier.handle(), F_OFD_SETLK, &verrouAncien), 0);

    // Once it ended, a move holds both, so that an earlier version sees it at work.
    DeplacementBase::RemplacerSonde([&](Etape e) {
        if (e == Etape::Copie) {
            verrouAncien.l_type = F_RDLCK;
            EXPECT_NE(::fcntl(fichier.handle(), F_OFD_SETLK, &verrouAncien), 0);
        }
        return 0;
    });
    DeplacementBase deplacement(mBase.Chemin(), mCible.Chemin());
    EXPECT_EQ(Deplacer(deplacement, mBase.Base().get()), Resultat::Deplacee)
        << deplacement.Raison().toStdString();
}

// The database says whose it is: an identity made once (never twice, whoever asks), kept by a copy of the file, in a
// table the schema's version does not count; a move raises the generation in its copy, and its marker and receipt
// record the firm and the generations, not the file's bytes.
TEST_F(DeplacementBaseTest, LaBaseDitQuiElleEst)
{
    EXPECT_FALSE(IdentiteBase::Lire(*mBase.Base()).Connue());
    const qint64 version = MigrationRunner(mBase.Base()).VersionCourante();
    QString raison;
    const IdentiteBase::Identite donnee = IdentiteBase::Donner(*mBase.Base(), raison);
    ASSERT_TRUE(donnee.Connue()) << raison.toStdString();
    EXPECT_TRUE(QRegularExpression(u"^[0-9a-f]{32}$"_s).match(donnee.Firme).hasMatch());
    EXPECT_EQ(donnee.Generation, 0);
    EXPECT_EQ(IdentiteBase::Donner(*Connexion::OuvrirBase(Source()), raison).Firme, donnee.Firme);
    EXPECT_NE(IdentiteBase::NouvelleFirme(), donnee.Firme);
    EXPECT_EQ(MigrationRunner(mBase.Base()).VersionCourante(), version);
    EXPECT_TRUE(MigrationRunner(mBase.Base()).Appliquer());
    TestSupport::DossierTemporaire ailleurs;
    ASSERT_TRUE(QFile::copy(mBase.Chemin(), ailleurs.Fichier(u"copie.sqlite"_s)));
    EXPECT_TRUE(IdentiteBase::LireFichier(ailleurs.Fichier(u"copie.sqlite"_s)).MemeBase(donnee));

    DeplacementBase deplacement(mBase.Chemin(), mCible.Chemin());
    ASSERT_EQ(Deplacer(deplacement, mBase.Base().get()), Resultat::Deplacee)
        << deplacement.Raison().toStdString();
    const IdentiteBase::Identite deplacee = IdentiteBase::Lire(*mBase.Base());
    EXPECT_EQ(deplacee.Firme, donnee.Firme);
    EXPECT_EQ(deplacee.Generation, 1);
    const std::optional<MarqueDeplacement> marque = MarqueDeplacement::Lire(Source());
    ASSERT_TRUE(marque);
    EXPECT_EQ(marque->Firme, donnee.Firme);
    EXPECT_EQ(marque->Generation, 0);
    EXPECT_EQ(deplacee.Deplacement, marque->Identifiant);
    EXPECT_FALSE(Octets(QDir(Source()).filePath(MarqueDeplacement::NomFichier())).contains("empreinte"));
    // Saves never change it.
    Ajouter(mBase.Base(), u"Pharmacie Lenoir"_s);
    EXPECT_TRUE(IdentiteBase::LireFichier(mBase.Base()->Chemin()).MemeBase(deplacee));
}

namespace {

// A database file made by `remplir` on a connection of its own, as bytes.
QByteArray FichierBase(const std::function<void(const std::shared_ptr<Connexion> &)> &remplir)
{
    TestSupport::DossierTemporaire dossier;
    {
        auto base = Connexion::OuvrirBase(dossier.Chemin());
        remplir(base);
    }
    return Octets(Connexion::CheminBase(dossier.Chemin()));
}

// Writes `octets` into the file in place: the file keeps its inode, as a file put at a freed name gets it back.
void EcrireEnPlace(const QString &fichier, const QByteArray &octets)
{
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(octets), octets.size());
}

} // namespace

// A move killed once its marker is written; then any file takes the source's name under its very inode: another
// program's SQLite file, another firm's database, an empty Quillmare database, an older backup of the firm. No start
// opens it as the firm's: the start in the old folder names the move's checked copy, the one in the new folder
// finishes it; the file is left as it is.
TEST_F(DeplacementBaseTest, FichierSousLeNomDeLaSourceApresUnDeplacementTueJamaisPrisPourLaBase)
{
    QString raison;
    ASSERT_TRUE(IdentiteBase::Donner(*mBase.Base(), raison).Connue());
    const QByteArray sauvegarde = Octets(mBase.Chemin());
    Ajouter(mBase.Base(), u"Pharmacie Lenoir"_s);
    mBase.Base()->Fermer();
    const QByteArray source = Octets(mBase.Chemin());
    const auto quillmare = [](bool client) {
        return FichierBase([client](const std::shared_ptr<Connexion> &base) {
            ASSERT_TRUE(MigrationRunner(base).Appliquer());
            QString pourquoi;
            ASSERT_TRUE(IdentiteBase::Donner(*base, pourquoi).Connue());
            if (client)
                Ajouter(base, u"Autre cabinet"_s);
        });
    };
    const struct
    {
        const char *Nom;
        QByteArray Octets;
    } genres[] = {
        {"autre programme", FichierBase([](const std::shared_ptr<Connexion> &base) {
             base->Executer("CREATE TABLE notes (texte TEXT)");
             base->Executer("INSERT INTO notes VALUES ('x')");
         })},
        {"autre cabinet", quillmare(true)},
        {"base vide", quillmare(false)},
        {"sauvegarde", sauvegarde},
    };
    for (const auto &genre : genres) {
        SCOPED_TRACE(genre.Nom);
        TestSupport::DossierTemporaire a;
        TestSupport::DossierTemporaire b;
        const QString fichier = Connexion::CheminBase(a.Chemin());
        EcrireEnPlace(fichier, source);
        DeplacerTue(a.Chemin(), b.Chemin(), Etape::Marque);
        ASSERT_TRUE(MarqueDeplacement::Lire(a.Chemin()));
        const quint64 noeud = DossierDonnees::Identite(fichier).Noeud;
        EcrireEnPlace(fichier, genre.Octets);
        ASSERT_EQ(DossierDonnees::Identite(fichier).Noeud, noeud);

        const DecisionDonnees::Plan ici
            = DecisionDonnees::Decider(DossierDonnees::ReleverInstantane(a.Chemin(), {}, true, false, false));
        EXPECT_EQ(ici.Demande, DecisionDonnees::Question::Suivre);
        EXPECT_EQ(ici.DossierDonnees, QDir::cleanPath(b.Chemin()));
        EXPECT_EQ(ici.FichierDonnees, DeplacementBase::NomCopieVerifiee());
        EXPECT_FALSE(ici.BaseVue);

        const DecisionDonnees::Plan la = DecisionDonnees::Decider(
            DossierDonnees::ReleverInstantane(b.Chemin(), a.Chemin(), true, false, false));
        EXPECT_EQ(la.Demande, DecisionDonnees::Question::Aucune);
        EXPECT_TRUE(la.Reprendre);
        ASSERT_TRUE(ActesDonnees::Reprendre(b.Chemin()));
        const QStringList noms = Noms(b.Chemin());
        EXPECT_EQ(QSet<QString>(noms.cbegin(), noms.cend()),
            (QSet<QString> {u"Boulangerie Martin"_s, u"Garage Dupuis"_s, u"Pharmacie Lenoir"_s}));
        EXPECT_EQ(Octets(fichier), genre.Octets);
    }
}

// A move's source set aside and left for good (its removal failed), the firm at work in the new folder, then moved
// back into the old one: the database that came back is the firm's, and the stale source beside it goes as a
// leftover, logged by the start; nothing asks to remove the live file.
TEST_F(DeplacementBaseTest, SourceLaisseePuisRetourDansSonDossier)
{
    mBase.Base()->Fermer();
    DeplacerTue(Source(), mCible.Chemin(), Etape::Configuration);
    ASSERT_TRUE(QFile::exists(QDir(Source()).filePath(DeplacementBase::NomSourceEcartee())));
    auto base = Connexion::OuvrirBase(mCible.Chemin());
    Ajouter(base, u"Pharmacie Lenoir"_s);
    DeplacementBase retour(base->Chemin(), Source());
    ASSERT_EQ(Deplacer(retour, base.get()), Resultat::Deplacee) << retour.Raison().toStdString();
    base->Fermer();
    // The move back cleared the stale set-aside out of its target before copying: no start sees it.
    EXPECT_FALSE(QFile::exists(QDir(Source()).filePath(DeplacementBase::NomSourceEcartee())));

    const DecisionDonnees::Plan plan
        = DecisionDonnees::Decider(DossierDonnees::ReleverInstantane(Source(), {}, true, false, false));
    EXPECT_EQ(plan.Demande, DecisionDonnees::Question::Aucune);
    ASSERT_TRUE(plan.BaseVue);
    EXPECT_EQ(plan.BaseVue->Generation, 2);
    for (const DecisionDonnees::Retrait &retrait : plan.Retraits) {
        EXPECT_NE(retrait.Quoi, DecisionDonnees::Genre::SourceEcartee);
        QString pourquoi;
        EXPECT_TRUE(ActesDonnees::Executer(retrait, pourquoi)) << pourquoi.toStdString();
    }
    EXPECT_EQ(Noms(Source()).size(), 3);
    // The next start finds nothing left over.
    const DecisionDonnees::Plan ensuite
        = DecisionDonnees::Decider(DossierDonnees::ReleverInstantane(Source(), {}, true, false, false));
    EXPECT_EQ(ensuite.Demande, DecisionDonnees::Question::Aucune);
    EXPECT_TRUE(ensuite.Retraits.isEmpty());
    EXPECT_TRUE(ensuite.Journal.isEmpty());
}

// A move into a folder where older moves left a set-aside source, or a checked copy with its receipt: what is the
// same firm's at a lower generation than the database moved goes before the copy is written, so that no start finds
// it; what may hold the newest saves (an equal or higher generation, a file that says nothing of itself) stays, and a
// checked copy that stays refuses the move as before. A database under the set-aside name that bears an identity but
// no marker's move is no trace at all (a person's file): it stays, and refuses nothing.
TEST_F(DeplacementBaseTest, DeplacementVersDesRestesAnciensLesRetireDAbord)
{
    mBase.Base()->Fermer();
    const QString firme = IdentiteBase::NouvelleFirme();
    // Writes what a database file says of itself (nothing, for an unknown identity).
    const auto identifier = [](const QString &fichier, const IdentiteBase::Identite &identite) {
        sqlite3 *ouverte = nullptr;
        ASSERT_EQ(
            sqlite3_open_v2(QFile::encodeName(fichier).constData(), &ouverte, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
        PoigneesSqlite::Connexion db(ouverte);
        if (identite.Connue())
            ASSERT_EQ(IdentiteBase::Ecrire(db.get(), identite), SQLITE_OK);
        else
            ASSERT_EQ(sqlite3_exec(db.get(),
                          QByteArray("DROP TABLE IF EXISTS " + IdentiteBase::NomTable().toUtf8()).constData(),
                          nullptr, nullptr, nullptr),
                SQLITE_OK);
    };
    struct Cas
    {
        const char *nom;
        bool copie; // a checked copy and its receipt, else a set-aside source
        QString firme;
        qint64 generation;
        bool retire;
        Resultat attendu;
    };
    const QString autre = IdentiteBase::NouvelleFirme();
    const Cas cas[] = {
        {"source mise de côté plus ancienne, sans marque", false, firme, 2, false, Resultat::Deplacee},
        {"source mise de côté plus récente, sans marque", false, firme, 4, false, Resultat::Deplacee},
        {"source mise de côté d'une autre firme, sans marque", false, autre, 1, false, Resultat::Deplacee},
        // Nothing proves the copy the live database beside it: the source stays too.
        {"source mise de côté sans identité", false, {}, 0, false, Resultat::SourceConservee},
        {"copie vérifiée plus ancienne", true, firme, 2, true, Resultat::Deplacee},
        {"copie vérifiée plus récente", true, firme, 4, false, Resultat::CibleExistante},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TestSupport::DossierTemporaire source;
        TestSupport::DossierTemporaire cible;
        ASSERT_TRUE(QFile::copy(mBase.Chemin(), Connexion::CheminBase(source.Chemin())));
        identifier(Connexion::CheminBase(source.Chemin()), {firme, 3, {}});
        const QString reste = cible.Fichier(
            c.copie ? DeplacementBase::NomCopieVerifiee() : DeplacementBase::NomSourceEcartee());
        ASSERT_TRUE(QFile::copy(mBase.Chemin(), reste));
        // A checked copy bears the identifier of the move its receipt names.
        const QString mouvement = IdentiteBase::NouvelleFirme();
        identifier(reste, {c.firme, c.generation, c.copie ? mouvement : QString()});
        const QByteArray avant = Octets(reste);
        if (c.copie) {
            // The receipt of a move whose origin is out of reach: today's rule alone keeps such a copy.
            MarqueDeplacement recu;
            recu.Vers = cible.Chemin();
            recu.De = source.Chemin() + u"-disparu"_s;
            recu.Le = QDateTime::currentDateTime();
            recu.Poste = u"poste-2"_s;
            recu.Identifiant = mouvement;
            recu.Firme = c.firme;
            recu.Generation = c.generation;
            QString raison;
            ASSERT_TRUE(recu.EcrireOrigine(cible.Chemin(), raison)) << raison.toStdString();
        }

        auto base = Connexion::OuvrirBase(source.Chemin());
        DeplacementBase deplacement(base->Chemin(), cible.Chemin());
        EXPECT_EQ(Deplacer(deplacement, base.get()), c.attendu) << deplacement.Raison().toStdString();
        base->Fermer();
        EXPECT_EQ(QFile::exists(reste), !c.retire);
        if (c.retire) {
            EXPECT_TRUE(Restes(cible.Chemin()).isEmpty()) << Restes(cible.Chemin()).join(u' ').toStdString();
            EXPECT_EQ(Noms(cible.Chemin()).size(), 2);
            const DecisionDonnees::Plan plan = DecisionDonnees::Decider(
                DossierDonnees::ReleverInstantane(cible.Chemin(), source.Chemin(), true, false, false));
            EXPECT_EQ(plan.Demande, DecisionDonnees::Question::Aucune);
            EXPECT_TRUE(plan.Retraits.isEmpty());
        } else {
            EXPECT_EQ(Octets(reste), avant);
            if (c.copie) {
                EXPECT_TRUE(MarqueDeplacement::LireOrigine(cible.Chemin()));
            }
            if (c.attendu == Resultat::SourceConservee) {
                EXPECT_TRUE(QFile::exists(source.Fichier(DeplacementBase::NomSourceEcartee())));
            } else if (c.attendu == Resultat::CibleExistante) {
                EXPECT_TRUE(QFile::exists(Connexion::CheminBase(source.Chemin())));
            }
        }
    }
}

// A move killed once its source is set aside; a start of the previous version finishes it (the checked copy takes
// the database's name, the receipt stays) and the firm saves there; then a start of this version: the database is
// the firm's, opened, whatever was saved, and the source set aside in the old folder goes.
TEST_F(DeplacementBaseTest, DeplacementAcheveParUneVersionPrecedentePuisEnregistrements)
{
    mBase.Base()->Fermer();
    DeplacerTue(Source(), mCible.Chemin(), Etape::Retrait);
    ASSERT_TRUE(QFile::rename(
        mCible.Fichier(DeplacementBase::NomCopieVerifiee()), Connexion::CheminBase(mCible.Chemin())));
    ASSERT_TRUE(MarqueDeplacement::LireOrigine(mCible.Chemin()));
    Ajouter(Connexion::OuvrirBase(mCible.Chemin()), u"Pharmacie Lenoir"_s);

    const DecisionDonnees::Plan plan = DecisionDonnees::Decider(
        DossierDonnees::ReleverInstantane(mCible.Chemin(), Source(), true, false, false));
    EXPECT_EQ(plan.Demande, DecisionDonnees::Question::Aucune);
    EXPECT_TRUE(plan.BaseVue);
    EXPECT_TRUE(plan.NonBase.isEmpty());
    ASSERT_FALSE(plan.Retraits.isEmpty());
    EXPECT_EQ(plan.Retraits[0].Quoi, DecisionDonnees::Genre::SourceEcartee);
    QString pourquoi;
    EXPECT_TRUE(ActesDonnees::Executer(plan.Retraits[0], pourquoi)) << pourquoi.toStdString();
    EXPECT_EQ(Noms(mCible.Chemin()).size(), 3);
}

// The move's lock file removed behind its back once the configuration names the target: the move undoes itself
// before its connection works in the copy (the source back in place, the configuration naming it, no receipt or copy
// left), so that nothing saved becomes unreachable.
TEST_F(DeplacementBaseTest, VerrouPerduApresLaCopieDefaitLeDeplacement)
{
    DeplacementBase::RemplacerSonde([this](Etape e) {
        if (e == Etape::Configuration) {
            EXPECT_TRUE(QFile::remove(QDir(Source()).filePath(VerrouDeplacement::NomFichier())));
        }
        return 0;
    });
    DeplacementBase deplacement(mBase.Chemin(), mCible.Chemin());
    EXPECT_EQ(Deplacer(deplacement, mBase.Base().get()), Resultat::EchecRenommage);
    EXPECT_TRUE(deplacement.Raison().contains(u"verrou"_s)) << deplacement.Raison().toStdString();
    EXPECT_EQ(mBase.Base()->Chemin(), mBase.Chemin());
    EXPECT_EQ(QDir(mIni), QDir(Source()));
    EXPECT_TRUE(QFile::exists(mBase.Chemin()));
    EXPECT_FALSE(QFile::exists(Connexion::CheminBase(mCible.Chemin())));
    EXPECT_TRUE(Restes(mCible.Chemin()).isEmpty()) << Restes(mCible.Chemin()).join(u' ').toStdString();
    EXPECT_FALSE(MarqueDeplacement::Lire(Source()));
    EXPECT_NO_THROW(mBase.Base()->Executer("UPDATE dossier SET actif = actif"));
}

// A finished move from A into B, a save in B, then the firm's database put back into A by hand: B's file copied
// there, or a backup of B taken after the move restored there. A start whose configuration still names A never
// opens it and keeps A's marker: it offers to follow the marker, naming the file it leaves alone; B stays the only
// live database.
TEST_F(DeplacementBaseTest, CopieDeLaCibleRemiseALaMainDansLaSourceJamaisOuverte)
{
    for (const bool sauvegarde : {false, true}) {
        SCOPED_TRACE(sauvegarde ? "sauvegarde restaurée" : "copie à la main");
        TestSupport::BaseTemporaire source;
        TestSupport::DossierTemporaire cible;
        Ajouter(source.Base(), u"Boulangerie Martin"_s);
        DeplacementBase deplacement(source.Chemin(), cible.Chemin());
        ASSERT_EQ(Deplacer(deplacement, source.Base().get()), Resultat::Deplacee)
            << deplacement.Raison().toStdString();
        const QString copieB = cible.Fichier(u"sauvegarde.sqlite"_s);
        if (sauvegarde) {
            ASSERT_TRUE(QFile::copy(Connexion::CheminBase(cible.Chemin()), copieB));
        }
        Ajouter(source.Base(), u"Garage Dupuis"_s);
        source.Base()->Fermer();
        if (!sauvegarde) {
            ASSERT_TRUE(QFile::copy(Connexion::CheminBase(cible.Chemin()), copieB));
        }
        ASSERT_TRUE(QFile::rename(copieB, source.Chemin()));

        const DecisionDonnees::Plan a = PlanDemarrage(source.Dossier().Chemin());
        EXPECT_EQ(a.Demande, DecisionDonnees::Question::Suivre);
        EXPECT_EQ(a.DossierDonnees, QDir::cleanPath(cible.Chemin()));
        EXPECT_EQ(a.NonBase, QDir::cleanPath(source.Dossier().Chemin()));
        EXPECT_FALSE(a.BaseVue);
        EXPECT_TRUE(a.Retraits.isEmpty());
        EXPECT_TRUE(MarqueDeplacement::Lire(source.Dossier().Chemin()));
        EXPECT_TRUE(Ouvre(PlanDemarrage(cible.Chemin(), source.Dossier().Chemin())));
    }
}

// A move killed once its receipt is written and its source set aside; a second firm started from a copy of the
// first's folder (the same identity), moved once by a move of its own (the same generation as the copy), put under
// the target's name. No start opens it, follows it, or removes the source set aside or the receipt: both ask,
// naming the set-aside source and the folder whose file is not the move's copy.
TEST_F(DeplacementBaseTest, SecondeFirmeDeMemeIdentiteSousLeNomDeLaCibleJamaisOuverte)
{
    QString raison;
    ASSERT_TRUE(IdentiteBase::Donner(*mBase.Base(), raison).Connue()) << raison.toStdString();
    mBase.Base()->Fermer();
    TestSupport::DossierTemporaire seconde;
    TestSupport::DossierTemporaire secondeDeplacee;
    ASSERT_TRUE(QFile::copy(mBase.Chemin(), Connexion::CheminBase(seconde.Chemin())));
    {
        auto base = Connexion::OuvrirBase(seconde.Chemin());
        Ajouter(base, u"Autre cabinet"_s);
        DeplacementBase sienne(base->Chemin(), secondeDeplacee.Chemin());
        ASSERT_EQ(Deplacer(sienne, base.get()), Resultat::Deplacee) << sienne.Raison().toStdString();
    }
    DeplacerTue(Source(), mCible.Chemin(), Etape::Retrait);
    const QString ecartee = QDir(Source()).filePath(DeplacementBase::NomSourceEcartee());
    ASSERT_TRUE(QFile::exists(ecartee));
    ASSERT_TRUE(
        QFile::copy(Connexion::CheminBase(secondeDeplacee.Chemin()), Connexion::CheminBase(mCible.Chemin())));
    ASSERT_EQ(IdentiteBase::LireFichier(Connexion::CheminBase(mCible.Chemin())).Generation,
        IdentiteBase::LireFichier(mCible.Fichier(DeplacementBase::NomCopieVerifiee())).Generation);

    for (const DecisionDonnees::Plan &plan :
        {PlanDemarrage(mCible.Chemin(), Source()), PlanDemarrage(Source())}) {
        EXPECT_EQ(plan.Demande, DecisionDonnees::Question::SansBase);
        EXPECT_EQ(plan.DossierDonnees, QDir::cleanPath(Source()));
        EXPECT_EQ(plan.FichierDonnees, DeplacementBase::NomSourceEcartee());
        EXPECT_EQ(plan.BaseDementie, QDir::cleanPath(mCible.Chemin()));
        EXPECT_FALSE(plan.BaseVue);
        EXPECT_TRUE(plan.Retraits.isEmpty());
    }
    EXPECT_FALSE(ActesDonnees::Reprendre(mCible.Chemin()));
    EXPECT_TRUE(QFile::exists(ecartee));
    EXPECT_TRUE(MarqueDeplacement::LireOrigine(mCible.Chemin()));
    EXPECT_EQ(Octets(Connexion::CheminBase(mCible.Chemin())),
        Octets(Connexion::CheminBase(secondeDeplacee.Chemin())));
}

// Following a marker checks the identity of the database it leads to: another firm's database under the target's
// name, or the target's own once its identity was deleted and given again, is never followed; the question names
// that folder.
TEST_F(DeplacementBaseTest, AutreFirmeSuivieDepuisUneMarqueRefusee)
{
    for (const bool autreFirme : {true, false}) {
        SCOPED_TRACE(autreFirme ? "autre firme" : "identité redonnée");
        TestSupport::BaseTemporaire source;
        TestSupport::DossierTemporaire cible;
        DeplacementBase deplacement(source.Chemin(), cible.Chemin());
        ASSERT_EQ(Deplacer(deplacement, source.Base().get()), Resultat::Deplacee)
            << deplacement.Raison().toStdString();
        EXPECT_EQ(PlanDemarrage(source.Dossier().Chemin()).Demande, DecisionDonnees::Question::Suivre);
        if (autreFirme) {
            source.Base()->Fermer();
            ASSERT_TRUE(QFile::remove(Connexion::CheminBase(cible.Chemin())));
            auto autre = Connexion::OuvrirBase(cible.Chemin());
            ASSERT_TRUE(MigrationRunner(autre).Appliquer());
            QString raison;
            ASSERT_TRUE(IdentiteBase::Donner(*autre, raison).Connue()) << raison.toStdString();
        } else {
            source.Base()->Executer("DELETE FROM quillmare_identite");
            QString raison;
            ASSERT_TRUE(IdentiteBase::Donner(*source.Base(), raison).Connue()) << raison.toStdString();
            source.Base()->Fermer();
        }
        const DecisionDonnees::Plan plan = PlanDemarrage(source.Dossier().Chemin());
        EXPECT_EQ(plan.Demande, DecisionDonnees::Question::SuivreIntrouvable);
        EXPECT_EQ(plan.BaseDementie, QDir::cleanPath(cible.Chemin()));
        EXPECT_TRUE(plan.Retraits.isEmpty());
    }
}

// The move killed right after each step, then the firm's data copied by hand into the folder of the two that holds no
// "quillmare.sqlite" (the source's folder first, as a person puts a file back where it came from): the starts of
// the workstations that name the source's folder, and of those that name the target's once the move's marker or
// the configuration leads there, never open two databases.
TEST_F(DeplacementBaseTest, TueAChaqueEtapePuisCopieALaMainJamaisDeuxBasesVivantes)
{
    mBase.Base()->Fermer();
    for (int etape = static_cast<int>(Etape::Verrou); etape <= static_cast<int>(Etape::Suppression);
         ++etape) {
        SCOPED_TRACE(etape);
        TestSupport::BaseTemporaire source;
        Ajouter(source.Base(), u"Boulangerie Martin"_s);
        source.Base()->Fermer();
        TestSupport::DossierTemporaire cible;
        const QString a = QDir::cleanPath(source.Dossier().Chemin());
        const QString b = QDir::cleanPath(cible.Chemin());
        QFile::remove(b + u".ini"_s);
        DeplacerTue(a, b, static_cast<Etape>(etape));
        IniFile ini(b + u".ini"_s);
        const QString nomme = ConfigurationDonnees::Donnees(ini);
        QFile::remove(b + u".ini"_s);

        QString donnees;
        for (const QString &fichier : {Connexion::CheminBase(b),
                 cible.Fichier(DeplacementBase::NomCopieVerifiee()), Connexion::CheminBase(a)}) {
            if (donnees.isEmpty() && QFile::exists(fichier))
                donnees = fichier;
        }
        ASSERT_FALSE(donnees.isEmpty());
        const QString vers
            = !QFile::exists(Connexion::CheminBase(a)) ? Connexion::CheminBase(a) : Connexion::CheminBase(b);
        if (!QFile::exists(vers)) {
            ASSERT_TRUE(QFile::copy(donnees, vers));
        }
        const bool versB = (!nomme.isEmpty() && QDir(nomme) == QDir(b)) || MarqueDeplacement::Lire(a);
        const bool ouvreA = Ouvre(PlanDemarrage(a));
        const bool ouvreB = versB && Ouvre(PlanDemarrage(b, a));
        EXPECT_FALSE(ouvreA && ouvreB);
    }
}

namespace {

// A second firm started from a copy of the first's folder holds the same identity elsewhere: the first start there
// asks once whether it is the same firm or a copy, and a copy gets an identity of its own. A move's copy records its
// target, and asks nothing.
TEST_F(DeplacementBaseTest, CopieDuDossierDuCabinetDemandeeUneFois)
{
    using DecisionDonnees::Question;
    const auto decider = [](const QString &dossier) {
        return DecisionDonnees::Decider(DossierDonnees::ReleverInstantane(dossier, {}, true, false, false));
    };
    QString raison;
    const IdentiteBase::Identite premiere = IdentiteBase::Donner(*mBase.Base(), raison);
    ASSERT_TRUE(premiere.Connue()) << raison.toStdString();
    EXPECT_EQ(premiere.Dossier, IdentiteBase::NoeudDossier(Source()));
    EXPECT_EQ(decider(Source()).Demande, Question::Aucune);

    // The folder copied twice: one copy is a second firm, the other the same firm's folder put back by hand.
    const TestSupport::DossierTemporaire meme;
    for (const QString &dossier : {mCible.Chemin(), meme.Chemin()})
        ASSERT_TRUE(QFile::copy(mBase.Chemin(), QDir(dossier).filePath(u"quillmare.sqlite"_s)));
    for (const bool second : {true, false}) {
        const QString dossier = second ? mCible.Chemin() : meme.Chemin();
        SCOPED_TRACE(second ? "second" : "meme");
        const DecisionDonnees::Plan plan = decider(dossier);
        ASSERT_EQ(plan.Demande, Question::CopieDuCabinet);
        ASSERT_TRUE(plan.BaseVue);
        ASSERT_TRUE(ActesDonnees::Situer(dossier, *plan.BaseVue, second, raison)) << raison.toStdString();
        const IdentiteBase::Identite lue
            = IdentiteBase::LireFichier(QDir(dossier).filePath(u"quillmare.sqlite"_s));
        EXPECT_EQ(lue.Firme != premiere.Firme, second);
        EXPECT_EQ(lue.Generation, 0);
        EXPECT_EQ(lue.Dossier, IdentiteBase::NoeudDossier(dossier));
        EXPECT_EQ(decider(dossier).Demande, Question::Aucune);
        // A late answer to the same question (another workstation's, either answer) changes nothing more, and
        // says so.
        for (const bool tardive : {false, true}) {
            EXPECT_FALSE(ActesDonnees::Situer(dossier, *plan.BaseVue, tardive, raison));
            EXPECT_TRUE(raison.contains(u"un autre poste a pu répondre à cette question"_s))
                << raison.toStdString();
            EXPECT_EQ(
                IdentiteBase::LireFichier(QDir(dossier).filePath(u"quillmare.sqlite"_s)).Firme, lue.Firme);
        }
    }
    EXPECT_EQ(IdentiteBase::Lire(*mBase.Base()).Firme, premiere.Firme);
    EXPECT_EQ(decider(Source()).Demande, Question::Aucune);

    // A move records its target in its copy.
    const TestSupport::DossierTemporaire ailleurs;
    DeplacementBase deplacement(mBase.Chemin(), ailleurs.Chemin());
    ASSERT_EQ(Deplacer(deplacement, mBase.Base().get()), Resultat::Deplacee)
        << deplacement.Raison().toStdString();
    EXPECT_EQ(IdentiteBase::Lire(*mBase.Base()).Dossier, IdentiteBase::NoeudDossier(ailleurs.Chemin()));
    EXPECT_EQ(decider(ailleurs.Chemin()).Demande, Question::Aucune);
}

} // namespace

// The firm moved from A to B; then the program moves into A another database. Another firm's (an identity of its
// own) is refused before anything is copied, the reason naming the marker's move: the workstations that name A would
// otherwise follow the first firm's marker away from it. A second firm started from a copy of the first's folder
// (the same identity) goes in; the first move's marker stays in A, and a start of a workstation configured on A is
// asked to follow the firm's data to B, never opening the database that came in. Only the firm's own move back from
// B takes the marker away, and that start opens it.
TEST_F(DeplacementBaseTest, MarqueDUnDeplacementGardeeQuandUneAutreBaseArrive)
{
    using DecisionDonnees::Question;
    enum class Arrivee { AutreFirme, MemeIdentite, Retour };
    for (const Arrivee arrivee : {Arrivee::AutreFirme, Arrivee::MemeIdentite, Arrivee::Retour}) {
        SCOPED_TRACE(static_cast<int>(arrivee));
        TestSupport::BaseTemporaire x;
        Ajouter(x.Base(), u"Boulangerie Martin"_s);
        const QString a = QDir::cleanPath(x.Dossier().Chemin());
        TestSupport::DossierTemporaire dossierB;
        const QString b = QDir::cleanPath(dossierB.Chemin());
        DeplacementBase premier(x.Chemin(), b);
        ASSERT_EQ(Deplacer(premier, x.Base().get()), Resultat::Deplacee) << premier.Raison().toStdString();
        const std::optional<MarqueDeplacement> marque = MarqueDeplacement::Lire(a);
        ASSERT_TRUE(marque);

        TestSupport::DossierTemporaire dossierC;
        std::shared_ptr<Connexion> arrivante;
        switch (arrivee) {
        case Arrivee::AutreFirme: {
            x.Base()->Fermer();
            TestSupport::BaseTemporaire autre;
            Ajouter(autre.Base(), u"Cabinet voisin"_s);
            autre.Base()->Fermer();
            ASSERT_TRUE(QFile::copy(autre.Chemin(), Connexion::CheminBase(dossierC.Chemin())));
            arrivante = Connexion::OuvrirBase(dossierC.Chemin());
            QString raison;
            ASSERT_TRUE(IdentiteBase::Donner(*arrivante, raison).Connue()) << raison.toStdString();
            break;
        }
        case Arrivee::MemeIdentite:
            x.Base()->Fermer();
            ASSERT_TRUE(QFile::copy(Connexion::CheminBase(b), Connexion::CheminBase(dossierC.Chemin())));
            arrivante = Connexion::OuvrirBase(dossierC.Chemin());
            Ajouter(arrivante, u"Second cabinet"_s);
            break;
        case Arrivee::Retour:
            arrivante = x.Base();
            Ajouter(arrivante, u"Garage Dupuis"_s);
            break;
        }
        DeplacementBase second(arrivante->Chemin(), a);
        const Resultat fin = Deplacer(second, arrivante.get());
        arrivante->Fermer();
        x.Base()->Fermer();
        if (arrivee == Arrivee::AutreFirme) {
            EXPECT_EQ(fin, Resultat::CibleAutreCabinet);
            EXPECT_TRUE(second.Raison().contains(u"d'un autre cabinet vers « "_s + b + u" »"_s))
                << second.Raison().toStdString();
            EXPECT_FALSE(QFile::exists(Connexion::CheminBase(a)));
            EXPECT_EQ(QDir(a).entryList(QDir::Files | QDir::Hidden).filter(u"quillmare.sqlite"_s),
                QStringList {MarqueDeplacement::NomFichier()});
            EXPECT_EQ(Noms(dossierC.Chemin()), QStringList {u"Cabinet voisin"_s});
            EXPECT_EQ(MarqueDeplacement::Lire(a)->Identifiant, marque->Identifiant);
            continue;
        }
        ASSERT_TRUE(fin == Resultat::Deplacee || fin == Resultat::SourceConservee)
            << second.Raison().toStdString();
        ASSERT_TRUE(QFile::exists(Connexion::CheminBase(a)));

        const DecisionDonnees::Plan plan = PlanDemarrage(a);
        if (arrivee == Arrivee::Retour) {
            EXPECT_FALSE(MarqueDeplacement::Lire(a));
            EXPECT_TRUE(Ouvre(plan));
            EXPECT_EQ(Noms(a).size(), 2);
            continue;
        }
        const std::optional<MarqueDeplacement> restee = MarqueDeplacement::Lire(a);
        ASSERT_TRUE(restee);
        EXPECT_EQ(restee->Identifiant, marque->Identifiant);
        EXPECT_EQ(QDir::cleanPath(restee->Vers), b);
        EXPECT_FALSE(Ouvre(plan));
        EXPECT_FALSE(plan.BaseVue);
        EXPECT_EQ(plan.Demande, Question::Suivre);
        EXPECT_EQ(plan.DossierDonnees, b);
        EXPECT_TRUE(std::none_of(plan.Retraits.cbegin(), plan.Retraits.cend(),
            [](const DecisionDonnees::Retrait &r) { return r.Quoi == DecisionDonnees::Genre::Marque; }));
        // Following leads to the firm's own data.
        EXPECT_TRUE(Ouvre(PlanDemarrage(b)));
        EXPECT_EQ(IdentiteBase::LireFichier(Connexion::CheminBase(b)).Firme, marque->Firme);
    }
}

// Of two workstations giving a database its identity, only the one that wrote it says so.
TEST_F(DeplacementBaseTest, IdentiteDonneeDiteParCeluiQuiLEcrit)
{
    auto autre = Connexion::OuvrirBase(Source());
    QString raison;
    bool donnee = false;
    const IdentiteBase::Identite premiere = IdentiteBase::Donner(*mBase.Base(), raison, &donnee);
    ASSERT_TRUE(premiere.Connue()) << raison.toStdString();
    EXPECT_TRUE(donnee);
    const IdentiteBase::Identite seconde = IdentiteBase::Donner(*autre, raison, &donnee);
    EXPECT_EQ(seconde.Firme, premiere.Firme);
    EXPECT_FALSE(donnee);
}
