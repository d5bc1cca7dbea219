// Time to fill and to save the batch preview of a large batch: 10,000 entry lines, about 245 A4 pages.

#include "outputs/RapportPdf.h"

#include "outputs/ApercuEcritures.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Entry lines with labels of 10 to 100 characters, so that many are cut to their column.
QList<LigneEcriture> Lignes(qsizetype n)
{
    QList<LigneEcriture> lignes;
    lignes.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        LigneEcriture ligne;
        ligne.Ligne = i + 1;
        ligne.DateEcriture
            = u"2025-%1-%2"_s.arg(i % 12 + 1, 2, 10, QChar(u'0')).arg(i % 28 + 1, 2, 10, QChar(u'0'));
        ligne.CodeJournal = u"BQ1"_s;
        ligne.Compte = i % 2 ? u"512000"_s : u"6%1"_s.arg(i % 100000, 5, 10, QChar(u'0'));
        ligne.Piece = u"CHQ %1"_s.arg(i);
        ligne.Libelle
            = QString(u"PRLV SEPA FOURNISSEUR %1 FACTURE "_s.arg(i) + QString(i % 70, u'X')).left(100);
        if (i % 2)
            ligne.CreditCts = 1000 + i;
        else
            ligne.DebitCts = 1000 + i;
        lignes.append(ligne);
    }
    return lignes;
}

LotTraitement Lot(const QList<LigneEcriture> &lignes)
{
    LotTraitement lot;
    lot.Reference = u"REF-BENCH"_s;
    for (const auto &ligne : lignes) {
        lot.TotalDebitCts += ligne.DebitCts;
        lot.TotalCreditCts += ligne.CreditCts;
    }
    lot.NbOperations = lignes.size();
    lot.NbVentilees = lignes.size() / 2;
    return lot;
}

void BM_ConstruireApercu(benchmark::State &etat)
{
    const QList<LigneEcriture> lignes = Lignes(etat.range(0));
    const LotTraitement lot = Lot(lignes);
    qsizetype pages = 0;
    for (auto _ : etat) {
        auto rapport = ApercuEcritures::ConstruireApercu(&lot, lignes, u"SARL Dupont"_s, u"Banque"_s);
        pages = rapport->Pages().size();
        benchmark::DoNotOptimize(rapport);
    }
    etat.counters["pages"] = double(pages);
    etat.SetItemsProcessed(etat.iterations() * etat.range(0));
}
BENCHMARK(BM_ConstruireApercu)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_Enregistrer(benchmark::State &etat)
{
    const QList<LigneEcriture> lignes = Lignes(etat.range(0));
    const LotTraitement lot = Lot(lignes);
    auto rapport = ApercuEcritures::ConstruireApercu(&lot, lignes, u"SARL Dupont"_s, u"Banque"_s);
    QTemporaryDir dossier;
    const QString fichier = dossier.filePath(u"apercu.pdf"_s);
    for (auto _ : etat) {
        if (!rapport->Enregistrer(fichier)) {
            etat.SkipWithError(rapport->DerniereErreur().toStdString().c_str());
            break;
        }
    }
    etat.counters["octets"] = double(QFileInfo(fichier).size());
    etat.SetItemsProcessed(etat.iterations() * etat.range(0));
}
BENCHMARK(BM_Enregistrer)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
