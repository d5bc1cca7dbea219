#include "app/Demarrage.h"

#include "OutilsDemarrage.h"
#include "app/App.h"
#include "placement/CacheEmpreintes.h"
#include "placement/IdentiteBase.h"
#include "platform/DossiersSysteme.h"
#include "platform/OutilsDonnees.h"
#include "platform/VersionApplication.h"
#include "records/Erreurs.h"
#include "storage/Connexion.h"
#include "storage/Environnement.h"
#include "storage/IniFile.h"
#include "storage/LotRepository.h"
#include "storage/MigrationRunner.h"
#include "storage/ScriptsSchema.h"
#include "support/DialoguesFactices.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>
#include <utility>

using namespace Qt::Literals::StringLiterals;
using TestApp::AutreProgramme;
using TestApp::MachineFactice;
using TestApp::TantQueLeFichierExiste;

namespace {

QByteArray Lire(const QString &fichier)
{
    QFile f(fichier);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray IniAvecChemin(const QString &chemin)
{
    return "[CHEMINS]\r\nDONNEES=" + chemin.toUtf8() + "\r\n";
}

// A database migrated to the current version in the folder, as a previous run would have left it.
std::shared_ptr<Connexion> BaseExistante(const QString &dossier)
{
    QDir().mkpath(dossier);
    auto base = Connexion::OuvrirBase(dossier);
    MigrationRunner migration(base);
    EXPECT_TRUE(migration.Appliquer()) << (migration.DerniereErreur()).toStdString();
    return base;
}

qint64 Compter(const std::shared_ptr<Connexion> &base, const char *sql)
{
    auto q = base->Selectionner(sql);
    return q.Suivante() ? q.Entier(0) : -1;
}

class DemarrageTest : public ::testing::Test
{
protected:
    MachineFactice machine;
};

TEST_F(DemarrageTest, PremierDemarrageChoisitLeDossierHabituelEtLeMemorise)
{
    ASSERT_TRUE(Demarrage::Demarrer());

    EXPECT_TRUE(machine.Dialogues().Affichages().isEmpty());
    EXPECT_TRUE(machine.Fabrique().Appels.isEmpty());
    EXPECT_EQ(Environnement::RepertoireDonnees, machine.Habituel());
    ASSERT_TRUE(Environnement::Configuration && Environnement::Journal && Environnement::Base);
    EXPECT_FALSE(QFileInfo::exists(machine.Habituel() + u"/.quillmare_ecriture"_s));
    EXPECT_TRUE(Demarrage::CheminAMemoriser);

    const QStringList journal = MachineFactice::Journal(machine.Habituel());
    ASSERT_GE(journal.size(), 4);
    EXPECT_EQ(journal[0],
        u"INFO Démarrage de Quillmare version "_s + Environnement::VersionCourte() + u" (révision "_s
            + VersionApplication::Revision() + u")."_s);
    EXPECT_EQ(journal[1], u"INFO Répertoire de données : "_s + machine.Habituel());
    EXPECT_EQ(journal[2], u"INFO Chemin des données mémorisé dans quillmare.ini : "_s + machine.Habituel());
    EXPECT_EQ(journal[3], u"INFO Base ouverte : quillmare.sqlite"_s);
    // The purge is left to a worker started behind the main window: nothing about it here.
    EXPECT_TRUE(journal.filter(u"Purge"_s).isEmpty()) << (journal.join(u'\n')).toStdString();

    IniFile relu(machine.Ini());
    EXPECT_EQ(relu.Lire(u"CHEMINS"_s, u"DONNEES"_s), machine.Habituel());
    EXPECT_EQ(MigrationRunner(Environnement::Base).VersionCourante(), 4);
    EXPECT_EQ(Compter(Environnement::Base, "PRAGMA foreign_keys"), 1);
}

TEST_F(DemarrageTest, CheminConfigureCreeAvecSesParentsEtNonReecrit)
{
    const QString configure = machine.Chemin(u"reseau/cabinet/donnees"_s);
    machine.EcrireIni(IniAvecChemin(configure));
    const QByteArray avant = Lire(machine.Ini());

    // A configured folder never gets a database, nor is it created, without the user's word.
    machine.Dialogues().RepondreDemande(Dialogues::Bouton::Alternative); // "Créer une base vide"
    ASSERT_TRUE(Demarrage::Demarrer());

    EXPECT_EQ(machine.Dialogues().Dernier().Texte, u"Le répertoire de données est introuvable."_s);
    EXPECT_EQ(Environnement::RepertoireDonnees, configure);
    EXPECT_TRUE(QFileInfo(configure).isDir());
    EXPECT_FALSE(Demarrage::CheminAMemoriser);
    EXPECT_EQ(Lire(machine.Ini()), avant);
    EXPECT_TRUE(MachineFactice::Journal(configure).filter(u"mémorisé"_s).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(machine.Habituel()));
}

TEST_F(DemarrageTest, DossierHabituelRefuseLeSecoursEstChoisiEtMemorise)
{
    // A file where the usual folder's first level should be: the usual folder cannot be created.
    QFile bouchon(machine.Maison() + u"/MARBELOT"_s);
    ASSERT_TRUE(bouchon.open(QIODevice::WriteOnly));
    bouchon.close();

    ASSERT_TRUE(Demarrage::Demarrer());

    EXPECT_EQ(Environnement::RepertoireDonnees, machine.Secours());
    EXPECT_FALSE(QFileInfo::exists(machine.Secours() + u"/.quillmare_ecriture"_s));
    EXPECT_EQ(IniFile(machine.Ini()).Lire(u"CHEMINS"_s, u"DONNEES"_s), machine.Secours());
    EXPECT_TRUE(
        MachineFactice::Journal(machine.Secours())
            .contains(u"INFO Chemin des données mémorisé dans quillmare.ini : "_s + machine.Secours()));
}

TEST_F(DemarrageTest, AucunDossierUtilisableArreteSansJournalNiFenetre)
{
    for (const QString &dossier : {machine.Maison(), machine.Partage()}) {
        QFile bouchon(dossier + u"/MARBELOT"_s);
        ASSERT_TRUE(bouchon.open(QIODevice::WriteOnly));
    }

    std::unique_ptr<QWidget> fenetre;
    EXPECT_FALSE(App::Lancer(fenetre));

    EXPECT_EQ(fenetre, nullptr);
    EXPECT_TRUE(machine.Fabrique().Appels.isEmpty());
    EXPECT_EQ(machine.Dialogues().Messages(),
        QStringList {
            u"Quillmare ne peut pas démarrer.\n\n"
            u"Aucun répertoire de données utilisable n'a pu être déterminé.\n\n"
            u"Ni l'emplacement habituel, ni l'emplacement de secours du système n'ont accepté la création "
            u"de fichiers.\n\n"
            u"Renseignez un répertoire accessible dans la clé DONNEES de la section [CHEMINS] du fichier "
            u"quillmare.ini."_s});
    EXPECT_FALSE(Environnement::Journal);
    EXPECT_FALSE(Environnement::Base);
    EXPECT_TRUE(Environnement::RepertoireDonnees.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(machine.Ini()));
}

TEST_F(DemarrageTest, CheminsConfiguresInutilisables)
{
    const QString fichier = machine.Chemin(u"donnees.txt"_s);
    QFile(fichier).open(QIODevice::WriteOnly);
    struct Cas
    {
        QString Configure;
        QString Message;
    };
    const QList<Cas> cas {
        {fichier, u"Le chemin indiqué pour les données ne désigne pas un répertoire :\n"_s + fichier},
        {u"donnees/relatives"_s,
            u"Le chemin du répertoire de données est invalide :\ndonnees/relatives\n\n"
            u"Corrigez la clé DONNEES de la section [CHEMINS] dans quillmare.ini."_s},
        // Quoted as the lists show names: a line separator or a direction control becomes a space.
        {u"donnees/rel\u2028atives\u202E"_s,
            u"Le chemin du répertoire de données est invalide :\ndonnees/rel atives \n\n"_s},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.Configure.toStdString());
        TestApp::ViderEnvironnement();
        machine.Dialogues().Effacer();
        machine.EcrireIni(IniAvecChemin(c.Configure));
        std::unique_ptr<QWidget> fenetre;
        EXPECT_FALSE(App::Lancer(fenetre));
        ASSERT_EQ(machine.Dialogues().Messages().size(), 1);
        EXPECT_TRUE(machine.Dialogues().Messages()[0].startsWith(
            u"Quillmare ne peut pas démarrer.\n\n"_s + c.Message))
            << (machine.Dialogues().Messages()[0]).toStdString();
        EXPECT_FALSE(Environnement::Journal);
        EXPECT_TRUE(machine.Fabrique().Appels.isEmpty());
    }

    // A folder that refuses writing: its path quoted on one line, in its order.
    const QString protege = machine.Chemin(u"proté\u202Egé"_s);
    ASSERT_TRUE(QDir().mkpath(protege));
    TestApp::LectureSeule verrou(protege);
    if (!verrou.Obtenue())
        GTEST_SKIP() << "ce système ne permet pas de protéger un dossier en écriture";
    TestApp::ViderEnvironnement();
    machine.Dialogues().Effacer();
    machine.EcrireIni(IniAvecChemin(protege));
    EXPECT_FALSE(Demarrage::Demarrer());
    ASSERT_EQ(machine.Dialogues().Messages().size(), 1);
    EXPECT_TRUE(machine.Dialogues().Messages()[0].startsWith(
        u"Quillmare ne peut pas démarrer.\n\nLe répertoire de données n'autorise pas l'écriture :\n"_s
        + machine.Chemin(u"proté gé"_s) + u"\n\n"_s))
        << machine.Dialogues().Messages()[0].toStdString();
}

// A read-only configuration that names no data folder: the usual folder once the user has chosen it, the path
// not written back, the read-only warning and box, then a normal start.
TEST_F(DemarrageTest, FichierDeConfigurationEnLectureSeule)
{
    machine.EcrireIni("[AUTRE]\r\nCle=1\r\n");
    const QByteArray avant = Lire(machine.Ini());
    TestApp::LectureSeule verrou(machine.Ini());
    if (!verrou.Obtenue())
        GTEST_SKIP() << "ce système ne permet pas de protéger un fichier en écriture";

    machine.Dialogues().RepondreDemande(Dialogues::Bouton::Alternative); // "Utiliser le répertoire habituel"
    ASSERT_TRUE(Demarrage::Demarrer());
    EXPECT_EQ(machine.Dialogues().Affichages().value(0).Dialogue.TexteAlternative,
        u"Utiliser le répertoire habituel"_s);

    const QStringList journal = MachineFactice::Journal(machine.Habituel());
    const qsizetype nonMemorise = journal.indexOf(
        u"AVERT Chemin retenu non mémorisé : le fichier de configuration est en lecture seule."_s);
    const qsizetype lectureSeule
        = journal.indexOf(u"AVERT Le fichier de configuration est en lecture seule : "_s + machine.Ini());
    EXPECT_GE(nonMemorise, 2) << (journal.join(u'\n')).toStdString();
    EXPECT_GT(lectureSeule, nonMemorise) << (journal.join(u'\n')).toStdString();
    EXPECT_EQ(machine.Dialogues().Messages(),
        QStringList {
            u"Le fichier de configuration quillmare.ini est en lecture seule.\n\n"
            u"Quillmare fonctionnera normalement, mais toute modification du chemin des données sera "
            u"perdue à la fermeture."_s});
    EXPECT_EQ(Lire(machine.Ini()), avant);
    EXPECT_TRUE(Environnement::Base);
}

namespace {

// Fake dialogs that run `AuMessage` as each message box is shown.
class DialoguesAuMessage : public TestSupport::DialoguesFactices
{
public:
    void Message(QWidget *parent, const QString &texte, const QString &titre = QString()) override
    {
        NoterFil();
        AuMessage();
        TestSupport::DialoguesFactices::Message(parent, texte, titre);
    }
    Bouton Demander(QWidget *parent, const MessageDialogue &dialogue) override
    {
        NoterFil();
        AuDemande();
        return TestSupport::DialoguesFactices::Demander(parent, dialogue);
    }
    std::function<void()> AuMessage = [] {};
    std::function<void()> AuDemande = [] {};
    // Dialogs shown on another thread than the window's.
    int HorsDuFilDeLaFenetre = 0;

private:
    void NoterFil()
    {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            ++HorsDuFilDeLaFenetre;
    }
};

} // namespace

// The database is read again through the connection the start opens, before anything writes into it: another
// firm's database, of an older schema, put in its place between the start's look and its opening (here while the
// read-only configuration's box is shown) is neither used nor migrated, and the start says so.
TEST_F(DemarrageTest, FichierRemplaceEntreLaPreuveEtLOuvertureRefuse)
{
    const QString A = machine.Chemin(u"partage/A"_s);
    const QString autre = machine.Chemin(u"autre"_s);
    ASSERT_TRUE(QDir().mkpath(A));
    ASSERT_TRUE(QDir().mkpath(autre));
    QString raison;
    {
        auto base = Connexion::OuvrirBase(A);
        ASSERT_TRUE(MigrationRunner(base).Appliquer());
        ASSERT_TRUE(IdentiteBase::Donner(*base, raison).Connue());
    }
    {
        auto base = Connexion::OuvrirBase(autre);
        for (const QString &instruction : ScriptsSchema::ScriptVersion1())
            base->Executer(instruction);
        ASSERT_TRUE(IdentiteBase::Donner(*base, raison).Connue());
    }
    const QByteArray etrangere = Lire(Connexion::CheminBase(autre));
    machine.EcrireIni("[CHEMINS]\r\nDONNEES=" + A.toUtf8() + "\r\n");
    TestApp::LectureSeule verrou(machine.Ini());
    if (!verrou.Obtenue())
        GTEST_SKIP() << "ce système ne permet pas de protéger un fichier en écriture";
    auto dialogues = std::make_shared<DialoguesAuMessage>();
    bool echange = false;
    dialogues->AuMessage = [&] {
        if (std::exchange(echange, true))
            return;
        EXPECT_EQ(::rename(QFile::encodeName(Connexion::CheminBase(autre)).constData(),
                      QFile::encodeName(Connexion::CheminBase(A)).constData()),
            0);
    };
    ::Dialogues::Installer(dialogues);

    EXPECT_FALSE(Demarrage::Demarrer());
    ASSERT_EQ(dialogues->Messages().size(), 2);
    EXPECT_TRUE(dialogues->Messages()[1].contains(u"a été remplacé entre sa vérification et son ouverture"_s))
        << dialogues->Messages()[1].toStdString();
    EXPECT_FALSE(Environnement::Base);
    EXPECT_EQ(Lire(Connexion::CheminBase(A)), etrangere);
    EXPECT_EQ(dialogues->HorsDuFilDeLaFenetre, 0);
}

// The start-up's steps run on a worker and its questions on the window's thread, between two steps: what the user
// does before answering (here, putting the configuration right) is what the next step reads. The dialogs in use
// before the start are in use after it.
TEST_F(DemarrageTest, QuestionPoseeSurLeFilDeLaFenetreEntreDeuxEtapes)
{
    ASSERT_TRUE(Demarrage::Demarrer());
    TestApp::ViderEnvironnement();
    const QByteArray ini = Lire(machine.Ini());
    machine.EcrireIni(QByteArray());
    auto dialogues = std::make_shared<DialoguesAuMessage>();
    dialogues->AuDemande = [&] { machine.EcrireIni(ini); };
    dialogues->RepondreDemande(Dialogues::Bouton::Action); // "Réessayer"
    ::Dialogues::Installer(dialogues);

    ASSERT_TRUE(Demarrage::Demarrer());
    EXPECT_EQ(Environnement::RepertoireDonnees, machine.Habituel());
    ASSERT_EQ(dialogues->Affichages().size(), 1);
    EXPECT_EQ(
        dialogues->Dernier().Texte, u"Le fichier de configuration n'indique aucun répertoire de données."_s);
    EXPECT_EQ(dialogues->HorsDuFilDeLaFenetre, 0);
    EXPECT_EQ(&::Dialogues::Courant(), dialogues.get());
}

// A configuration file that exists but names no data folder is not a first start: the start says so, names the
// file, and makes nothing on disk until the user chooses; "Quitter" leaves the disk as it was (a link included).
// The usual folder, once chosen, serves as on a first start, and the file then names it.
TEST_F(DemarrageTest, IniSansRepertoireDeDonneesNEstPasUnPremierDemarrage)
{
    const QString cible = machine.Chemin(u"partage-deconnecte/quillmare.ini"_s);
    const struct
    {
        const char *Cas;
        std::function<void()> Preparer;
        QString Extrait;
        bool Habituel; // "Utiliser le répertoire habituel" is offered
    } cas[] = {
        {"vide", [&] { machine.EcrireIni(QByteArray()); }, u"» est vide."_s, true},
        {"tronque", [&] { machine.EcrireIni("[CHEMINS]\r\nDONN"); },
            u"» ne contient pas la clé DONNEES de la section [CHEMINS] : il a pu être tronqué."_s, true},
        {"lien_vers_un_partage_deconnecte",
            [&] {
                ASSERT_EQ(::symlink(QFile::encodeName(cible).constData(),
                              QFile::encodeName(machine.Ini()).constData()),
                    0);
            },
            u"» est un lien vers « "_s + cible + u" », qui est introuvable"_s, false},
    };
    const auto entrees = [](const QString &dossier) {
        return QDir(dossier).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Cas);
        QFile::remove(machine.Ini());
        c.Preparer();
        const QFileInfo avant(machine.Ini());
        const QByteArray contenu = Lire(machine.Ini());

        machine.Dialogues().Effacer();
        machine.Dialogues().RepondreDemande(Dialogues::Bouton::Annuler); // "Quitter"
        EXPECT_FALSE(Demarrage::Demarrer());
        const auto question = machine.Dialogues().Dernier();
        EXPECT_EQ(question.Texte, u"Le fichier de configuration n'indique aucun répertoire de données."_s);
        EXPECT_TRUE(question.Explication.startsWith(
            u"Le fichier de configuration « "_s + machine.Ini() + u" "_s + c.Extrait))
            << question.Explication.toStdString();
        EXPECT_EQ(question.Dialogue.TexteAction, u"Réessayer"_s);
        EXPECT_EQ(question.Dialogue.TexteAlternative,
            c.Habituel ? u"Utiliser le répertoire habituel"_s : QString());
        EXPECT_EQ(question.Dialogue.TexteAnnuler, u"Quitter"_s);
        EXPECT_EQ(machine.Dialogues().Messages(), QStringList());
        EXPECT_TRUE(Environnement::RepertoireDonnees.isEmpty());
        EXPECT_FALSE(Environnement::Journal);
        EXPECT_FALSE(Environnement::Base);
        EXPECT_EQ(entrees(machine.Maison()), QStringList());
        EXPECT_EQ(entrees(machine.Partage()), QStringList());
        EXPECT_EQ(QFileInfo(machine.Ini()).isSymLink(), avant.isSymLink());
        EXPECT_EQ(Lire(machine.Ini()), contenu);
        TestApp::ViderEnvironnement();
        if (!c.Habituel)
            continue;

        machine.Dialogues().RepondreDemande(Dialogues::Bouton::Alternative);
        ASSERT_TRUE(Demarrage::Demarrer());
        EXPECT_EQ(Environnement::RepertoireDonnees, machine.Habituel());
        EXPECT_EQ(IniFile(machine.Ini()).Lire(u"CHEMINS"_s, u"DONNEES"_s), machine.Habituel());
        EXPECT_TRUE(
            MachineFactice::Journal(machine.Habituel())
                .contains(u"AVERT quillmare.ini n'indique aucun répertoire de données : le répertoire "
                          u"habituel est utilisé à la demande."_s))
            << MachineFactice::Journal(machine.Habituel()).join(u'\n').toStdString();
        TestApp::ViderEnvironnement();
        QDir(machine.Habituel()).removeRecursively();
        QDir(machine.Maison()).removeRecursively();
        QDir().mkpath(machine.Maison());
    }
}

