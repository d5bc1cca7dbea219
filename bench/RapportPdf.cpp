// Time to fill and to save the batch preview of a large batch: 10,000 entry lines, about 245 A4 pages; to print a
// list of 20,000 rows whose texts hold 1,000 characters; and to cut one text of 1 MiB to its cell.

#include "outputs/RapportPdf.h"

#include "EcrituresBanc.h"
#include "outputs/ApercuEcritures.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using EcrituresBanc::Lignes;
using EcrituresBanc::Lot;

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

// A text of n characters that never fits a column: words of varied letters, so that shaping has work to do.
QString TexteLong(qsizetype n)
{
    QString texte;
    texte.reserve(n);
    const QString mots = u"Société Dupont et Fils virement reçu facture acompte solde "_s;
    while (texte.size() < n)
        texte.append(mots);
    texte.truncate(n);
    return texte;
}

// A whole printed list, built and saved: 20,000 rows shaped like the printed bank-journal list, the list with the
// most text columns (client file, journal name, code and bank account, then a count and a state), every text
// holding 1,000 characters, so that every one of them is cut.
void BM_ListeTextesLongs(benchmark::State &etat)
{
    QList<QStringList> lignes;
    for (qsizetype i = 0; i < etat.range(0); ++i) {
        const QString texte = QString::number(i) + u' ' + TexteLong(1000);
        lignes.append({texte, texte, texte, texte, QString::number(i % 50), u"Actif"_s});
    }
    QTemporaryDir dossier;
    const QString fichier = dossier.filePath(u"liste.pdf"_s);
    for (auto _ : etat) {
        RapportPdf rapport(u"Journaux de banque"_s, u"Liste"_s);
        rapport.DefinirColonnes(
            {u"Dossier"_s, u"Nom du journal"_s, u"Code"_s, u"Compte banque"_s, u"Traitements"_s, u"État"_s},
            {24, 26, 10, 16, 12, 12});
        for (const QStringList &ligne : lignes)
            rapport.AjouterLigne(ligne);
        if (!rapport.Enregistrer(fichier)) {
            etat.SkipWithError(rapport.DerniereErreur().toStdString().c_str());
            break;
        }
    }
    etat.SetItemsProcessed(etat.iterations() * etat.range(0));
}
BENCHMARK(BM_ListeTextesLongs)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

// One row whose first cell holds a text of 1 MiB (1,048,576 characters), cut to its column.
void BM_CelluleDunMio(benchmark::State &etat)
{
    const QString texte = TexteLong(etat.range(0));
    for (auto _ : etat) {
        RapportPdf rapport(u"Dossiers clients"_s, QString());
        rapport.DefinirColonnes({u"Raison sociale"_s, u"Compte"_s}, {44, 56});
        rapport.AjouterLigne({texte, u"471000"_s});
        benchmark::DoNotOptimize(rapport.Pages());
    }
}
BENCHMARK(BM_CelluleDunMio)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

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
