// Saving one processing batch of 200,000 entry lines through LotRepository::Enregistrer (checks, then the batch
// and its lines in one transaction with one prepared line insert), against the floor for that step: the same
// rows inserted into the same schema with the SQLite C API, in one transaction with one prepared statement, the
// texts already in UTF-8. Each iteration writes a fresh database file of the real schema; only the save is timed.
// Target: the repository within 1.5 times the C API.

#include "GenerateurReleves.h"
#include "records/LigneEcriture.h"
#include "records/LotTraitement.h"
#include "storage/Connexion.h"
#include "storage/LotRepository.h"
#include "storage/MigrationRunner.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 kNbOperations = 100000; // two entry lines each

// The lines of a statement processed without centralisation: per operation, the counterpart account line and
// the bank line, balanced.
struct Donnees
{
    LotTraitement Lot;
    QList<LigneEcriture> Lignes;
};

const Donnees &Jeu()
{
    static const Donnees jeu = [] {
        Donnees d;
        const QList<GenerateurReleves::OperationGeneree> operations
            = GenerateurReleves::GenererOperations(kNbOperations, 20240315);
        d.Lignes.reserve(operations.size() * 2);
        qint64 numero = 0;
        for (const GenerateurReleves::OperationGeneree &op : operations) {
            const qint64 montant = op.MontantSigneCts < 0 ? -op.MontantSigneCts : op.MontantSigneCts;
            const bool debitBanque = op.MontantSigneCts > 0;
            for (const bool banque : {false, true}) {
                LigneEcriture l;
                l.Ligne = ++numero;
                l.DateEcriture = op.DateOperation;
                l.CodeJournal = u"BQ1"_s;
                l.Compte = banque ? u"512000"_s : (numero % 3 ? u"606100"_s : u"471000"_s);
                l.Libelle = op.Libelle;
                l.Piece = op.NumeroCheque;
                l.Ventilee = !banque && numero % 3 != 0;
                if (banque == debitBanque)
                    l.PorterDebit(montant);
                else
                    l.PorterCredit(montant);
                d.Lot.TotalDebitCts += l.DebitCts;
                d.Lot.TotalCreditCts += l.CreditCts;
                d.Lignes.append(l);
            }
        }
        d.Lot.Reference = u"240315-101500-00"_s;
        d.Lot.FichierSource = u"releve.qif"_s;
        d.Lot.FormatSource = u"QIF"_s;
        d.Lot.AvecVentilation = true;
        d.Lot.NbOperations = kNbOperations;
        d.Lot.NbVentilees = kNbOperations * 2 / 3;
        return d;
    }();
    return jeu;
}

// A fresh database file of the current schema with one client file and one bank journal (both id 1).
struct BaseNeuve
{
    QTemporaryDir Dossier;
    std::shared_ptr<Connexion> Base;

    BaseNeuve()
    {
        Base = Connexion::OuvrirBase(Dossier.path());
        MigrationRunner migration(Base);
        if (!migration.Appliquer())
            std::abort();
        Base->Executer("INSERT INTO dossier (raison_sociale, compte_attente) VALUES ('Alpha', '471000')");
        Base->Executer("INSERT INTO journal_banque (dossier_id, nom_journal, code_journal, compte_banque) "
                       "VALUES (1, 'Banque', 'BQ1', '512000')");
    }
};

void BM_LotRepository(benchmark::State &state)
{
    const Donnees &jeu = Jeu();
    for (auto _ : state) {
        state.PauseTiming();
        auto base = std::make_unique<BaseNeuve>();
        LotTraitement lot = jeu.Lot;
        lot.DossierId = 1;
        lot.JournalBanqueId = 1;
        LignesLot lignes(jeu.Lignes); // the store is made by the set-up, not by the save
        state.ResumeTiming();

        LotRepository repo(base->Base);
        if (!repo.Enregistrer(&lot, lignes)) {
            state.SkipWithError(repo.DerniereErreur().toStdString().c_str());
            break;
        }

        state.PauseTiming();
        base.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * jeu.Lignes.size());
}

// The same rows as plain UTF-8, ready for the C API.
struct LigneUtf8
{
    qint64 Ligne, DebitCts, CreditCts, Ventilee;
    std::string DateEcriture, CodeJournal, Compte, Libelle, Piece;
};