// A configuration file that exists, or may exist, but cannot be read: how each case is made, and the system's reason
// the message gives. A case whose obstacle does not stop this account (the superuser reads through permissions) is
// skipped.
struct IniIllisible
{
    const char *Nom;
    void (*Preparer)(const MachineFactice &machine);
    int Erreur;
};

bool LisibleMalgre(const MachineFactice &machine)
{
    QFile f(machine.Ini());
    return f.open(QIODevice::ReadOnly);
}

const IniIllisible kInisIllisibles[] = {
    {"UnDossierASaPlace", [](const MachineFactice &m) { ASSERT_TRUE(QDir().mkpath(m.Ini())); }, EISDIR},
    {"SansDroitDeLecture",
        [](const MachineFactice &m) {
            m.EcrireIni(IniAvecChemin(m.Chemin(u"partage/cabinet"_s)));
            ASSERT_TRUE(QFile::setPermissions(m.Ini(), {}));
        },
        EACCES},
    // The file may well be there: the folder that holds it cannot be looked into.
    {"DossierDeLExecutableFerme",
        [](const MachineFactice &m) {
            m.EcrireIni(IniAvecChemin(m.Chemin(u"partage/cabinet"_s)));
            ASSERT_TRUE(QFile::setPermissions(m.Executable(), {}));
        },
        EACCES},
    {"LienQuiBoucle",
        [](const MachineFactice &m) {
            ASSERT_EQ(::symlink("quillmare.ini", QFile::encodeName(m.Ini()).constData()), 0);
        },
        ELOOP},
};

