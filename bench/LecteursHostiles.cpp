// The statement readers on the shapes of file that a damaged download or a careless bank export can take:
// - one record holding 20,000 memo lines, all different, varied or repetitive (see Memos): the label takes them
//   up to its limit (LibelleEnCours::kAjoutMemosMaximal), then leaves the others out with one warning;
// - one record holding 20,000 memo lines that repeat 100 different ones, all searched in the label;
// - one record of about 32 MB of memo lines, all different, varied or repetitive, read once, with the peak resident memory of the
//   reading against the file's size ("pic_sur_fichier");
// - one payee of 200,000 characters followed by one memo of 20,000 characters that is not in it, both of one
//   repeated letter (the shape on which a search that compares from the end of the memo is slowest);
// - a file made only of the smallest broken records (undated QIF records, OFX blocks never closed), read once,
//   with the peak resident memory of the reading against the file's size ("pic_sur_fichier").
// The speed of ordinary statements is measured by bench_lecture_releves.

#include "MemoireProcessus.h"
#include "import/LibelleEnCours.h"
#include "import/OfxParser.h"
#include "import/QifParser.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <random>

using namespace Qt::Literals::StringLiterals;

namespace {

enum class Format { Qif, Ofx };

constexpr qint64 kNbMemos = 20000;

QByteArray EnTeteOperation(Format format, const QByteArray &tiers)
{
    if (format == Format::Qif)
        return "!Type:Bank\r\nD15/01/2024\r\nT-1,00\r\nP" + tiers + "\r\n";
    return "OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n<OFX>\r\n<STMTTRN>\r\n<TRNTYPE>DEBIT\r\n<DTPOSTED>"
           "20240115\r\n"
           "<TRNAMT>-1.00\r\n<NAME>"
        + tiers + "\r\n";
}

QByteArray LigneMemo(Format format, const QByteArray &memo)
{
    return (format == Format::Qif ? "M" : "<MEMO>") + memo + "\r\n";
}

QByteArray FinOperation(Format format)
{
    return format == Format::Qif ? "^\r\n" : "</STMTTRN>\r\n</OFX>\r\n";
}

// Capital letters and single spaces, so that collapsing blanks changes nothing.
QByteArray TexteAleatoire(std::mt19937 &alea, qsizetype longueur)
{
    QByteArray texte(longueur, 'A');
    for (qsizetype i = 0; i < longueur; ++i)
        texte[i] = (i > 0 && texte[i - 1] != ' ' && alea() % 6 == 0) ? ' ' : char('A' + alea() % 26);
    if (texte.endsWith(' '))
        texte.back() = 'Z';
    return texte;
}

struct Fichier
{
    QString chemin;
    qint64 octets = 0;
};

Fichier Ecrire(const QString &nom, const QByteArray &contenu)
{
    static QTemporaryDir dossier;
    Fichier f;
    f.chemin = dossier.filePath(nom);
    QFile sortie(f.chemin);
    if (!sortie.open(QIODevice::WriteOnly) || sortie.write(contenu) != contenu.size())
        return {};
    f.octets = contenu.size();
    return f;
}

QList<OperationBancaire> Lire(Format format, const QString &chemin, qsizetype &nbAvertissements)
{
    if (format == Format::Qif) {
        QifParser lecteur;
        QList<OperationBancaire> operations = lecteur.Analyser(chemin);
        nbAvertissements = lecteur.Erreurs().size();
        return operations;
    }
    OfxParser lecteur;
    QList<OperationBancaire> operations = lecteur.Analyser(chemin);
    nbAvertissements = lecteur.Erreurs().size();
    return operations;
}

// Reads the file as many times as the benchmark asks; every reading must give one operation of the expected
// label length and the expected number of warnings.
void LireUneOperation(benchmark::State &etat, Format format, const Fichier &fichier,
    qsizetype longueurLibelle, qsizetype avertissements = 0)
{
    if (fichier.chemin.isEmpty()) {
        etat.SkipWithError("fichier impossible à écrire");
        return;
    }
    for (auto _ : etat) {
        qsizetype nbAvertissements = 0;
        const QList<OperationBancaire> operations = Lire(format, fichier.chemin, nbAvertissements);
        if (operations.size() != 1 || operations[0].Libelle.size() != longueurLibelle
            || nbAvertissements != avertissements) {
            etat.SkipWithError("lecture différente de l'attendu");
            return;
        }
        benchmark::DoNotOptimize(operations.constData());
    }
    etat.SetBytesProcessed(etat.iterations() * fichier.octets);
    etat.counters["octets_fichier"] = double(fichier.octets);
}

// The memos of a long record, 64 characters each and all different: of many letters, numbered, so that the
// filter of runs of eight units proves most of them absent at once; or repetitive, of the letters A and B
// only, whose runs are all in the label soon, so that each memo is searched for in full.
enum class Memos { Varies, Repetitifs };

QByteArray MemoDifferent(std::mt19937 &alea, qint64 i, Memos memos)
{
    if (memos == Memos::Repetitifs) {
        QByteArray memo(64, 'A');
        for (char &c : memo)
            c = alea() % 2 ? 'A' : 'B';
        return memo;
    }
    const QByteArray debut = "LIGNE " + QByteArray::number(i).rightJustified(6, '0') + ' ';
    return debut + TexteAleatoire(alea, 64 - debut.size());
}

void MemosNombreux(benchmark::State &etat, Format format, Memos memos)
{
    std::mt19937 alea(15);
    QByteArray contenu = EnTeteOperation(format, "VIR SEPA RECU");
    qsizetype longueur = QByteArrayView("VIR SEPA RECU").size();
    qsizetype ajout = 0;
    qsizetype avertissements = 0;
    for (qint64 i = 0; i < kNbMemos; ++i) {
        const QByteArray memo = MemoDifferent(alea, i, memos);
        contenu += LigneMemo(format, memo);
        if (ajout + 1 + memo.size() <= LibelleEnCours::kAjoutMemosMaximal && avertissements == 0) {
            ajout += 1 + memo.size();
            longueur += 1 + memo.size();
        } else {
            avertissements = 1;
        }
    }
    contenu += FinOperation(format);
    const Fichier fichier = Ecrire(format == Format::Qif ? u"memos.qif"_s : u"memos.ofx"_s, contenu);
    LireUneOperation(etat, format, fichier, longueur, avertissements);
}

void MemosRepetes(benchmark::State &etat, Format format)
{
    // 100 memos of 64 characters sharing a long start, as a bank writes them, each repeated 200 times: every
    // line is searched and found in the label.
    constexpr int kDifferents = 100;
    std::mt19937 alea(16);
    QList<QByteArray> differents;
    qsizetype longueur = QByteArrayView("VIR SEPA RECU").size();
    for (int i = 0; i < kDifferents; ++i) {
        const QByteArray debut
            = "VIR SEPA RECU LOYER REF " + QByteArray::number(i).rightJustified(4, '0') + ' ';
        differents.append(debut + TexteAleatoire(alea, 64 - debut.size()));
        longueur += 1 + differents.back().size();
    }
    QByteArray contenu = EnTeteOperation(format, "VIR SEPA RECU");
    for (qint64 i = 0; i < kNbMemos; ++i)
        contenu += LigneMemo(format, differents[i % kDifferents]);
    contenu += FinOperation(format);
    const Fichier fichier = Ecrire(format == Format::Qif ? u"repetes.qif"_s : u"repetes.ofx"_s, contenu);
    LireUneOperation(etat, format, fichier, longueur);
}

// The file read again and again, each read checked by `attendu` (else the benchmark stops with `erreur`): the peak
// memory of a read beside the file's size. False when the file could not be written or a read was not as expected.
template <typename Attendu>
bool MesurerPic(benchmark::State &etat, Format format, const Fichier &fichier, qsizetype &nbAvertissements,
    const char *erreur, Attendu attendu)
{
    if (fichier.chemin.isEmpty()) {
        etat.SkipWithError("fichier impossible à écrire");
        return false;
    }
    double pic = 0;
    for (auto _ : etat) {
        const bool picMesurable = MemoireProcessus::RemettrePicAuNiveauActuel();
        const double avant = MemoireProcessus::Residente();
        const QList<OperationBancaire> operations = Lire(format, fichier.chemin, nbAvertissements);
        if (!attendu(operations)) {
            etat.SkipWithError(erreur);
            return false;
        }
        if (picMesurable)
            pic = std::max(pic, MemoireProcessus::Pic() - avant);
    }
    etat.SetBytesProcessed(etat.iterations() * fichier.octets);
    etat.counters["fichier_Mo"] = double(fichier.octets) / (1024.0 * 1024.0);
    etat.counters["pic_Mo"] = pic / (1024.0 * 1024.0);
    etat.counters["pic_sur_fichier"] = pic / double(fichier.octets);
    return true;
}

// One record of about etat.range(0) MB of memo lines, all different, read once: its peak memory is what counts.
void ChaineDeMemos(benchmark::State &etat, Format format, Memos memos)
{
    const qint64 taille = etat.range(0) * 1024 * 1024;
    Fichier fichier;
    {
        std::mt19937 alea(17);
        QByteArray contenu = EnTeteOperation(format, "VIR SEPA RECU");
        contenu.reserve(taille + 256);
        for (qint64 i = 0; contenu.size() < taille; ++i)
            contenu += LigneMemo(format, MemoDifferent(alea, i, memos));
        contenu += FinOperation(format);
        fichier = Ecrire(format == Format::Qif ? u"chaine.qif"_s : u"chaine.ofx"_s, contenu);
    }
    qsizetype nbAvertissements = 0;
    MesurerPic(etat, format, fichier, nbAvertissements, "lecture différente de l'attendu",
        [](const QList<OperationBancaire> &operations) { return operations.size() == 1; });
}

void MemoLongApresTiersLong(benchmark::State &etat, Format format)
{
    const QByteArray tiers(200000, 'A');
    const QByteArray memo = 'B' + QByteArray(19999, 'A');
    const QByteArray contenu
        = EnTeteOperation(format, tiers) + LigneMemo(format, memo) + FinOperation(format);
    const Fichier fichier = Ecrire(format == Format::Qif ? u"long.qif"_s : u"long.ofx"_s, contenu);
    LireUneOperation(etat, format, fichier, tiers.size() + 1 + memo.size());
}

// A file of about etat.range(0) MB made only of broken records, read once: its peak memory is what counts.
void EnregistrementsCasses(benchmark::State &etat, Format format)
{
    const qint64 taille = etat.range(0) * 1024 * 1024;
    Fichier fichier;
    {
        // One warning each: a record without a date, a block that the next one abandons.
        const QByteArray enregistrement = format == Format::Qif ? "T1\n^\n" : "<STMTTRN>\n";
        QByteArray contenu = format == Format::Qif ? "!Type:Bank\n" : "<OFX>\n";
        contenu.reserve(taille + enregistrement.size());
        while (contenu.size() < taille)
            contenu += enregistrement;
        fichier = Ecrire(format == Format::Qif ? u"casses.qif"_s : u"casses.ofx"_s, contenu);
    }
    qsizetype nbAvertissements = 0;
    if (!MesurerPic(etat, format, fichier, nbAvertissements, "des opérations ont été lues",
            [](const QList<OperationBancaire> &operations) { return operations.isEmpty(); }))
        return;
    etat.counters["avertissements"] = double(nbAvertissements);
}

// A file of about `megaoctets` MB read once, for the benchmarks that measure the peak memory of one reading.
template <int megaoctets> void UneLectureDe(benchmark::internal::Benchmark *banc)
{
    banc->Arg(megaoctets)->Iterations(1)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK_CAPTURE(MemosNombreux, Qif, Format::Qif, Memos::Varies)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MemosNombreux, Ofx, Format::Ofx, Memos::Varies)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MemosNombreux, QifRepetitifs, Format::Qif, Memos::Repetitifs)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MemosNombreux, OfxRepetitifs, Format::Ofx, Memos::Repetitifs)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MemosRepetes, Qif, Format::Qif)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MemosRepetes, Ofx, Format::Ofx)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ChaineDeMemos, Qif, Format::Qif, Memos::Varies)->Apply(UneLectureDe<32>);
BENCHMARK_CAPTURE(ChaineDeMemos, Ofx, Format::Ofx, Memos::Varies)->Apply(UneLectureDe<32>);
BENCHMARK_CAPTURE(ChaineDeMemos, QifRepetitifs, Format::Qif, Memos::Repetitifs)->Apply(UneLectureDe<32>);
BENCHMARK_CAPTURE(ChaineDeMemos, OfxRepetitifs, Format::Ofx, Memos::Repetitifs)->Apply(UneLectureDe<32>);
BENCHMARK_CAPTURE(MemoLongApresTiersLong, Qif, Format::Qif)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MemoLongApresTiersLong, Ofx, Format::Ofx)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EnregistrementsCasses, Qif, Format::Qif)->Apply(UneLectureDe<76>);
BENCHMARK_CAPTURE(EnregistrementsCasses, Ofx, Format::Ofx)->Apply(UneLectureDe<76>);

BENCHMARK_MAIN();