const std::vector<LigneUtf8> &JeuUtf8()
{
    static const std::vector<LigneUtf8> lignes = [] {
        std::vector<LigneUtf8> v;
        v.reserve(Jeu().Lignes.size());
        for (const LigneEcriture &l : Jeu().Lignes)
            v.push_back({l.Ligne, l.DebitCts, l.CreditCts, l.Ventilee ? 1 : 0, l.DateEcriture.toStdString(),
                l.CodeJournal.toStdString(), l.Compte.toStdString(), l.Libelle.toStdString(),
                l.Piece.toStdString()});
        return v;
    }();
    return lignes;
}

void Verifier(sqlite3 *db, int code, benchmark::State &state)
{
    if (code != SQLITE_OK && code != SQLITE_DONE)
        state.SkipWithError(sqlite3_errmsg(db));
}

// The batch and its lines in one transaction, one prepared statement rebound per line.
[[gnu::noinline]] void InsererDirect(
    sqlite3 *db, const LotTraitement &entete, const std::vector<LigneUtf8> &lignes, benchmark::State &state)
{
    Verifier(db, sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), state);
    sqlite3_stmt *lot = nullptr;
    sqlite3_prepare_v2(db,
        "INSERT INTO lot_traitement (reference, dossier_id, journal_banque_id, fichier_source, "
        "empreinte_source, format_source, avec_ventilation, sans_centralisation, nb_operations, "
        "nb_ventilees, total_debit_cts, total_credit_cts) "
        "VALUES (?, 1, 1, ?, '', ?, 1, 0, ?, ?, ?, ?)",
        -1, &lot, nullptr);
    sqlite3_bind_text(lot, 1, "240315-101500-00", -1, SQLITE_STATIC);
    sqlite3_bind_text(lot, 2, "releve.qif", -1, SQLITE_STATIC);
    sqlite3_bind_text(lot, 3, "QIF", -1, SQLITE_STATIC);
    sqlite3_bind_int64(lot, 4, entete.NbOperations);
    sqlite3_bind_int64(lot, 5, entete.NbVentilees);
    sqlite3_bind_int64(lot, 6, entete.TotalDebitCts);
    sqlite3_bind_int64(lot, 7, entete.TotalCreditCts);
    Verifier(db, sqlite3_step(lot), state);
    sqlite3_finalize(lot);
    const sqlite3_int64 lotId = sqlite3_last_insert_rowid(db);

    sqlite3_stmt *ins = nullptr;
    sqlite3_prepare_v2(db,
        "INSERT INTO ecriture_lot (lot_id, ligne, date_ecriture, code_journal, compte, libelle, "
        "piece, debit_cts, credit_cts, ventilee) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        -1, &ins, nullptr);
    for (const LigneUtf8 &l : lignes) {
        sqlite3_bind_int64(ins, 1, lotId);
        sqlite3_bind_int64(ins, 2, l.Ligne);
        sqlite3_bind_text(
            ins, 3, l.DateEcriture.data(), static_cast<int>(l.DateEcriture.size()), SQLITE_STATIC);
        sqlite3_bind_text(
            ins, 4, l.CodeJournal.data(), static_cast<int>(l.CodeJournal.size()), SQLITE_STATIC);
        sqlite3_bind_text(ins, 5, l.Compte.data(), static_cast<int>(l.Compte.size()), SQLITE_STATIC);
        sqlite3_bind_text(ins, 6, l.Libelle.data(), static_cast<int>(l.Libelle.size()), SQLITE_STATIC);
        sqlite3_bind_text(ins, 7, l.Piece.data(), static_cast<int>(l.Piece.size()), SQLITE_STATIC);
        sqlite3_bind_int64(ins, 8, l.DebitCts);
        sqlite3_bind_int64(ins, 9, l.CreditCts);
        sqlite3_bind_int64(ins, 10, l.Ventilee);
        if (sqlite3_step(ins) != SQLITE_DONE) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    Verifier(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), state);
}

void BM_SqliteDirect(benchmark::State &state)
{
    const Donnees &jeu = Jeu();
    const std::vector<LigneUtf8> &lignes = JeuUtf8();
    for (auto _ : state) {
        state.PauseTiming();
        auto base = std::make_unique<BaseNeuve>();
        const QByteArray chemin = QFile::encodeName(base->Base->Chemin());
        base->Base->Fermer();
        sqlite3 *db = nullptr;
        sqlite3_open_v2(chemin.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
        sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
        state.ResumeTiming();

        InsererDirect(db, jeu.Lot, lignes, state);

        state.PauseTiming();
        sqlite3_close_v2(db);
        base.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lignes.size()));
}

} // namespace

BENCHMARK(BM_SqliteDirect)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_LotRepository)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

BENCHMARK_MAIN();
