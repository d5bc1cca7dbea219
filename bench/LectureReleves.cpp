// Reading speed of the statement readers on generated statements of 1,000 to 1,000,000 operations, one
// benchmark per format. Reports operations per second (items_per_second) and bytes per second.
#include "GenerateurReleves.h"
#include "import/OfxParser.h"
#include "import/QifParser.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

using GenerateurReleves::FormatGenere;

namespace {

struct Fichier
{
    QString chemin;
    qint64 octets = 0;
    bool conforme = false; // the reader gives back exactly the generated operations
};

template <typename Lecteur>
bool LectureConforme(const QString &chemin, const GenerateurReleves::ReleveGenere &releve)
{
    Lecteur lecteur;
    const QList<OperationBancaire> lues = lecteur.Analyser(chemin);
    if (lues.size() != releve.Operations.size() || !lecteur.Erreurs().isEmpty())
        return false;
    for (qsizetype i = 0; i < lues.size(); ++i) {
        const GenerateurReleves::OperationGeneree &attendue = releve.Operations[i];
        if (lues[i].DateOperation != attendue.DateOperation || lues[i].Libelle != attendue.Libelle
            || lues[i].MontantSigneCts() != attendue.MontantSigneCts
            || lues[i].NumeroCheque != attendue.NumeroCheque)
            return false;
    }
    return true;
}

// Each statement is generated, written and checked once per run, then read as many times as the benchmark
// asks.
template <typename Lecteur> Fichier FichierDe(FormatGenere format, qint64 nbOperations)
{
    static QTemporaryDir dossier;
    static std::map<std::pair<int, qint64>, Fichier> fichiers;
    const auto cle = std::make_pair(static_cast<int>(format), nbOperations);
    if (const auto trouve = fichiers.find(cle); trouve != fichiers.end())
        return trouve->second;

    const GenerateurReleves::ReleveGenere releve = GenerateurReleves::Generer(format, nbOperations, 42);
    const QByteArray &contenu = releve.Contenu;
    Fichier f;
    f.chemin = dossier.filePath(QString::number(cle.first) + u'_' + QString::number(nbOperations) + u'.'
        + GenerateurReleves::Extension(format));
    QFile sortie(f.chemin);
    if (!sortie.open(QIODevice::WriteOnly) || sortie.write(contenu) != contenu.size())
        return {};
    sortie.close();
    f.octets = contenu.size();
    f.conforme = LectureConforme<Lecteur>(f.chemin, releve);
    fichiers[cle] = f;
    return f;
}

template <typename Lecteur> void Lire(benchmark::State &state, FormatGenere format)
{
    const qint64 nbOperations = state.range(0);
    const Fichier fichier = FichierDe<Lecteur>(format, nbOperations);
    if (fichier.chemin.isEmpty()) {
        state.SkipWithError("fichier de relevé impossible à écrire");
        return;
    }
    if (!fichier.conforme) {
        state.SkipWithError("les opérations lues diffèrent des opérations générées");
        return;
    }
    for (auto _ : state) {
        Lecteur lecteur;
        const QList<OperationBancaire> operations = lecteur.Analyser(fichier.chemin);
        if (operations.size() != nbOperations || !lecteur.Erreurs().isEmpty()) {
            state.SkipWithError("lecture incomplète");
            return;
        }
        benchmark::DoNotOptimize(operations.constData());
    }
    state.SetItemsProcessed(state.iterations() * nbOperations);
    state.SetBytesProcessed(state.iterations() * fichier.octets);
    state.counters["octets_fichier"] = static_cast<double>(fichier.octets);
}

void LireQif(benchmark::State &state)
{
    Lire<QifParser>(state, FormatGenere::Qif);
}

void LireOfx1(benchmark::State &state)
{
    Lire<OfxParser>(state, FormatGenere::Ofx1);
}

void LireOfx2(benchmark::State &state)
{
    Lire<OfxParser>(state, FormatGenere::Ofx2);
}

} // namespace

BENCHMARK(LireQif)->RangeMultiplier(10)->Range(1'000, 1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(LireOfx1)->RangeMultiplier(10)->Range(1'000, 1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(LireOfx2)->RangeMultiplier(10)->Range(1'000, 1'000'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
