// Moving a 400 MB database the way the settings window does: on a worker thread behind the progress dialog, the
// configuration written on the window's thread. Measured: the longest gap between two ticks of a 10 ms timer of the
// window's event loop during the whole move (target: under 100 ms), and the longest move (lock, copy flushed as it
// goes, check, marker in the old folder, source set aside, rename, configuration, removal of the source). Each
// iteration moves the database to the other of two folders.

#include "placement/DeplacementBase.h"

#include "storage/Connexion.h"
#include "ui/settings/ProgressionDeplacement.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace {

void Executer(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        std::abort();
}

// A database of about `megaoctets` MB of random blobs in `dossier`.
void CreerBase(const QString &dossier, int megaoctets)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(Connexion::CheminBase(dossier)).constData(), &db) != SQLITE_OK)
        std::abort();
    Executer(db, "CREATE TABLE lest (b BLOB)");
    Executer(db, "BEGIN");
    for (int i = 0; i < megaoctets; ++i)
        Executer(db, "INSERT INTO lest VALUES (randomblob(1048576))");
    Executer(db, "COMMIT");
    sqlite3_close(db);
}

void BM_DeplacerBase(benchmark::State &etat)
{
    QTemporaryDir racine;
    const QString dossiers[2] = {racine.filePath(u"a"_s), racine.filePath(u"b"_s)};
    for (const QString &d : dossiers)
        QDir().mkpath(d);
    CreerBase(dossiers[0], int(etat.range(0)));
    QWidget fenetre;
    fenetre.resize(400, 300);
    fenetre.show();

    double blocageMax = 0;
    double dureeMax = 0;
    int sens = 0;
    for (auto _ : etat) {
        DeplacementBase deplacement(Connexion::CheminBase(dossiers[sens]), dossiers[1 - sens]);
        QElapsedTimer duree;
        QElapsedTimer depuisTic;
        QTimer tic;
        tic.setInterval(10);
        QObject::connect(&tic, &QTimer::timeout, [&] {
            blocageMax = std::max(blocageMax, double(depuisTic.nsecsElapsed()) / 1e6);
            if (qEnvironmentVariableIsSet("TRACE") && depuisTic.nsecsElapsed() > 50000000)
                std::fprintf(stderr, "gap %.1f ms at %.1f ms (done %lld)\n",
                    double(depuisTic.nsecsElapsed()) / 1e6, double(duree.nsecsElapsed()) / 1e6,
                    deplacement.OctetsFaits());
            depuisTic.restart();
        });
        duree.start();
        depuisTic.start();
        tic.start();
        ProgressionDeplacement::Deplacer(
            &fenetre, deplacement, [](const QString &, QString &) { return true; }, nullptr);
        tic.stop();
        if (deplacement.Etat() != DeplacementBase::Resultat::Deplacee) {
            etat.SkipWithError("the move failed");
            return;
        }
        dureeMax = std::max(dureeMax, double(duree.nsecsElapsed()) / 1e6);
        sens = 1 - sens;
    }
    etat.counters["blocage_max_ms"] = blocageMax;
    etat.counters["duree_max_ms"] = dureeMax;
}
BENCHMARK(BM_DeplacerBase)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace
