// Reading speed of the statement readers on generated statements of 1,000 to 1,000,000 operations, one
// benchmark per format, and the OFX 2 statement written on one line. Reports operations per second
// (items_per_second) and bytes per second.
// Also: the same QIF statement of about 1, 10 and 100 MB with each kind of line end (LF, CR LF, lone CR, a
// random mixture, and lone CR in a marked file that is not valid UTF-8, which is decoded whole), and a
// statement of 155 bytes, whose reading is mostly the fixed cost of opening and buffering the file.
#include "GenerateurReleves.h"
#include "import/OfxParser.h"
#include "import/QifParser.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <map>
#include <memory>
#include <random>

using namespace Qt::Literals::StringLiterals;
using GenerateurReleves::FormatGenere;

namespace {

struct Fichier
{
    QString chemin;
    qint64 octets = 0;
    bool conforme = false; // the reader gives back exactly the generated operations
};

// True when the file was written and read back as generated; else false, the benchmark skipped with the reason.
bool Pret(benchmark::State &state, const Fichier &fichier)
{
    if (fichier.chemin.isEmpty()) {
        state.SkipWithError("fichier de relevé impossible à écrire");
        return false;
    }
    if (!fichier.conforme) {
        state.SkipWithError("les opérations lues diffèrent des opérations générées");
        return false;
    }
    return true;
}

// One reading of the file into `operations`, the reader gone once it returns; false, the benchmark skipped, when
// it did not give every operation without a warning.
template <typename Lecteur>
bool LireUneFois(benchmark::State &state, const Fichier &fichier, qint64 nbOperations,
    QList<OperationBancaire> &operations)
{
    Lecteur lecteur;
    operations = lecteur.Analyser(fichier.chemin);
    if (operations.size() != nbOperations || !lecteur.Erreurs().isEmpty()) {
        state.SkipWithError("lecture incomplète");
        return false;
    }
    benchmark::DoNotOptimize(operations.constData());
    return true;
}

// The figures of the readings: operations and bytes a second, and the file's size.
void CompterLectures(benchmark::State &state, const Fichier &fichier, qint64 nbOperations)
{
    state.SetItemsProcessed(state.iterations() * nbOperations);
    state.SetBytesProcessed(state.iterations() * fichier.octets);
    state.counters["octets_fichier"] = static_cast<double>(fichier.octets);
}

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

// `contenu` written at `chemin`: its size, and whether the reader gives back the generated operations; nothing
// when it could not be written.
template <typename Lecteur>
Fichier EcrireFichier(
    const QString &chemin, const QByteArray &contenu, const GenerateurReleves::ReleveGenere &releve)
{
    QFile sortie(chemin);
    if (!sortie.open(QIODevice::WriteOnly) || sortie.write(contenu) != contenu.size())
        return {};
    sortie.close();
    Fichier f;
    f.chemin = chemin;
    f.octets = contenu.size();
    f.conforme = LectureConforme<Lecteur>(f.chemin, releve);
    return f;
}

// Each statement is generated, written and checked once per run, then read as many times as the benchmark
// asks. On one line: the same statement with its line ends removed, as a minified file is written.
template <typename Lecteur> Fichier FichierDe(FormatGenere format, qint64 nbOperations, bool uneLigne = false)
{
    static QTemporaryDir dossier;
    static std::map<std::pair<int, qint64>, Fichier> fichiers;
    const auto cle = std::make_pair(static_cast<int>(format) + (uneLigne ? 100 : 0), nbOperations);
    if (const auto trouve = fichiers.find(cle); trouve != fichiers.end())
        return trouve->second;

    GenerateurReleves::ReleveGenere releve = GenerateurReleves::Generer(format, nbOperations, 42);
    if (uneLigne)
        releve.Contenu.replace("\r", "").replace("\n", "");
    const QByteArray &contenu = releve.Contenu;
    const Fichier f = EcrireFichier<Lecteur>(
        dossier.filePath(QString::number(cle.first) + u'_' + QString::number(nbOperations) + u'.'
            + GenerateurReleves::Extension(format)),
        contenu, releve);
    if (f.chemin.isEmpty())
        return {};
    fichiers[cle] = f;
    return f;
}

template <typename Lecteur> void Lire(benchmark::State &state, FormatGenere format, bool uneLigne = false)
{
    const qint64 nbOperations = state.range(0);
    const Fichier fichier = FichierDe<Lecteur>(format, nbOperations, uneLigne);
    if (!Pret(state, fichier))
        return;
    for (auto _ : state) {
        QList<OperationBancaire> operations;
        if (!LireUneFois<Lecteur>(state, fichier, nbOperations, operations))
            return;
    }
    CompterLectures(state, fichier, nbOperations);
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

// The OFX 2 statement written on one line, which the reader walks in pieces of a block cut before a tag.
void LireOfx2UneLigne(benchmark::State &state)
{
    Lire<OfxParser>(state, FormatGenere::Ofx2, true);
}

enum class FinsDeLigne { Lf, CrLf, Cr, Melange, CrTexteEntier };

// The generated QIF statement of about megaoctets MB with the given line ends, written once per run; nothing
// when the file could not be written or was not read back as generated.
Fichier FichierFinsDeLigne(FinsDeLigne fins, qint64 megaoctets, qint64 &nbOperations)
{
    static QTemporaryDir dossier;
    static std::map<std::pair<int, qint64>, Fichier> fichiers;
    static std::map<qint64, qint64> operationsParTaille;
    const auto cle = std::make_pair(static_cast<int>(fins), megaoctets);
    if (const auto trouve = fichiers.find(cle); trouve != fichiers.end()) {
        nbOperations = operationsParTaille[megaoctets];
        return trouve->second;
    }

    // About 64 bytes per operation.
    nbOperations = megaoctets * 1024 * 1024 / 64;
    operationsParTaille[megaoctets] = nbOperations;
    const GenerateurReleves::ReleveGenere releve
        = GenerateurReleves::Generer(FormatGenere::Qif, nbOperations, 42);
    QByteArray contenu;
    contenu.reserve(releve.Contenu.size() + 16);
    if (fins == FinsDeLigne::CrTexteEntier) {
        // A byte-order mark and a byte that is not UTF-8, on a line that the reader skips.
        contenu += "\xEF\xBB\xBF!Type:Bank\r!\xFF";
    }
    std::mt19937 alea(7);
    qsizetype debut = 0;
    for (qsizetype fin = releve.Contenu.indexOf("\r\n"); fin >= 0;
         debut = fin + 2, fin = releve.Contenu.indexOf("\r\n", debut)) {
        contenu += QByteArrayView(releve.Contenu).sliced(debut, fin - debut);
        switch (fins) {
        case FinsDeLigne::Lf:
            contenu += '\n';
            break;
        case FinsDeLigne::CrLf:
            contenu += "\r\n";
            break;
        case FinsDeLigne::Cr:
        case FinsDeLigne::CrTexteEntier:
            contenu += '\r';
            break;
        case FinsDeLigne::Melange:
            contenu += alea() % 3 == 0 ? "\n" : alea() % 2 == 0 ? "\r" : "\r\n";
            break;
        }
    }
    contenu += QByteArrayView(releve.Contenu).sliced(debut);

    const Fichier f = EcrireFichier<QifParser>(
        dossier.filePath(QString::number(cle.first) + u'_' + QString::number(megaoctets) + u".qif"), contenu,
        releve);
    if (f.chemin.isEmpty())
        return {};
    fichiers[cle] = f;
    return f;
}

void LireFinsDeLigne(benchmark::State &state, FinsDeLigne fins)
{
    qint64 nbOperations = 0;
    const Fichier fichier = FichierFinsDeLigne(fins, state.range(0), nbOperations);
    if (!Pret(state, fichier))
        return;
    for (auto _ : state) {
        QList<OperationBancaire> operations;
        if (!LireUneFois<QifParser>(state, fichier, nbOperations, operations))
            return;
        // The operations are freed outside the timing, with the allocator's sorting of the freed blocks
        // (malloc_trim), which glibc would otherwise do at the next large allocation, inside the next reading:
        // on a million small blocks that costs as much as a fifth of the reading, and more for the larger sizes
        // as the blocks no longer fit in the processor's cache. The trim also hands the freed pages back to the
        // system, so every reading starts on fresh memory: the figures include what the machine charges for fresh
        // pages, which differs much more between machines than the reading itself.
        state.PauseTiming();
        operations = {};
        malloc_trim(0);
        state.ResumeTiming();
    }
    CompterLectures(state, fichier, nbOperations);
}

// Two operations in 155 bytes.
constexpr char kPetitReleve[]
    = "!Type:Bank\r\n"
      "D15/01/2024\r\nT-45,20\r\nPCB CARREFOUR MARKET\r\nMCARTE 1234 LYON\r\n^\r\n"
      "D16/01/2024\r\nT1 250,00\r\nPVIR SEPA SARL DUPONT ET FILS\r\nMFACTURE 2024-0012\r\n^\r\n";
static_assert(sizeof(kPetitReleve) - 1 == 155);

void LirePetitReleve(benchmark::State &state)
{
    static QTemporaryDir dossier;
    const QString chemin = dossier.filePath(u"petit.qif"_s);
    QFile sortie(chemin);
    if (!sortie.open(QIODevice::WriteOnly) || sortie.write(kPetitReleve) != 155) {
        state.SkipWithError("fichier de relevé impossible à écrire");
        return;
    }
    sortie.close();
    for (auto _ : state) {
        QifParser lecteur;
        const QList<OperationBancaire> operations = lecteur.Analyser(chemin);
        if (operations.size() != 2 || !lecteur.Erreurs().isEmpty()) {
            state.SkipWithError("lecture incomplète");
            return;
        }
        benchmark::DoNotOptimize(operations.constData());
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

} // namespace

namespace {

// Statements of 1,000 to 1,000,000 operations, by powers of ten.
void DeMilleAUnMillion(benchmark::internal::Benchmark *banc)
{
    banc->RangeMultiplier(10)->Range(1'000, 1'000'000)->Unit(benchmark::kMillisecond);
}

// Files of 1 to 100 MiB, by powers of ten.
void DeUnACentMio(benchmark::internal::Benchmark *banc)
{
    banc->RangeMultiplier(10)->Range(1, 100)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(LireQif)->Apply(DeMilleAUnMillion);
BENCHMARK(LireOfx1)->Apply(DeMilleAUnMillion);
BENCHMARK(LireOfx2)->Apply(DeMilleAUnMillion);
BENCHMARK(LireOfx2UneLigne)->Apply(DeMilleAUnMillion);

BENCHMARK_CAPTURE(LireFinsDeLigne, Lf, FinsDeLigne::Lf)->Apply(DeUnACentMio);
BENCHMARK_CAPTURE(LireFinsDeLigne, CrLf, FinsDeLigne::CrLf)->Apply(DeUnACentMio);
BENCHMARK_CAPTURE(LireFinsDeLigne, Cr, FinsDeLigne::Cr)->Apply(DeUnACentMio);
BENCHMARK_CAPTURE(LireFinsDeLigne, Melange, FinsDeLigne::Melange)->Apply(DeUnACentMio);
BENCHMARK_CAPTURE(LireFinsDeLigne, CrTexteEntier, FinsDeLigne::CrTexteEntier)->Apply(DeUnACentMio);
BENCHMARK(LirePetitReleve)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
