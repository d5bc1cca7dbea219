#include "OutilsDemarrage.h"
#include "placement/Placement.h"
#include "storage/Connexion.h"
#include "storage/IniFile.h"
#include "storage/MigrationRunner.h"
#include "support/DossierTemporaire.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The built program, copied into a folder of its own ("programme") with a home folder of its own ("maison"), run
// offscreen.
class ProgrammeCopie
{
public:
    ProgrammeCopie()
    {
        EXPECT_TRUE(QDir().mkpath(Exe));
        EXPECT_TRUE(QDir().mkpath(Maison));
        const QString source = QStringLiteral(QUILLMARE_EXECUTABLE);
        EXPECT_TRUE(QFile::copy(source, Exe + u"/quillmare"_s));
        QFile::copy(QFileInfo(source).dir().filePath(u"ImportCOALA.png"_s), Exe + u"/ImportCOALA.png"_s);
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert(u"HOME"_s, Maison);
        variables.insert(u"XDG_DATA_HOME"_s, Maison + u"/.local/share"_s);
        variables.insert(u"XDG_CONFIG_HOME"_s, Maison + u"/.config"_s);
        variables.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        Processus.setProcessEnvironment(variables);
        Processus.setWorkingDirectory(mRacine.Chemin());
    }

    bool Lancer()
    {
        Processus.start(Exe + u"/quillmare"_s, {});
        return Processus.waitForStarted(10000);
    }

private:
    TestSupport::DossierTemporaire mRacine;

public:
    const QString Exe = mRacine.Fichier(u"programme"_s);
    const QString Maison = mRacine.Fichier(u"maison"_s);
    QProcess Processus;
};

// The built program makes its data folder, database and log, writes the chosen path beside itself, and ends
// cleanly when asked to.
TEST(Executable, DemarreDansUnDossierCopieEtSArreteProprement)
{
    ProgrammeCopie programme;
    const QString exe = programme.Exe;
    const QString maison = programme.Maison;
    QProcess &processus = programme.Processus;
    ASSERT_TRUE(programme.Lancer());

    const QString donnees = maison + u"/MARBELOT/QUILLMARE/DATA"_s;
    const QString base = donnees + u"/quillmare.sqlite"_s;
    const QString journal = donnees + u"/quillmare.log"_s;
    QElapsedTimer attente;
    attente.start();
    qint64 version = 0;
    while (attente.elapsed() < 30000 && processus.state() == QProcess::Running) {
        if (QFileInfo::exists(base) && QFileInfo::exists(journal)) {
            try {
                version = MigrationRunner(Connexion::Ouvrir(base)).VersionCourante();
            } catch (const std::exception &) {
                version = 0;
            }
            if (version == 4)
                break;
        }
        QThread::msleep(50);
    }
    ASSERT_EQ(processus.state(), QProcess::Running) << processus.readAllStandardError().toStdString();
    EXPECT_EQ(version, 4);
    EXPECT_TRUE(QFileInfo(donnees).isDir());
    EXPECT_EQ(IniFile(exe + u"/quillmare.ini"_s).Lire(u"CHEMINS"_s, u"DONNEES"_s), donnees);

    QFile log(journal);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Base ouverte : quillmare.sqlite"));

    processus.terminate();
    ASSERT_TRUE(processus.waitForFinished(15000));
    EXPECT_EQ(processus.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(processus.exitCode(), 0) << processus.readAllStandardError().toStdString();
}

// Ended by a signal while its start-up waits for a database that another program holds locked, the program ends
// cleanly: its window's thread hears the signal while the start-up waits on its worker, nothing more is shown, and
// the status is the signal's 0, not a failed start's.
TEST(Executable, UnSignalPendantLeDemarrageLArreteProprement)
{
    const QString cli = QStandardPaths::findExecutable(u"sqlite3"_s);
    if (cli.isEmpty())
        GTEST_SKIP() << "sqlite3 introuvable";
    ProgrammeCopie programme;
    const QString donnees = programme.Maison + u"/donnees"_s;
    ASSERT_TRUE(QDir().mkpath(donnees));
    {
        auto base = Connexion::OuvrirBase(donnees);
        ASSERT_TRUE(MigrationRunner(base).Appliquer());
        QString raison;
        ASSERT_TRUE(IdentiteBase::Donner(*base, raison).Connue());
    }
    QFile ini(programme.Exe + u"/quillmare.ini"_s);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[CHEMINS]\r\nDONNEES=" + donnees.toUtf8() + "\r\n");
    ini.close();
    const QString drapeau = programme.Maison + u"/verrou-tenu"_s;
    QFile(drapeau).open(QIODevice::WriteOnly);
    TestApp::AutreProgramme autre(cli, Connexion::CheminBase(donnees),
        "BEGIN EXCLUSIVE;\n.print verrou\n" + TestApp::TantQueLeFichierExiste(drapeau) + "COMMIT;\n");
    ASSERT_TRUE(autre.Attendre("verrou"));

    // Once the start-up has written its log it goes on to the database, which it cannot read while the lock holds.
    QProcess &processus = programme.Processus;
    ASSERT_TRUE(programme.Lancer());
    const QString journal = donnees + u"/quillmare.log"_s;
    const auto lignes = [&journal] {
        QFile log(journal);
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    };
    QElapsedTimer attente;
    attente.start();
    while (!lignes().contains("Répertoire de données") && processus.state() == QProcess::Running
        && attente.elapsed() < 30000)
        QThread::msleep(20);
    ASSERT_EQ(processus.state(), QProcess::Running) << processus.readAllStandardError().toStdString();

    processus.terminate();
    const bool fini = processus.waitForFinished(30000);
    QFile::remove(drapeau);
    ASSERT_TRUE(fini);
    EXPECT_EQ(processus.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(processus.exitCode(), 0) << processus.readAllStandardError().toStdString();
    EXPECT_TRUE(lignes().contains("Fin demandée par le système : Quillmare se ferme."))
        << lignes().toStdString();
    EXPECT_EQ(autre.Terminer(), 0) << autre.Erreurs().toStdString();
}

} // namespace
