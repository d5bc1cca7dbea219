// One whole processing run, end to end: a generated statement read, 1,000 keyword rules applied, entries
// produced and the batch saved to a database file on disk. Reports operations per second and the process's
// peak resident memory against the statement's size; and, polled from another thread as the main window does,
// the longest time the run's progress (the thousandths the main window's bar shows) stands still, beside the load of
// bench/ChargeMachine.h when QUILLMARE_BANC_CHARGE=1 asks for it.

#include "ChargeMachine.h"
#include "GenerateurReleves.h"
#include "MesuresRepetees.h"
#include "ReglesGenerees.h"
#include "processing/ConversionService.h"
#include "records/Dossier.h"
#include "records/JournalBanque.h"
#include "records/Parametre.h"
#include "records/RegleVentilation.h"
#include "storage/Connexion.h"
#include "storage/DossierRepository.h"
#include "storage/JournalBanqueRepository.h"
#include "storage/MigrationRunner.h"
#include "storage/VentilationRepository.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using GenerateurReleves::FormatGenere;

namespace {

double MemoireMaximaleMo()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB on Linux
}

// A generated statement, a client file with its journal and 1,000 rules in a new database: what one run needs.
struct Banc
{
    QTemporaryDir Temporaire;
    QString Fichier;
    qint64 TailleFichier = 0;
    std::shared_ptr<Connexion> Base;
    Dossier DossierClient;
    JournalBanque Journal;
    Parametre Parametres;
    QString Erreur;

    Banc(FormatGenere format, qint64 nbOperations)
    {
        Fichier = Temporaire.filePath(u"releve."_s + GenerateurReleves::Extension(format));
        {
            // The generated statement is dropped once written, so that the peak memory is the run's own.
            const GenerateurReleves::ReleveGenere releve
                = GenerateurReleves::Generer(format, nbOperations, 42);
            TailleFichier = releve.Contenu.size();
            QFile f(Fichier);
            if (!f.open(QIODevice::WriteOnly) || f.write(releve.Contenu) != TailleFichier) {
                Erreur = u"statement not written: "_s + f.errorString();
                return;
            }
        }
        Base = Connexion::OuvrirBase(Temporaire.path());
        if (!MigrationRunner(Base).Appliquer()) {
            Erreur = u"migration failed"_s;
            return;
        }
        EnregistrerDossierDeBanc(Base, 1000, DossierClient, Journal);
        Parametres.RaisonSociale = u"Cabinet"_s;
    }

    // True when the bench is set up; else false, the benchmark skipped with the reason.
    bool Pret(benchmark::State &etat) const
    {
        if (Erreur.isEmpty())
            return true;
        etat.SkipWithError(Erreur.toStdString().c_str());
        return false;
    }
};

