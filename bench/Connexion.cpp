// Bulk insert of entry-line-shaped rows through the connection wrapper, against the same work done with the
// SQLite C API directly. The wrapper must stay within 1.5 times the direct code.

#include "storage/Connexion.h"

#include "storage/Transaction.h"

#include <QString>
#include <QTemporaryDir>
#include <array>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kLignes = 200000;

struct Ligne
{
    qint64 lot;
    qint64 numero;
    QString date;
    QString journal;
    QString compte;
    QString libelle;
    qint64 debit;
    qint64 credit;
};

const std::vector<Ligne> &Lignes()
{
    static const std::vector<Ligne> lignes = [] {
        std::vector<Ligne> v;
        v.reserve(kLignes);
        for (int i = 0; i < kLignes; ++i) {
            const bool debit = i % 2 == 0;
            v.push_back({1, i + 1,
                u"2024-%1-%2"_s.arg(i % 12 + 1, 2, 10, QChar(u'0')).arg(i % 28 + 1, 2, 10, QChar(u'0')),
                u"BQ"_s, debit ? u"512000"_s : u"401%1"_s.arg(i % 1000, 3, 10, QChar(u'0')),
                u"PRLV SEPA Société n°%1 échéance"_s.arg(i), debit ? 100 + i : 0, debit ? 0 : 100 + i});
        }
        return v;
    }();
    return lignes;
}

const char *const kCreation
    = "CREATE TABLE ecriture (id INTEGER PRIMARY KEY AUTOINCREMENT, lot_id INTEGER NOT NULL, "
      "ligne INTEGER NOT NULL, date_ecriture TEXT NOT NULL, code_journal TEXT NOT NULL, "
      "compte TEXT NOT NULL, libelle TEXT NOT NULL, debit_cts INTEGER NOT NULL, "
      "credit_cts INTEGER NOT NULL)";
const char *const kInsertion
    = "INSERT INTO ecriture (lot_id, ligne, date_ecriture, code_journal, compte, libelle, "
      "debit_cts, credit_cts) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";

// A fresh database file for each run, so every run inserts into an empty table.
struct Fichier
{
    QTemporaryDir dossier;
    QString Chemin() const { return dossier.filePath(u"bench.sqlite"_s); }
};

void BindTexte(sqlite3_stmt *s, int i, const QString &t)
{
    const QByteArray u = t.toUtf8();
    sqlite3_bind_text(s, i, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
}

// The C API directly: a fresh file each run, the rows inserted by one prepared statement inside one transaction;
// `lierTextes(s, i)` binds the four texts of row i (parameters 3 to 6).
template <typename LierTextes> void InsererParLApiC(benchmark::State &state, LierTextes lierTextes)
{
    const auto &lignes = Lignes();
    for (auto _ : state) {
        state.PauseTiming();
        Fichier f;
        sqlite3 *db = nullptr;
        sqlite3_open_v2(f.Chemin().toUtf8().constData(), &db,
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
        sqlite3_exec(db, kCreation, nullptr, nullptr, nullptr);
        state.ResumeTiming();

        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db, kInsertion, -1, &s, nullptr);
        for (size_t i = 0; i < lignes.size(); ++i) {
            const Ligne &l = lignes[i];
            sqlite3_bind_int64(s, 1, l.lot);
            sqlite3_bind_int64(s, 2, l.numero);
            lierTextes(s, i);
            sqlite3_bind_int64(s, 7, l.debit);
            sqlite3_bind_int64(s, 8, l.credit);
            if (sqlite3_step(s) != SQLITE_DONE)
                state.SkipWithError("step");
            benchmark::DoNotOptimize(sqlite3_last_insert_rowid(db));
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);

        state.PauseTiming();
        sqlite3_close_v2(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLignes);
}

// The C API directly, converting each QString field to UTF-8 as plain code does.
void BM_SqliteDirect(benchmark::State &state)
{
    const auto &lignes = Lignes();
    InsererParLApiC(state, [&lignes](sqlite3_stmt *s, size_t i) {
        const Ligne &l = lignes[i];
        BindTexte(s, 3, l.date);
        BindTexte(s, 4, l.journal);
        BindTexte(s, 5, l.compte);
        BindTexte(s, 6, l.libelle);
    });
}
BENCHMARK(BM_SqliteDirect)->Unit(benchmark::kMillisecond);

// The C API with texts already in UTF-8: the floor no code that starts from QString can reach.
void BM_SqliteDirectUtf8Pret(benchmark::State &state)
{
    const auto &lignes = Lignes();
    std::vector<std::array<std::string, 4>> textes;
    textes.reserve(lignes.size());
    for (const Ligne &l : lignes)
        textes.push_back(
            {l.date.toStdString(), l.journal.toStdString(), l.compte.toStdString(), l.libelle.toStdString()});
    InsererParLApiC(state, [&textes](sqlite3_stmt *s, size_t i) {
        for (int k = 0; k < 4; ++k) {
            const std::string &t = textes[i][static_cast<size_t>(k)];
            sqlite3_bind_text(s, 3 + k, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
        }
    });
}
BENCHMARK(BM_SqliteDirectUtf8Pret)->Unit(benchmark::kMillisecond);

// The wrapper: one prepared statement rebound for every row, inside one transaction.
void BM_Connexion(benchmark::State &state)
{
    const auto &lignes = Lignes();
    for (auto _ : state) {
        state.PauseTiming();
        Fichier f;
        auto base = Connexion::Ouvrir(f.Chemin());
        base->Executer(kCreation);
        state.ResumeTiming();

        {
            Transaction transaction(*base);
            Requete insertion = base->Preparer(kInsertion);
            for (const Ligne &l : lignes) {
                insertion.LierTout(l.lot, l.numero, l.date, l.journal, l.compte, l.libelle, l.debit, l.credit)
                    .Executer();
                benchmark::DoNotOptimize(insertion.DernierIdInsere());
            }
            transaction.Valider();
        }

        state.PauseTiming();
        base.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLignes);
}
BENCHMARK(BM_Connexion)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
