// Writing the workbook of a large batch: the worksheet text, the archive with its CRC, and the file.
#include "outputs/ExportXlsx.h"

#include "outputs/ExportEcritures.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK(BM_XmlFeuille)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EcrireXlsx)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