// One centralised run on a worker, its progress read every millisecond from this thread: the longest time it
// stood still ("immobile_max_ms"), at which thousandth, and the load average at the end ("charge_moyenne").
void BM_ProgressionTraitement(benchmark::State &etat)
{
    Banc banc(FormatGenere::Qif, etat.range(0));
    if (!banc.Pret(etat))
        return;
    ChargeMachine charge(ChargeMachine::DepuisEnvironnement());
    double immobileMax = 0;
    qint64 valeurImmobile = 0;
    QString etapeImmobile;
    for (auto _ : etat) {
        ConversionService service(banc.Base, nullptr);
        std::atomic<bool> fini = false;
        bool reussi = false;
        std::thread fil([&] {
            reussi = service.Executer(
                banc.Fichier, &banc.DossierClient, &banc.Journal, &banc.Parametres, true, false);
            fini = true;
        });
        qint64 valeur = -1;
        QString etape;
        QElapsedTimer immobile;
        QElapsedTimer depuisDebut;
        depuisDebut.start();
        QString etapeVue;
        QString etapes;
        const auto noter = [&] {
            if (immobile.isValid() && static_cast<double>(immobile.nsecsElapsed()) / 1e6 > immobileMax) {
                immobileMax = static_cast<double>(immobile.nsecsElapsed()) / 1e6;
                valeurImmobile = valeur;
                etapeImmobile = etape;
            }
        };
        while (!fini) {
            const qint64 p = service.Avancement();
            if (const QString vue = service.EtapeCourante(); vue != etapeVue) {
                etapeVue = vue;
                etapes += u" « "_s + vue + u" » à "_s + QString::number(depuisDebut.elapsed()) + u" ms ;"_s;
            }
            if (p != valeur) {
                noter();
                valeur = p;
                etape = service.EtapeCourante();
                immobile.start();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        noter();
        fil.join();
        std::fprintf(stderr, "%s fin à %lld ms\n", etapes.toLocal8Bit().constData(),
            static_cast<long long>(depuisDebut.elapsed()));
        if (!reussi) {
            etat.SkipWithError(service.DerniereErreur().toStdString().c_str());
            return;
        }
    }
    std::fprintf(stderr, "%lld opérations : avancement immobile le plus longtemps à %lld ‰ (« %s »)\n",
        static_cast<long long>(etat.range(0)), static_cast<long long>(valeurImmobile),
        etapeImmobile.toLocal8Bit().constData());
    etat.counters["immobile_max_ms"] = immobileMax;
    etat.counters["immobile_a_milliemes"] = static_cast<double>(valeurImmobile);
    etat.counters["charge_moyenne"] = ChargeMachine::ChargeMoyenne();
}
void BM_Traitement(benchmark::State &etat, FormatGenere format)
{
    const qint64 nbOperations = etat.range(0);
    Banc banc(format, nbOperations);
    if (!banc.Pret(etat))
        return;
    const qint64 tailleFichier = banc.TailleFichier;
    for (auto _ : etat) {
        ConversionService service(banc.Base, nullptr);
        if (!service.Executer(
                banc.Fichier, &banc.DossierClient, &banc.Journal, &banc.Parametres, true, false)) {
            etat.SkipWithError(service.DerniereErreur().toStdString().c_str());
            return;
        }
        benchmark::DoNotOptimize(service.Ecritures().size());
    }
    etat.SetItemsProcessed(etat.iterations() * nbOperations);
    etat.SetBytesProcessed(etat.iterations() * tailleFichier);
    etat.counters["fichier_Mo"] = static_cast<double>(tailleFichier) / (1024.0 * 1024.0);
    etat.counters["memoire_max_Mo"] = MemoireMaximaleMo();
}

} // namespace

BENCHMARK_CAPTURE(BM_Traitement, Ofx2, FormatGenere::Ofx2)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Traitement, Qif, FormatGenere::Qif)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Centralised runs on a worker lowered 0, 2 and 5 steps of niceness below this thread (2 as the application lowers
// a window's processor-bound workers, 5 as it lowered every long work before), in turns within each iteration so
// that the three see the same machine, beside the load of bench/ChargeMachine.h when QUILLMARE_BANC_CHARGE asks for
// it (=processeurs: the busy loops alone, where the scheduler's share is all that differs): each run's whole time,
// min / median / max of the iterations ("pas0_ms_*", "pas2_ms_*", "pas5_ms_*"), and the lowered runs' time over the
// unlowered one's of the same turn ("pas2_sur_pas0_*", "pas5_sur_pas0_*"). A lowering the window does not need must
// not make the work much longer.
void BM_TraitementPriorite(benchmark::State &etat)
{
    Banc banc(FormatGenere::Qif, etat.range(0));
    if (!banc.Pret(etat))
        return;
    ChargeMachine charge(ChargeMachine::DepuisEnvironnement());
    constexpr int kPas[] = {0, 2, 5};
    std::vector<double> durees[3];
    std::vector<double> rapports[3];
    for (auto _ : etat) {
        double tour[3] = {};
        for (int i = 0; i < 3; ++i) {
            ConversionService service(banc.Base, nullptr);
            bool reussi = false;
            QElapsedTimer chrono;
            chrono.start();
            std::thread fil([&] {
                const auto ici = static_cast<id_t>(gettid());
                setpriority(PRIO_PROCESS, ici, getpriority(PRIO_PROCESS, ici) + kPas[i]);
                reussi = service.Executer(
                    banc.Fichier, &banc.DossierClient, &banc.Journal, &banc.Parametres, true, false);
            });
            fil.join();
            tour[i] = static_cast<double>(chrono.nsecsElapsed()) / 1e6;
            if (!reussi) {
                etat.SkipWithError(service.DerniereErreur().toStdString().c_str());
                return;
            }
            durees[i].push_back(tour[i]);
            rapports[i].push_back(tour[i] / tour[0]);
        }
    }
    for (int i = 0; i < 3; ++i)
        MesuresRepetees::Resumer(etat, "pas" + std::to_string(kPas[i]) + "_ms", durees[i]);
    MesuresRepetees::Resumer(etat, "pas2_sur_pas0", rapports[1]);
    MesuresRepetees::Resumer(etat, "pas5_sur_pas0", rapports[2]);
    MesuresRepetees::NoterCharge(etat);
}
BENCHMARK(BM_TraitementPriorite)->Arg(300000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Last: its million-operation run would otherwise count in the peak memory of the runs above.
BENCHMARK(BM_ProgressionTraitement)
    ->Arg(100000)
    ->Arg(300000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

BENCHMARK_MAIN();
