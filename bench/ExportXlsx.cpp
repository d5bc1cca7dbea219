// Writing the workbook of a large batch: the worksheet text, the archive with its CRC, and the file; and the
// clipboard text of the same lines, in UTF-16 and in UTF-8 (as the main window keeps it).
#include "outputs/ExportXlsx.h"

#include "ChargeMachine.h"
#include "MesuresRepetees.h"
#include "SondeBoucle.h"
#include "TemoinMachine.h"
#include "outputs/ExportEcritures.h"
#include "platform/PrioriteFil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QTemporaryDir>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

QList<LigneEcriture> Lignes(qsizetype nombre)
{
    QList<LigneEcriture> lignes;
    lignes.reserve(nombre);
    for (qsizetype i = 0; i < nombre; ++i) {
        LigneEcriture ligne;
        ligne.Ligne = i + 1;
        ligne.DateEcriture
            = u"2024-%1-%2"_s.arg(i % 12 + 1, 2, 10, QChar(u'0')).arg(i % 28 + 1, 2, 10, QChar(u'0'));
        ligne.CodeJournal = u"BQ1"_s;
        ligne.Compte = i % 2 ? u"512000"_s : u"401%1"_s.arg(i % 1000, 3, 10, QChar(u'0'));
        ligne.Piece = i % 3 ? QString() : u"CHQ %1"_s.arg(i);
        ligne.Libelle = u"PRLV SEPA Société Générale & Fils <échéance %1>"_s.arg(i);
        if (i % 2)
            ligne.CreditCts = 1000 + i * 37 % 250000;
        else
            ligne.DebitCts = 1000 + i * 37 % 250000;
        lignes.append(ligne);
    }
    return lignes;
}

void BM_XmlFeuille(benchmark::State &etat)
{
    const QList<LigneEcriture> lignes = Lignes(etat.range(0));
    const QStringList titres = ExportEcritures::EntetesColonnes();
    for (auto _ : etat) {
        const QByteArray xml = ExportXlsx::XmlFeuille(titres, lignes);
        benchmark::DoNotOptimize(xml.constData());
    }
    etat.SetItemsProcessed(etat.iterations() * etat.range(0));
}

void BM_EcrireXlsx(benchmark::State &etat)
{
    const QList<LigneEcriture> lignes = Lignes(etat.range(0));
    const QStringList titres = ExportEcritures::EntetesColonnes();
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(u"export.xlsx"_s);
    for (auto _ : etat) {
        if (!ExportXlsx::EcrireXlsx(chemin, titres, lignes)) {
            etat.SkipWithError(ExportXlsx::DerniereErreurXlsx().toStdString().c_str());
            break;
        }
    }
    etat.SetItemsProcessed(etat.iterations() * etat.range(0));
}

// The export as "Exporter en Excel" runs it: the workbook written on a worker thread from the run's lines (shared,
// not copied), its end handed back to the event loop by a queued notice, the thread joined off the loop (second
// argument 1: joined on the loop when the notice comes, as the windows' workers were before, which waits for the
// thread's exit). Once per iteration, each figure min / median / max: the longest stall of the event loop from the
// start until the end has run (blocage_ms, SondeBoucle) and the whole time (duree_ms). With
// QUILLMARE_BANC_CHARGE=1 the machine is loaded (ChargeMachine). Beside each, a bare process notes the machine's own
// stalls (TemoinMachine): its longest during the export (temoin_ms) and, on the iteration's line, its longest at the
// moment of the loop's longest stall ("au blocage").
void BM_ExportXlsxBoucle(benchmark::State &etat)
{
    int argc = 1;
    char nom[] = "bench_export_xlsx";
    char *argv[] = {nom, nullptr};
    std::unique_ptr<QCoreApplication> application;
    if (!QCoreApplication::instance())
        application = std::make_unique<QCoreApplication>(argc, argv);
    const QList<LigneEcriture> lignes = Lignes(etat.range(0));
    const QStringList titres = ExportEcritures::EntetesColonnes();
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(u"export.xlsx"_s);
    ChargeMachine charge(ChargeMachine::DepuisEnvironnement());
    SondeBoucle sonde;
    TemoinMachine temoin;
    QObject fenetre;
    std::vector<double> blocages, durees, temoins;
    bool ecrit = true;
    std::vector<std::thread> fils;
    const bool joindre = etat.range(1) != 0;
    for (auto _ : etat) {
        QElapsedTimer chrono;
        chrono.start();
        const qint64 debut = TemoinMachine::Maintenant();
        auto fini = std::make_shared<std::atomic<bool>>(false);
        blocages.push_back(sonde.Mesurer(
            [&] {
                fils.emplace_back(
                    [&fenetre, &ecrit, &fils, joindre, chemin, titres, copie = lignes, fini]() mutable {
                        // Below the loop's priority, as a window's worker runs.
                        PrioriteFil::AbaisserFilCourant();
                        const bool ok = ExportXlsx::EcrireXlsx(chemin, titres, copie);
                        copie.clear();
                        QMetaObject::invokeMethod(
                            &fenetre,
                            [&ecrit, &fils, joindre, ok, fini] {
                                ecrit = ecrit && ok;
                                if (joindre)
                                    fils.back().join();
                                fini->store(true);
                            },
                            Qt::QueuedConnection);
                    });
            },
            [&] { return fini->load(); }));
        durees.push_back(static_cast<double>(chrono.nsecsElapsed()) / 1e6);
        temoins.push_back(temoin.PlusLongEcartMs(debut, TemoinMachine::Maintenant()));
        std::fprintf(stderr,
            "iteration: blocage_ms %.1f duree_ms %.0f charge_moyenne %.2f ; témoin : pendant %.1f ms, au "
            "blocage "
            "%.1f ms\n",
            blocages.back(), durees.back(), ChargeMachine::ChargeMoyenne(), temoins.back(),
            temoin.PlusLongEcartMs(sonde.DebutBlocageMaxNs(), sonde.FinBlocageMaxNs()));
    }
    for (std::thread &fil : fils)
        if (fil.joinable())
            fil.join();
    if (!ecrit) {
        etat.SkipWithError("the workbook was not written");
        return;
    }
    MesuresRepetees::Resumer(etat, "blocage_ms", blocages);
    MesuresRepetees::Resumer(etat, "duree_ms", durees);
    MesuresRepetees::Resumer(etat, "temoin_ms", temoins);
    MesuresRepetees::NoterCharge(etat);
}

} // namespace

BENCHMARK(BM_ExportXlsxBoucle)
    ->ArgsProduct({{1000000}, {0, 1}})
    ->ArgNames({"lignes", "joindre"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
// The clipboard text of `etat.range(0)` lines, in UTF-16 (`utf8:0`) or in UTF-8 (`utf8:1`), read from the compact
// store as the run holds them: its time, and its size.
void BM_TextePressePapiers(benchmark::State &etat)
{
    const LignesLot lignes = Lignes(etat.range(0));
    qsizetype octets = 0;
    for (auto _ : etat) {
        if (etat.range(1) != 0) {
            const QByteArray texte = ExportEcritures::TexteEcrituresUtf8(lignes);
            octets = texte.size();
        } else {
            const QString texte = ExportEcritures::TexteEcritures(lignes);
            octets = texte.size() * qsizetype(sizeof(QChar));
        }
    }
    etat.counters["Mo"] = static_cast<double>(octets) / (1024.0 * 1024.0);
}
BENCHMARK(BM_TextePressePapiers)
    ->ArgNames({"lignes", "utf8"})
    ->ArgsProduct({{1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_XmlFeuille)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EcrireXlsx)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