class DemarrageIniIllisible : public ::testing::TestWithParam<IniIllisible>
{
protected:
    void TearDown() override { RendreAccessible(); }
    void RendreAccessible()
    {
        QFile::setPermissions(
            machine.Executable(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (QFileInfo(machine.Ini()).isFile())
            QFile::setPermissions(machine.Ini(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    MachineFactice machine;
};

// The start stops with a message that names the file and the system's reason, before any folder, log or database is
// made, and leaves the file as it is: the data folder is never guessed over a configuration that may name another.
TEST_P(DemarrageIniIllisible, ArreteLeDemarrageSansRienCreer)
{
    const IniIllisible &cas = GetParam();
    cas.Preparer(machine);
    if (HasFatalFailure())
        return;
    const QFileInfo info(machine.Ini());
    if (!info.isSymLink() && !info.isDir() && LisibleMalgre(machine))
        GTEST_SKIP() << "ce compte lit le fichier malgré ses droits";

    EXPECT_FALSE(Demarrage::Demarrer());

    const QString raison = OutilsDonnees::MessageSysteme(cas.Erreur);
    EXPECT_EQ(machine.Dialogues().Messages(),
        QStringList {u"Quillmare ne peut pas démarrer.\n\n"
                     u"Le fichier de configuration existe mais n'a pas pu être lu :\n"_s
            + machine.Ini() + u"\n\nDétail : "_s + raison
            + u"\n\nCe fichier indique où se trouvent les données de ce poste ; sans lui, Quillmare "
              u"risquerait de "
              u"travailler sur une autre base. Vérifiez que ce compte peut le lire, puis relancez Quillmare."_s});
    EXPECT_EQ(Demarrage::ErreurDemarrage, raison);
    EXPECT_TRUE(machine.Fabrique().Appels.isEmpty());
    EXPECT_TRUE(Environnement::RepertoireDonnees.isEmpty());
    EXPECT_FALSE(Environnement::Journal);
    EXPECT_FALSE(Environnement::Base);

    RendreAccessible();
    const auto entrees = [](const QString &dossier) {
        return QDir(dossier).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    EXPECT_EQ(entrees(machine.Maison()), QStringList());
    EXPECT_EQ(entrees(machine.Partage()), QStringList());
    EXPECT_EQ(entrees(machine.Executable()), QStringList {u"quillmare.ini"_s});
    if (QFileInfo(machine.Ini()).isFile()) {
        EXPECT_EQ(Lire(machine.Ini()), IniAvecChemin(machine.Chemin(u"partage/cabinet"_s)));
    }
}

INSTANTIATE_TEST_SUITE_P(Cas, DemarrageIniIllisible, ::testing::ValuesIn(kInisIllisibles),
    [](const ::testing::TestParamInfo<IniIllisible> &cas) { return std::string(cas.param.Nom); });

class DemarrageVersionPlusRecente : public DemarrageTest, public ::testing::WithParamInterface<bool>
{
};

// A database of a newer version: this version's own tables, or only its schema_version (a newer version may name its
// tables otherwise), and no identity either way. Refused with the migration's text, never called another program's.
TEST_P(DemarrageVersionPlusRecente, BaseRefusee)
{
    const QString dossier = machine.Chemin(u"donnees"_s);
    if (GetParam()) {
        BaseExistante(dossier)->Executer("INSERT INTO schema_version (version) VALUES (5)");
    } else {
        QDir().mkpath(dossier);
        auto base = Connexion::OuvrirBase(dossier);
        base->Executer("CREATE TABLE schema_version (version INTEGER NOT NULL)");
        base->Executer("INSERT INTO schema_version (version) VALUES (5)");
        base->Executer("CREATE TABLE client_file (id INTEGER PRIMARY KEY)");
    }
    machine.EcrireIni(IniAvecChemin(dossier));

    std::unique_ptr<QWidget> fenetre;
    EXPECT_FALSE(App::Lancer(fenetre));

    ASSERT_EQ(machine.Dialogues().Messages().size(), 1);
    const QString message = machine.Dialogues().Messages()[0];
    EXPECT_EQ(message,
        u"Quillmare ne peut pas démarrer.\n\nLa base de données n'a pas pu être mise à jour.\n\nLa base est "
        u"en "
        u"version 5, alors que cette version de Quillmare ne connaît que la version 4.\nInstallez une "
        u"version "
        u"plus récente de l'application."_s);
    EXPECT_FALSE(MachineFactice::Journal(dossier)
                     .filter(u"ERREUR La base de données n'a pas pu être mise à jour."_s)
                     .isEmpty());
    EXPECT_TRUE(machine.Fabrique().Appels.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cas, DemarrageVersionPlusRecente, ::testing::Bool(), [](const ::testing::TestParamInfo<bool> &cas) {
        return std::string(cas.param ? "SesTables" : "SchemaVersionSeule");
    });

TEST_F(DemarrageTest, FichierQuiNestPasUneBaseRefuseALOuverture)
{
    const QString dossier = machine.Chemin(u"donnees"_s);
    QDir().mkpath(dossier);
    QFile faux(dossier + u"/quillmare.sqlite"_s);
    ASSERT_TRUE(faux.open(QIODevice::WriteOnly));
    faux.write(QByteArray("Ceci est un tableur, pas une base.\n").repeated(200));
    faux.close();
    machine.EcrireIni(IniAvecChemin(dossier));

    EXPECT_FALSE(Demarrage::Demarrer());

    EXPECT_EQ(machine.Dialogues().Messages(),
        QStringList {u"Quillmare ne peut pas démarrer.\n\nLa base de données n'a pas pu être ouverte :\n"_s
            + dossier + u"/quillmare.sqlite\n\nDétail : file is not a database"_s});
    EXPECT_FALSE(Environnement::Base);
    EXPECT_EQ(MachineFactice::Journal(dossier)
                  .filter(u"ERREUR La base de données n'a pas pu être ouverte"_s)
                  .size(),
        1);
}

TEST_F(DemarrageTest, PurgeSelonLaConservation)
{
    struct Cas
    {
        const char *Reglage; // SQL run on the settings before the start
        QString Ligne;       // expected log line, empty for none
        qint64 LignesRestantes;
    };
    const QList<Cas> cas {
        {"UPDATE parametre SET retention_ecritures_mois = 12",
            u"INFO Purge de l'historique : 3 écritures supprimées au-delà de 12 mois."_s, 2},
        {"UPDATE parametre SET retention_ecritures_mois = 0",
            u"INFO Purge non applicable : conservation sans limite de durée."_s, 5},
        {"DELETE FROM parametre", u"AVERT Purge non effectuée : "_s, 5},
    };
    int numero = 0;
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.Reglage);
        TestApp::ViderEnvironnement();
        const QString dossier = machine.Chemin(u"donnees%1"_s.arg(++numero));
        {
            auto base = BaseExistante(dossier);
            base->Executer(
                "INSERT INTO dossier (raison_sociale, compte_attente) VALUES ('Client', '471000')");
            base->Executer(
                "INSERT INTO journal_banque (dossier_id, nom_journal, code_journal, compte_banque) "
                "VALUES (1, 'Banque', 'BQ', '512000')");
            base->Executer(
                "INSERT INTO lot_traitement (reference, dossier_id, journal_banque_id, fichier_source, "
                "format_source, traite_le) VALUES ('ANCIEN', 1, 1, 'a.qif', 'QIF', "
                "datetime('now', '-24 months'))");
            base->Executer(
                "INSERT INTO lot_traitement (reference, dossier_id, journal_banque_id, fichier_source, "
                "format_source) VALUES ('RECENT', 1, 1, 'b.qif', 'QIF')");
            for (int lot = 1; lot <= 2; ++lot) {
                for (int ligne = 1; ligne <= 4 - lot; ++ligne)
                    base->Executer(
                        "INSERT INTO ecriture_lot (lot_id, ligne, date_ecriture, code_journal, compte, "
                        "debit_cts) VALUES (?, ?, '2024-01-01', 'BQ', '512000', 100)",
                        lot, ligne);
            }
            base->Executer(c.Reglage);
        }
        machine.EcrireIni(IniAvecChemin(dossier));

        ASSERT_TRUE(Demarrage::Demarrer());
        // The start-up leaves the purge to a worker started once the main window shows.
        EXPECT_EQ(Compter(Environnement::Base, "SELECT COUNT(*) FROM ecriture_lot"), 5);
        EXPECT_TRUE(MachineFactice::Journal(dossier).filter(u"Purge"_s).isEmpty());
        Demarrage::LancerPurgeHistorique();
        Demarrage::AttendrePurgeHistorique();

        const QStringList purge = MachineFactice::Journal(dossier).filter(u"Purge"_s);
        ASSERT_EQ(purge.size(), 1) << (purge.join(u'\n')).toStdString();
        EXPECT_TRUE(purge[0].startsWith(c.Ligne)) << (purge[0]).toStdString();
        EXPECT_EQ(Compter(Environnement::Base, "SELECT COUNT(*) FROM ecriture_lot"), c.LignesRestantes);
        EXPECT_EQ(Compter(Environnement::Base, "SELECT COUNT(*) FROM lot_traitement"), 2);
    }
}

// The application's end stops the purge after its slice; the next start's purge deletes the rest, each logging the
// lines it deleted.
TEST_F(DemarrageTest, PurgeArreteeParLaFinPuisTermineeAuDemarrageSuivant)
{
    const QString dossier = machine.Chemin(u"donnees"_s);
    {
        auto base = BaseExistante(dossier);
        base->Executer("UPDATE parametre SET retention_ecritures_mois = 12");
        base->Executer("INSERT INTO dossier (raison_sociale, compte_attente) VALUES ('Client', '471000')");
        base->Executer("INSERT INTO journal_banque (dossier_id, nom_journal, code_journal, compte_banque) "
                       "VALUES (1, 'Banque', 'BQ', '512000')");
        // 12,001 old batches of one line each, then a recent one.
        base->Executer("BEGIN");
        base->Executer(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12002) "
            "INSERT INTO lot_traitement (reference, dossier_id, journal_banque_id, fichier_source, "
            "format_source, traite_le) SELECT 'L' || i, 1, 1, 'a.qif', 'QIF', "
            "CASE WHEN i <= 12001 THEN datetime('now', '-24 months') ELSE datetime('now') END FROM n");
        base->Executer(
            "INSERT INTO ecriture_lot (lot_id, ligne, date_ecriture, code_journal, compte, debit_cts) "
            "SELECT id, 1, '2024-01-01', 'BQ', '512000', 100 FROM lot_traitement");
        base->Executer("COMMIT");
    }
    machine.EcrireIni(IniAvecChemin(dossier));
    const QString ligne = u"INFO Purge de l'historique : %1 écritures supprimées au-delà de 12 mois."_s;

    ASSERT_TRUE(Demarrage::Demarrer());
    Demarrage::LancerPurgeHistorique();
    Demarrage::ArreterPurgeHistorique();
    // Stopped after its first slice, of the first size of the slices bounded by time.
    constexpr qint64 kPremiere = LotRepository::kTranchePremiere;
    EXPECT_EQ(Compter(Environnement::Base, "SELECT COUNT(*) FROM ecriture_lot"), 12002 - kPremiere);
    QStringList purge = MachineFactice::Journal(dossier).filter(u"Purge"_s);
    ASSERT_EQ(purge.size(), 1) << purge.join(u'\n').toStdString();
    EXPECT_TRUE(purge[0].endsWith(ligne.arg(kPremiere))) << purge[0].toStdString();

    TestApp::ViderEnvironnement();
    ASSERT_TRUE(Demarrage::Demarrer());
    Demarrage::LancerPurgeHistorique();
    Demarrage::AttendrePurgeHistorique();
    EXPECT_EQ(Compter(Environnement::Base, "SELECT COUNT(*) FROM ecriture_lot"), 1);
    EXPECT_EQ(Compter(Environnement::Base, "SELECT COUNT(*) FROM lot_traitement"), 12002);
    purge = MachineFactice::Journal(dossier).filter(u"Purge"_s);
    ASSERT_EQ(purge.size(), 2) << purge.join(u'\n').toStdString();
    EXPECT_TRUE(purge[1].endsWith(ligne.arg(12001 - kPremiere))) << purge[1].toStdString();
}

TEST_F(DemarrageTest, LaPurgeSuitLesIndexSansParcourirLHistorique)
{
    ASSERT_TRUE(Demarrage::Demarrer());
    // The statements of LotRepository::PurgerEcrituresAnciennes by slices, which the start-up's purge runs,
    // checked below to be still the ones in use: the end of the next group of old batches past the purge's mark,
    // then a slice of that group's lines. Both start at the mark through the batches' index by time, which the
    // opening adds, seeking to the mark's batch within its time (not to the first batch of that time), and neither
    // reads the whole history of batches nor the whole table of lines.
    struct Instruction
    {
        const char *Sql;
        QStringList Index;
    };
    const Instruction instructions[] = {
        {"SELECT traite_le, id FROM (SELECT traite_le, id FROM (SELECT traite_le, id FROM lot_traitement "
         "WHERE traite_le = ? AND id > ? ORDER BY id LIMIT ?) UNION ALL SELECT traite_le, id FROM "
         "(SELECT traite_le, id FROM lot_traitement WHERE traite_le > ? AND traite_le < ? "
         "ORDER BY traite_le, id LIMIT ?) ORDER BY traite_le, id LIMIT ?) ORDER BY traite_le DESC, id DESC "
         "LIMIT 1",
            {u"ix_lot_traite_le (traite_le=? AND id>?)"_s}},
        {"DELETE FROM ecriture_lot WHERE id IN (SELECT e.id FROM (SELECT id FROM lot_traitement "
         "WHERE traite_le = ? AND id > ? AND id <= ? UNION ALL SELECT id FROM lot_traitement "
         "WHERE traite_le > ? AND traite_le < ? UNION ALL SELECT id FROM lot_traitement "
         "WHERE traite_le = ? AND id > ? AND id <= ?) l JOIN ecriture_lot e ON e.lot_id = l.id LIMIT ?)",
            {u"ix_lot_traite_le (traite_le=? AND id>? AND id<?)"_s, u"ix_ecriture_lot"_s}},
    };
    // The source with its adjacent string literals joined, as the compiler joins them.
    const QString source
        = QString::fromUtf8(Lire(QStringLiteral(QUILLMARE_SOURCES) + u"/storage/LotRepository.cpp"_s))
              .replace(QRegularExpression(u"\"\\s*\n\\s*\""_s), QString());
    const QString debut = u"2024-01-01 00:00:00"_s;
    const QString fin = u"2024-02-01 00:00:00"_s;
    for (const Instruction &instruction : instructions) {
        ASSERT_TRUE(source.contains(QLatin1StringView(instruction.Sql))) << instruction.Sql;
        QStringList plan;
        const QByteArray sql = QByteArray("EXPLAIN QUERY PLAN ") + instruction.Sql;
        auto q = QByteArray(instruction.Sql).startsWith("SELECT")
            ? Environnement::Base->Selectionner(sql, debut, 1, 5000, debut, fin, 5000, 5000)
            : Environnement::Base->Selectionner(sql, debut, 1, 9, debut, fin, fin, 0, 9, 5000);
        while (q.Suivante())
            plan << q.Texte("detail");
        const QString texte = plan.join(u'\n');
        for (const QString &index : instruction.Index)
            EXPECT_TRUE(texte.contains(index)) << texte.toStdString();
        for (const QString &table : {u"ecriture_lot"_s, u"lot_traitement"_s, u"l"_s, u"e"_s})
            EXPECT_FALSE(texte.contains(QRegularExpression(u"\\bSCAN "_s + table + u"\\b"_s)))
                << texte.toStdString();
    }
}

TEST_F(DemarrageTest, UnVerrouDunAutreProgrammeFaitAttendreEnregistrement)
{
    const QString cli = QStandardPaths::findExecutable(u"sqlite3"_s);
    if (cli.isEmpty())
        GTEST_SKIP() << "sqlite3 introuvable";
    ASSERT_TRUE(Demarrage::Demarrer());
    const QString fichier = Connexion::CheminBase(Environnement::RepertoireDonnees);

    // Another program (another workstation on the share) takes the write lock, says so, and keeps it until the
    // flag file goes. It waits for the lock itself rather than failing should anything hold it a moment.
    const QString drapeau = machine.Chemin(u"verrou-tenu"_s);
    QFile(drapeau).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFileInfo::exists(drapeau));
    AutreProgramme autre(cli, fichier,
        "BEGIN IMMEDIATE;\n"
        "INSERT INTO dossier (raison_sociale, compte_attente) VALUES ('Poste voisin', '471000');\n"
        ".print verrou\n"
            + TantQueLeFichierExiste(drapeau) + "COMMIT;\n");
    ASSERT_TRUE(autre.Attendre("verrou"));

    // The lock goes 300 ms after the write below begins, whenever that write first meets it: the write waits.
    QElapsedTimer duree;
    duree.start();
    std::thread lacher([&drapeau] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        QFile::remove(drapeau);
    });
    EXPECT_NO_THROW(Environnement::Base->Executer(
        "INSERT INTO dossier (raison_sociale, compte_attente) VALUES ('Ce poste', '471000')"));
    EXPECT_GT(duree.elapsed(), 200);
    lacher.join();
    EXPECT_EQ(autre.Terminer(), 0) << autre.Erreurs().toStdString();
    EXPECT_EQ(Compter(Environnement::Base, "SELECT COUNT(*) FROM dossier"), 2);
    // This workstation's line came after the other's commit.
    auto q = Environnement::Base->Selectionner("SELECT raison_sociale FROM dossier ORDER BY id");
    QStringList ordre;
    while (q.Suivante())
        ordre << q.Texte(0);
    EXPECT_EQ(ordre, (QStringList {u"Poste voisin"_s, u"Ce poste"_s}));
}

// Asked to end during the start-up (a signal, the session's end), the program shows nothing more: the steps run to
// their end on their worker, a later question answered "Quitter" unseen, and the start is not a failure to report.
TEST_F(DemarrageTest, FinDemandeePendantLeDemarrageNeMontrePlusRien)
{
    machine.EcrireIni(QByteArray());
    auto dialogues = std::make_shared<DialoguesAuMessage>();
    dialogues->AuDemande = [] { QCoreApplication::exit(0); };
    dialogues->RepondreDemande(Dialogues::Bouton::Action); // "Réessayer": the same question would come again
    ::Dialogues::Installer(dialogues);

    EXPECT_FALSE(Demarrage::Demarrer());
    EXPECT_TRUE(Demarrage::DemarrageInterrompu());
    EXPECT_EQ(dialogues->Affichages().size(), 1);
    EXPECT_FALSE(Environnement::Journal);
    // Every event loop of this thread ends at once until the application's own loop runs again.
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
}

// The same when the question's own answer is to quit ("Aucune base…", "Le répertoire de données est
// introuvable"): the work may end before the window's loop does, and the start is still one asked to end, whose
// status is the signal's, not a failed start's.
TEST_F(DemarrageTest, FinDemandeePendantUneQuestionQuiQuitte)
{
    // An absent folder ("introuvable"), and an empty one ("Aucune base…").
    ASSERT_TRUE(QDir().mkpath(machine.Chemin(u"vide"_s)));
    for (int essai = 0; essai < 20; ++essai) {
        SCOPED_TRACE(essai);
        const QString dossier = machine.Chemin(essai % 2 ? u"vide"_s : u"absent/donnees"_s);
        machine.EcrireIni("[CHEMINS]\r\nDONNEES=" + dossier.toUtf8() + "\r\n");
        auto dialogues = std::make_shared<DialoguesAuMessage>();
        dialogues->AuDemande = [] { QCoreApplication::exit(0); };
        dialogues->RepondreDemande(Dialogues::Bouton::Annuler); // "Quitter"
        ::Dialogues::Installer(dialogues);
        EXPECT_FALSE(Demarrage::Demarrer());
        EXPECT_TRUE(Demarrage::DemarrageInterrompu());
        EXPECT_EQ(dialogues->Affichages().size(), 1);
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        QCoreApplication::exec();
        TestApp::ViderEnvironnement();
    }
}

// The start-up never reads on the window's thread: while another program holds the database locked, the start-up
// waits for it on its worker and the window's event loop turns; here a timer of that loop is what lets the lock
// go, once the start-up has written its log, so a start-up that read on the window's thread would fail on the lock.
TEST_F(DemarrageTest, UnVerrouRetientLeDemarrageSansArreterLaBoucleDeLaFenetre)
{
    const QString cli = QStandardPaths::findExecutable(u"sqlite3"_s);
    if (cli.isEmpty())
        GTEST_SKIP() << "sqlite3 introuvable";
    ASSERT_TRUE(Demarrage::Demarrer());
    const QString dossier = Environnement::RepertoireDonnees;
    TestApp::ViderEnvironnement();

    // The exclusive lock keeps every other connection from reading the file, the start-up's included.
    const QString drapeau = machine.Chemin(u"verrou-tenu"_s);
    QFile(drapeau).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFileInfo::exists(drapeau));
    AutreProgramme autre(cli, Connexion::CheminBase(dossier),
        "BEGIN EXCLUSIVE;\n.print verrou\n" + TantQueLeFichierExiste(drapeau) + "COMMIT;\n");
    ASSERT_TRUE(autre.Attendre("verrou"));

    int tours = 0;
    bool lache = false;
    QTimer boucle;
    boucle.setInterval(1);
    QObject::connect(&boucle, &QTimer::timeout, [&] {
        ++tours;
        if (!lache && !MachineFactice::Journal(dossier).filter(u"Répertoire de données"_s).isEmpty())
            lache = QFile::remove(drapeau);
    });
    boucle.start();
    const bool demarre = Demarrage::Demarrer();
    boucle.stop();
    QFile::remove(drapeau);
    ASSERT_TRUE(demarre) << machine.Dialogues().Messages().join(u'\n').toStdString();
    EXPECT_TRUE(lache);
    EXPECT_GT(tours, 0);
    EXPECT_EQ(Environnement::RepertoireDonnees, dossier);
    EXPECT_TRUE(machine.Dialogues().Affichages().isEmpty());
    EXPECT_EQ(autre.Terminer(), 0) << autre.Erreurs().toStdString();
}

class DossiersDefaillants : public DossiersSysteme
{
public:
    QString Systeme() const override { throw ErreurObjetNul(u"dossier système absent"_s); }
};

TEST_F(DemarrageTest, ErreurEchappantAuDemarrageSignaleeSansFenetre)
{
    DossiersSysteme::Installer(std::make_shared<DossiersDefaillants>());
    QStringList messages;
    machine.Fabrique().QuandOuvrirRapportErreur
        = [&](const QString &message, const QString &) { messages << message; };

    std::unique_ptr<QWidget> fenetre;
    EXPECT_FALSE(App::Lancer(fenetre));

    EXPECT_EQ(fenetre, nullptr);
    EXPECT_EQ(machine.Fabrique().Appels, QStringList {u"OuvrirRapportErreur"_s});
    EXPECT_EQ(messages,
        QStringList {
            u"Le traitement en cours a été interrompu : un élément nécessaire n'était pas disponible."_s});
}

TEST_F(DemarrageTest, FenetrePrincipaleCreeeApresUnDemarrageReussi)
{
    machine.Fabrique().QuandCreerFenetrePrincipale = [] { return std::make_unique<QWidget>(); };
    std::unique_ptr<QWidget> fenetre;
    EXPECT_TRUE(App::Lancer(fenetre));
    EXPECT_NE(fenetre, nullptr);
    EXPECT_EQ(machine.Fabrique().Appels, QStringList {u"CreerFenetrePrincipale"_s});
}

} // namespace

