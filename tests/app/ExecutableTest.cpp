#include "storage/Connexion.h"
#include "storage/IniFile.h"
#include "storage/MigrationRunner.h"
#include "support/DossierTemporaire.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The built program, copied into a folder of its own with a home folder of its own, started offscreen: it makes
// its data folder, database and log, writes the chosen path beside itself, and ends cleanly when asked to.
TEST(Executable, DemarreDansUnDossierCopieEtSArreteProprement)
{
    TestSupport::DossierTemporaire racine;
    const QString exe = racine.Fichier(u"programme"_s);
    const QString maison = racine.Fichier(u"maison"_s);
    ASSERT_TRUE(QDir().mkpath(exe));
    ASSERT_TRUE(QDir().mkpath(maison));
    const QString source = QStringLiteral(QUILLMARE_EXECUTABLE);
    const QString programme = exe + u"/quillmare"_s;
    ASSERT_TRUE(QFile::copy(source, programme));
    QFile::copy(QFileInfo(source).dir().filePath(u"ImportCOALA.png"_s), exe + u"/ImportCOALA.png"_s);

    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert(u"HOME"_s, maison);
    variables.insert(u"XDG_DATA_HOME"_s, maison + u"/.local/share"_s);
    variables.insert(u"XDG_CONFIG_HOME"_s, maison + u"/.config"_s);
    variables.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    QProcess processus;
    processus.setProcessEnvironment(variables);
    processus.setWorkingDirectory(racine.Chemin());
    processus.start(programme, {});
    ASSERT_TRUE(processus.waitForStarted(10000));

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

} // namespace
