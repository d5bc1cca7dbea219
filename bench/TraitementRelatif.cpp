// One whole processing run (100,000 generated operations, 1,000 keyword rules, the batch saved to a database
// file on disk) measured side by side with the least that any run must do with the same file: read its bytes
// and find its line ends. Reports:
// - fois_lecture: the run's time over the time of reading the file into fresh memory and scanning it for line
//   feeds (lecture_ms);
// - pic_Mo, pic_sur_fichier: the peak resident memory that the run adds, in MB and against the file's size.
// EchelleLecture compares one reading of 1,000,000 operations with one of 100,000.

#include "GenerateurReleves.h"
#include "MemoireProcessus.h"
#include "ReglesGenerees.h"
#include "import/OfxParser.h"
#include "import/QifParser.h"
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
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using GenerateurReleves::FormatGenere;

namespace {

constexpr qint64 kNbOperations = 100000;
constexpr int kNbRegles = 1000;

// Milliseconds to read the whole file into memory never touched before (as a run started afresh does) and count
// its line feeds; the median of a few tries.
double LectureEtFinsDeLigne(const QString &fichier)
{
    std::vector<qint64> durees;
    for (int essai = 0; essai < 5; ++essai) {
        QElapsedTimer chrono;
        chrono.start();
        const int fd = ::open(QFile::encodeName(fichier).constData(), O_RDONLY);
        struct stat infos
        {
        };
        if (fd < 0 || ::fstat(fd, &infos) != 0)
            return 0;
        const size_t taille = size_t(infos.st_size);
        void *zone = ::mmap(nullptr, taille, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (zone == MAP_FAILED)
            return 0;
        char *octets = static_cast<char *>(zone);
        size_t lus = 0;
        while (lus < taille) {
            const ssize_t n = ::read(fd, octets + lus, taille - lus);
            if (n <= 0)
                break;
            lus += size_t(n);
        }
        ::close(fd);
        qint64 nbLignes = 0;
        for (const char *p = octets, *fin = octets + lus;
             const void *lf = std::memchr(p, '\n', size_t(fin - p)); p = static_cast<const char *>(lf) + 1)
            ++nbLignes;
        benchmark::DoNotOptimize(nbLignes);
        ::munmap(zone, taille);
        durees.push_back(chrono.nsecsElapsed());
    }
    std::sort(durees.begin(), durees.end());
    return double(durees[durees.size() / 2]) / 1e6;
}

void Traiter(benchmark::State &etat, FormatGenere format)
{
    QTemporaryDir dossierTemp;
    qint64 tailleFichier = 0;
    const QString fichier = dossierTemp.filePath(u"releve."_s + GenerateurReleves::Extension(format));
    {
        const GenerateurReleves::ReleveGenere releve = GenerateurReleves::Generer(format, kNbOperations, 42);
        tailleFichier = releve.Contenu.size();
        QFile f(fichier);
        if (!f.open(QIODevice::WriteOnly) || f.write(releve.Contenu) != tailleFichier) {
            etat.SkipWithError("relevé impossible à écrire");
            return;
        }
    }

    auto base = Connexion::OuvrirBase(dossierTemp.path());
    if (!MigrationRunner(base).Appliquer()) {
        etat.SkipWithError("migration impossible");
        return;
    }
    Dossier dossier;
    JournalBanque journal;
    EnregistrerDossierDeBanc(base, kNbRegles, dossier, journal);
    Parametre parametres;
    parametres.RaisonSociale = u"Cabinet"_s;

    const double lectureMs = LectureEtFinsDeLigne(fichier);
    qint64 total = 0;
    double pic = 0;
    for (auto _ : etat) {
        const bool picMesurable = MemoireProcessus::RemettrePicAuNiveauActuel();
        const double avant = MemoireProcessus::Residente();
        QElapsedTimer chrono;
        chrono.start();
        {
            ConversionService service(base, nullptr);
            if (!service.Executer(fichier, &dossier, &journal, &parametres, true, false)) {
                etat.SkipWithError(service.DerniereErreur().toStdString().c_str());
                return;
            }
            benchmark::DoNotOptimize(service.Ecritures().size());
        }
        total += chrono.nsecsElapsed();
        if (picMesurable)
            pic = std::max(pic, MemoireProcessus::Pic() - avant);
    }
    etat.SetItemsProcessed(etat.iterations() * kNbOperations);
    etat.SetBytesProcessed(etat.iterations() * tailleFichier);
    etat.counters["fichier_Mo"] = double(tailleFichier) / (1024.0 * 1024.0);
    etat.counters["lecture_ms"] = lectureMs;
    etat.counters["fois_lecture"] = double(total) / 1e6 / double(etat.iterations()) / lectureMs;
    etat.counters["pic_Mo"] = pic / (1024.0 * 1024.0);
    etat.counters["pic_sur_fichier"] = pic / double(tailleFichier);
}

// The time of one reading of 100,000 operations and of 1,000,000, each of a statement written beforehand and
// read into memory given back to the system first, as in a process that reads one statement (the median of
// five readings, of three for the larger): their ratio is "rapport" (10 for a reading that grows as the file
// does).
void EchelleLecture(benchmark::State &etat, FormatGenere format)
{
    QTemporaryDir dossierTemp;
    double ms[2] = {0, 0};
    for (auto _ : etat) {
        for (int k = 0; k < 2; ++k) {
            const qint64 nombre = k == 0 ? 100000 : 1000000;
            const QString fichier = dossierTemp.filePath(QString::number(nombre));
            {
                const QByteArray contenu = GenerateurReleves::Generer(format, nombre, 42).Contenu;
                QFile f(fichier);
                if (!f.open(QIODevice::WriteOnly) || f.write(contenu) != contenu.size()) {
                    etat.SkipWithError("relevé impossible à écrire");
                    return;
                }
            }
            std::vector<double> durees;
            for (int essai = 0; essai < (k == 0 ? 5 : 3); ++essai) {
                MemoireProcessus::RemettrePicAuNiveauActuel();
                // The operations are let go once the time is taken.
                QList<OperationBancaire> operations;
                QElapsedTimer chrono;
                chrono.start();
                if (format == FormatGenere::Qif) {
                    QifParser lecteur;
                    operations = lecteur.Analyser(fichier);
                } else {
                    OfxParser lecteur;
                    operations = lecteur.Analyser(fichier);
                }
                durees.push_back(double(chrono.nsecsElapsed()) / 1e6);
                if (operations.size() != nombre) {
                    etat.SkipWithError("lecture incomplète");
                    return;
                }
            }
            std::sort(durees.begin(), durees.end());
            ms[k] = durees[durees.size() / 2];
        }
    }
    etat.counters["cent_mille_ms"] = ms[0];
    etat.counters["million_ms"] = ms[1];
    etat.counters["rapport"] = ms[1] / ms[0];
}

} // namespace

BENCHMARK_CAPTURE(EchelleLecture, Qif, FormatGenere::Qif)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EchelleLecture, Ofx1, FormatGenere::Ofx1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EchelleLecture, Ofx2, FormatGenere::Ofx2)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Traiter, Ofx2, FormatGenere::Ofx2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Traiter, Ofx1, FormatGenere::Ofx1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Traiter, Qif, FormatGenere::Qif)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