// An ordinary start reads the database through the connection it then works with: the file is opened once, a
// database of an earlier version (no identity, no recorded folder yet) included, whose identity is written
// through that connection too.
TEST_F(DemarrageTest, UnDemarrageOrdinaireOuvreLaBaseUneFois)
{
    const QString dossier = machine.Chemin(u"donnees"_s);
    BaseExistante(dossier);
    machine.EcrireIni(IniAvecChemin(dossier));
    for (const char *tour : {"premier", "suivant"}) {
        SCOPED_TRACE(tour);
        TestApp::ViderEnvironnement();
        TestSupport::Vieillir({dossier});
        CacheEmpreintes::Oublier();
        TestApp::CompteurOuvertures ouvertures;
        ASSERT_TRUE(Demarrage::Demarrer());
        EXPECT_EQ(ouvertures.De(Connexion::CheminBase(dossier)), 1)
            << ouvertures.PlusDUneFois().join(u' ').toStdString();
        EXPECT_TRUE(IdentiteBase::Lire(*Environnement::Base).Connue());
    }
}

// What a person did by hand to the database file is said in the log, once: a backup put in its place (the same
// firm at the same generation in another file), and the identity row deleted (a new identity given, as the
// database needs one).
TEST_F(DemarrageTest, BaseRemiseEnPlaceOuIdentiteEffaceeDitesAuJournal)
{
    const QString dossier = machine.Chemin(u"donnees"_s);
    const QString fichier = Connexion::CheminBase(dossier);
    BaseExistante(dossier);
    machine.EcrireIni(IniAvecChemin(dossier));
    const auto demarrer = [] {
        TestApp::ViderEnvironnement();
        EXPECT_TRUE(Demarrage::Demarrer());
        TestApp::ViderEnvironnement();
    };
    const auto avertissements = [&dossier](const QString &texte) {
        return MachineFactice::Journal(dossier).filter(u"AVERT "_s).filter(texte).size();
    };
    const QString remise = u"a été remise à sa place"_s;
    const QString effacee = u"Identité de la base absente"_s;
    demarrer();
    const QByteArray sauvegarde = Lire(fichier);
    // Saved since: the next starts see a later state of the same file, never a restored one.
    Connexion::Ouvrir(fichier)->Executer("UPDATE parametre SET retention_ecritures_mois = 24");
    demarrer();
    demarrer();
    EXPECT_EQ(avertissements(remise), 0);

    // The backup written over the file, as a copy onto the name does (the same inode).
    QFile ecrase(fichier);
    ASSERT_TRUE(ecrase.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(ecrase.write(sauvegarde), sauvegarde.size());
    ecrase.close();
    demarrer();
    demarrer();
    EXPECT_EQ(avertissements(remise), 1);

    Connexion::Ouvrir(fichier)->Executer("DELETE FROM quillmare_identite");
    demarrer();
    demarrer();
    EXPECT_EQ(avertissements(effacee), 1);
    EXPECT_TRUE(IdentiteBase::LireFichier(fichier).Connue());
    EXPECT_EQ(avertissements(remise), 1);
}
