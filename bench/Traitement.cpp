// One whole processing run, end to end: a generated statement read, 1,000 keyword rules applied, entries
// produced and the batch saved to a database file on disk. Reports operations per second and the process's
// peak resident memory against the statement's size.

#include "GenerateurReleves.h"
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

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace Qt::Literals::StringLiterals;
using GenerateurReleves::FormatGenere;

namespace {

double MemoireMaximaleMo()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB on Linux
}

// Keywords taken from the words of generated labels, so that many rules do recognise operations.
QList<RegleVentilation> Regles(qint64 dossierId, int nombre)
{
    QList<RegleVentilation> regles;
    QSet<QString> vus;
    const QStringList libelles = GenerateurReleves::GenererLibelles(20000, 7);
    for (const QString &libelle : libelles) {
        for (const QString &mot : libelle.split(u' ', Qt::SkipEmptyParts)) {
            if (mot.size() < 4 || vus.contains(mot.toLower()))
                continue;
            vus.insert(mot.toLower());
            RegleVentilation r;
            r.DossierId = dossierId;
            r.Declencheur = mot;
            r.CompteAffectation = u"6"_s + QString::number(10000 + regles.size());
            r.Ordre = regles.size() + 1;
            regles.append(r);
            if (regles.size() == nombre)
                return regles;
        }
    }
    for (int i = regles.size(); i < nombre; ++i) {
        RegleVentilation r;
        r.DossierId = dossierId;
        r.Declencheur = u"motcle"_s + QString::number(i);
        r.CompteAffectation = u"658000"_s;
        r.Ordre = i + 1;
        regles.append(r);
    }
    return regles;
}

void BM_Traitement(benchmark::State &etat, FormatGenere format)
{
    const qint64 nbOperations = etat.range(0);
    QTemporaryDir dossierTemp;
    qint64 tailleFichier = 0;
    const QString fichier = dossierTemp.filePath(u"releve."_s + GenerateurReleves::Extension(format));
    {
        // The generated statement is dropped once written, so that the peak memory is the run's own.
        const GenerateurReleves::ReleveGenere releve = GenerateurReleves::Generer(format, nbOperations, 42);
        tailleFichier = releve.Contenu.size();
        QFile f(fichier);
        if (!f.open(QIODevice::WriteOnly) || f.write(releve.Contenu) != tailleFichier) {
            etat.SkipWithError(QString(u"statement not written: "_s + f.errorString()).toStdString().c_str());
            return;
        }
    }

    auto base = Connexion::OuvrirBase(dossierTemp.path());
    MigrationRunner migration(base);
    if (!migration.Appliquer()) {
        etat.SkipWithError("migration failed");
        return;
    }
    Dossier dossier;
    dossier.RaisonSociale = u"SARL Banc d'essai"_s;
    dossier.CompteAttente = u"471000"_s;
    DossierRepository(base).Enregistrer(&dossier);
    JournalBanque journal;
    journal.DossierId = dossier.Id;
    journal.NomJournal = u"Banque"_s;
    journal.CodeJournal = u"BQ"_s;
    journal.CompteBanque = u"512000"_s;
    JournalBanqueRepository(base).Enregistrer(&journal);
    VentilationRepository depotRegles(base);
    for (RegleVentilation regle : Regles(dossier.Id, 1000))
        depotRegles.Enregistrer(&regle);
    Parametre parametres;
    parametres.RaisonSociale = u"Cabinet"_s;

    for (auto _ : etat) {
        ConversionService service(base, nullptr);
        if (!service.Executer(fichier, &dossier, &journal, &parametres, true, false)) {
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

BENCHMARK_MAIN();
