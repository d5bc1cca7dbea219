// "A firm after ten years": the windows of the program on the database that a large firm reaches, where a batch row
// is never deleted. 2,000 client files of 3 bank journals each and 100,000, 300,000 or 1,000,000 batches spread over
// ten years (the curve over the history), and 20,000 client files of 3 journals with 300,000 batches; the first
// client file holds 20,000 keyword rules. The batches older than thirteen months have no lines left (earlier purges
// took them), those between twelve and thirteen months hold 50 lines each (the next start-up purges them), the
// recent ones 2 lines each.
//
// Each database is built once, through SQLite's C API in one transaction, and kept outside the repository for the
// next runs: in $XDG_CACHE_HOME/quillmare-bench-cabinet, else /tmp/quillmare-bench-cabinet, one folder per size.
// A folder gets its database under its final name only once it is whole, and a database whose counts do not match
// its size is built again. The start-up works on a copy, since its purge changes the database.
//
// Reported for each size, each window's longest stall of its event loop ("blocage_max_ms", bench/SondeBoucle.h)
// and the time until its rows are shown:
//   BM_PageZero        the main window's opening (until its client-file choice is filled and drawn), then changes
//                      of client file in the choice page (each as a keystroke or an arrow in the choice would);
//   BM_ListeJournaux   the bank-journal list on "Tous les dossiers", every journal with its batch count;
//   BM_ListeDossiers   the client-file list, every client file with its journal and rule counts;
//   BM_Regles          the rules window on the client file of 20,000 rules;
//   BM_CopieRegles     the rules copy window, its source the client file of 20,000 rules;
//   BM_DemarragePurge  the start-up to the main window shown, then the purge behind it while the window's thread
//                      reads the client files every 20 ms (the longest of those reads: "lecture_max_ms"); beside
//                      the load of bench/ChargeMachine.h when QUILLMARE_BANC_CHARGE=1 asks for it (its load
//                      average at the end: "charge_moyenne");
//   BM_DemarragePurgeTranchesFixes  the same with the purge's earlier slices of 5,000 lines, for reference;
//   BM_DemarragePurgeChoix  the same purge while page 0's client-file choice changes every 50 ms;
//   each purge beside the longest stall of a bare witness process ("temoin_max_ms", bench/TemoinMachine.h).
//
//     build-rel/bench/bench_cabinet --benchmark_filter=PageZero

#include "ChargeMachine.h"
#include "DialoguesBanc.h"
#include "SondeBoucle.h"
#include "TemoinMachine.h"
#include "app/Demarrage.h"
#include "app/FabriqueFenetresQt.h"
#include "platform/DossierExecutable.h"
#include "records/NormalisationTexte.h"
#include "storage/Connexion.h"
#include "storage/Environnement.h"
#include "storage/LotRepository.h"
#include "storage/MigrationRunner.h"
#include "ui/clients/WndDossiers.h"
#include "ui/clients/WndJournaux.h"
#include "ui/common/fenetres/ClientHttp.h"
#include "ui/common/fenetres/MiseAJour.h"
#include "ui/main/FenetresPrincipales.h"
#include "ui/main/WndMain.h"
#include "ui/rules/WndImportVentilations.h"
#include "ui/rules/WndVentilations.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <string>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 kJournauxParDossier = 3;
constexpr qint64 kRegles = 20000;
constexpr qint64 kSecondesParMois = 30LL * 24 * 3600;
constexpr qint64 kDixAns = 120 * kSecondesParMois;

QString DossierCache()
{
    const QString xdg = qEnvironmentVariable("XDG_CACHE_HOME");
    return (xdg.isEmpty() ? u"/tmp"_s : xdg) + u"/quillmare-bench-cabinet"_s;
}

void Executer(sqlite3 *db, const char *sql)
{
    char *erreur = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &erreur) != SQLITE_OK) {
        std::fprintf(stderr, "%s : %s\n", sql, erreur ? erreur : "?");
        std::abort();
    }
}

sqlite3_stmt *Preparer(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *instruction = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &instruction, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s : %s\n", sql, sqlite3_errmsg(db));
        std::abort();
    }
    return instruction;
}

void Pas(sqlite3 *db, sqlite3_stmt *instruction)
{
    if (sqlite3_step(instruction) != SQLITE_DONE) {
        std::fprintf(stderr, "insertion : %s\n", sqlite3_errmsg(db));
        std::abort();
    }
    sqlite3_reset(instruction);
}

qint64 Valeur(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *q = Preparer(db, sql);
    const qint64 v = sqlite3_step(q) == SQLITE_ROW ? sqlite3_column_int64(q, 0) : -1;
    sqlite3_finalize(q);
    return v;
}

// Age in seconds of batch k (0 the oldest) of n spread evenly over ten years.
qint64 Age(qint64 k, qint64 n)
{
    return (n - 1 - k) * kDixAns / std::max<qint64>(n, 1);
}

// Fills a migrated database: see the head of this file.
void Remplir(const QString &fichier, qint64 dossiers, qint64 lots)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(fichier).constData(), &db) != SQLITE_OK)
        std::abort();
    Executer(db, "PRAGMA foreign_keys = ON");
    Executer(db, "BEGIN");
    Executer(db,
        "UPDATE parametre SET raison_sociale = 'Cabinet', assistant_termine = 1, retention_ecritures_mois = "
        "12");
    sqlite3_stmt *dossier
        = Preparer(db, "INSERT INTO dossier (raison_sociale, compte_attente) VALUES (?, ?)");
    sqlite3_stmt *journal = Preparer(db,
        "INSERT INTO journal_banque (dossier_id, nom_journal, code_journal, compte_banque) VALUES (?, ?, ?, "
        "?)");
    for (qint64 d = 1; d <= dossiers; ++d) {
        char nom[64];
        std::snprintf(nom, sizeof nom, "Client %05lld SARL", static_cast<long long>(d));
        sqlite3_bind_text(dossier, 1, nom, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(dossier, 2, "471000", -1, SQLITE_STATIC);
        Pas(db, dossier);
        for (qint64 j = 1; j <= kJournauxParDossier; ++j) {
            const std::string nomJournal = "Banque " + std::to_string(j);
            const std::string code = "BQ" + std::to_string(j);
            const std::string compte = "51210" + std::to_string(j);
            sqlite3_bind_int64(journal, 1, d);
            sqlite3_bind_text(journal, 2, nomJournal.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(journal, 3, code.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(journal, 4, compte.c_str(), -1, SQLITE_TRANSIENT);
            Pas(db, journal);
        }
    }
    sqlite3_stmt *lot = Preparer(db,
        "INSERT INTO lot_traitement (reference, dossier_id, journal_banque_id, fichier_source, "
        "format_source, "
        "nb_operations, total_debit_cts, total_credit_cts, traite_le) "
        "VALUES (?, ?, ?, 'releve.qif', 'QIF', 25, 4599, 4599, datetime('now', ?))");
    sqlite3_stmt *ligne = Preparer(db,
        "INSERT INTO ecriture_lot (lot_id, ligne, date_ecriture, code_journal, compte, libelle, debit_cts, "
        "credit_cts) VALUES (?, ?, '2026-01-15', 'BQ1', ?, 'PRLV SEPA ASSURANCE HABITATION', ?, ?)");
    const qint64 journaux = dossiers * kJournauxParDossier;
    for (qint64 k = 0; k < lots; ++k) {
        const qint64 journalId = k % journaux + 1;
        const qint64 age = Age(k, lots);
        const std::string reference = "L" + std::to_string(k + 1);
        const std::string decalage = "-" + std::to_string(age) + " seconds";
        sqlite3_bind_text(lot, 1, reference.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(lot, 2, (journalId - 1) / kJournauxParDossier + 1);
        sqlite3_bind_int64(lot, 3, journalId);
        sqlite3_bind_text(lot, 4, decalage.c_str(), -1, SQLITE_TRANSIENT);
        Pas(db, lot);
        const qint64 lotId = sqlite3_last_insert_rowid(db);
        // Thirteen calendar months are a little more than 13 × 30 days: the lines stop a day short of them.
        const int nombreLignes = age < 12 * kSecondesParMois ? 2 : (age < 13 * kSecondesParMois ? 50 : 0);
        for (int n = 1; n <= nombreLignes; ++n) {
            const bool debit = n % 2 == 1;
            sqlite3_bind_int64(ligne, 1, lotId);
            sqlite3_bind_int(ligne, 2, n);
            sqlite3_bind_text(ligne, 3, debit ? "616000" : "512000", -1, SQLITE_STATIC);
            sqlite3_bind_int64(ligne, 4, debit ? 4599 : 0);
            sqlite3_bind_int64(ligne, 5, debit ? 0 : 4599);
            Pas(db, ligne);
        }
    }
    sqlite3_stmt *regle = Preparer(db,
        "INSERT INTO ventilation_auto (dossier_id, declencheur, declencheur_normalise, compte_affectation, "
        "ordre) "
        "VALUES (1, ?, ?, ?, ?)");
    for (qint64 i = 0; i < kRegles; ++i) {
        const QString motCle = u"PRLV FOURNISSEUR %1"_s.arg(i, 5, 10, QLatin1Char('0'));
        const QByteArray brut = motCle.toUtf8();
        const QByteArray normalise = NormalisationTexte::NormaliserTexte(motCle).toUtf8();
        // "6" then five digits, written as one number (GCC 12 at -O3 warns falsely on "6" + std::string).
        const std::string compte = std::to_string(610000 + i % 9000);
        sqlite3_bind_text(regle, 1, brut.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(regle, 2, normalise.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(regle, 3, compte.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(regle, 4, i + 1);
        Pas(db, regle);
    }
    for (sqlite3_stmt *s : {dossier, journal, lot, ligne, regle})
        sqlite3_finalize(s);
    Executer(db, "COMMIT");
    sqlite3_close(db);
}

// True when the database has the counts of its size.
bool ABonneForme(const QString &fichier, qint64 dossiers, qint64 lots)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(fichier).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    const bool bonne = Valeur(db, "SELECT MAX(id) FROM dossier") == dossiers
        && Valeur(db, "SELECT MAX(id) FROM lot_traitement") == lots
        && Valeur(db, "SELECT COUNT(*) FROM ventilation_auto WHERE dossier_id = 1") == kRegles
        && Valeur(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'ix_lot_journal'") == 1;
    sqlite3_close(db);
    return bonne;
}

// The data folder of a size, its database built when missing or of another shape.
QString Cabinet(qint64 dossiers, qint64 lots)
{
    const QString dossier = DossierCache() + u"/cabinet-%1-%2"_s.arg(dossiers).arg(lots);
    const QString fichier = Connexion::CheminBase(dossier);
    if (QFile::exists(fichier) && ABonneForme(fichier, dossiers, lots))
        return dossier;
    QDir(dossier).removeRecursively();
    const QString construction = dossier + u".construction"_s;
    QDir(construction).removeRecursively();
    QDir().mkpath(construction);
    std::fprintf(stderr, "Construction de %s…\n", qPrintable(dossier));
    QElapsedTimer chrono;
    chrono.start();
    {
        auto base = Connexion::OuvrirBase(construction);
        if (!MigrationRunner(base).Appliquer())
            std::abort();
    }
    Remplir(Connexion::CheminBase(construction), dossiers, lots);
    if (!QDir().rename(construction, dossier))
        std::abort();
    std::fprintf(stderr, "… en %.1f s\n", static_cast<double>(chrono.elapsed()) / 1000);
    return dossier;
}

// No network: the update check of the main window's opening stays under way.
class ClientMuet : public ClientHttp
{
public:
    void EnvoyerGet(const QUrl &, std::chrono::milliseconds, QuandReponse, QuandErreur) override { }
};

// The program's database installed on the database of a size, for the windows opened directly.
struct BaseInstallee
{
    std::shared_ptr<DialoguesBanc> Dialogues = std::make_shared<DialoguesBanc>();
    BaseInstallee(qint64 dossiers, qint64 lots)
    {
        Environnement::Base = Connexion::OuvrirBase(Cabinet(dossiers, lots), nullptr, false);
        ::Dialogues::Installer(Dialogues);
        MiseAJour::RemplacerClientHttp([] { return std::make_unique<ClientMuet>(); });
    }
    ~BaseInstallee()
    {
        MiseAJour::Reinitialiser();
        MiseAJour::RemplacerClientHttp(nullptr);
        ::Dialogues::Installer(nullptr);
        Environnement::Base.reset();
    }
};

double Ms(const QElapsedTimer &chrono)
{
    return static_cast<double>(chrono.nsecsElapsed()) / 1e6;
}

// The size as the benchmark's arguments: client files, batches.
void Tailles(benchmark::internal::Benchmark *banc)
{
    banc->ArgNames({"dossiers", "lots"})
        ->Args({2000, 100000})
        ->Args({2000, 300000})
        ->Args({2000, 1000000})
        ->Args({20000, 300000})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

// The main window's opening, until its client-file choice is filled and drawn; then 60 changes of client file
// spread over the choice, each until its journals are offered and drawn. Beside the load of bench/ChargeMachine.h
// when QUILLMARE_BANC_CHARGE=1 asks for it, with a bare witness's longest stall during each opening
// ("temoin_ouverture_ms", bench/TemoinMachine.h) and the bound the opening's stall is held to ("borne_ouverture_ms":
// max(100 ms, the witness's + 30 ms)); each opening's figures on the error output as it ends.
void BM_PageZero(benchmark::State &etat)
{
    ChargeMachine charge(ChargeMachine::DepuisEnvironnement());
    TemoinMachine temoin;
    // As the program starts: the fonts made ready on their thread while the start-up's steps run, here the
    // database's opening.
    const FenetresPrincipales::PreparationPolices polices;
    BaseInstallee base(etat.range(0), etat.range(1));
    SondeBoucle sonde;
    double ouvertureBlocage = 0;
    double ouvertureMs = 0;
    double ouvertureTemoin = 0;
    double changementBlocage = 0;
    double changementMs = 0;
    int changements = 0;
    for (auto _ : etat) {
        std::unique_ptr<WndMain> fenetre;
        QElapsedTimer chrono;
        chrono.start();
        bool dessinee = false;
        const qint64 debut = TemoinMachine::Maintenant();
        const double blocage = sonde.Mesurer(
            [&fenetre] {
                fenetre = std::make_unique<WndMain>();
                fenetre->show();
            },
            [&] {
                return fenetre->windowTitle().startsWith(u"Quillmare "_s) && std::exchange(dessinee, true);
            });
        ouvertureMs = std::max(ouvertureMs, Ms(chrono));
        ouvertureBlocage = std::max(ouvertureBlocage, blocage);
        ouvertureTemoin = std::max(
            ouvertureTemoin, std::max(0.0, temoin.PlusLongEcartMs(debut, TemoinMachine::Maintenant())));
        std::fprintf(stderr,
            "ouverture : blocage %.1f ms en %.1f ms ; témoin %.1f ms ; charge moyenne %.2f\n", blocage,
            Ms(chrono), temoin.PlusLongEcartMs(debut, TemoinMachine::Maintenant()),
            ChargeMachine::ChargeMoyenne());
        auto *choix = fenetre->findChild<QComboBox *>(u"ChoixDossier"_s);
        auto *journaux = fenetre->findChild<QComboBox *>(u"ChoixJournal"_s);
        if (!choix || choix->count() < 2) {
            etat.SkipWithError("the client files were not offered");
            return;
        }
        const int n = choix->count() - 1;
        for (int i = 0; i < 60; ++i) {
            const int ligne = 1 + (i * 7919) % n;
            bool fait = false;
            chrono.restart();
            changementBlocage = std::max(changementBlocage,
                sonde.Mesurer(
                    [&] { choix->setCurrentIndex(ligne); }, [&] { return std::exchange(fait, true); }));
            changementMs += Ms(chrono);
            ++changements;
            if (journaux->count() != 1 + kJournauxParDossier) {
                etat.SkipWithError("the journals of the client file were not offered");
                return;
            }
        }
    }
    etat.counters["ouverture_blocage_ms"] = ouvertureBlocage;
    etat.counters["ouverture_ms"] = ouvertureMs;
    etat.counters["temoin_ouverture_ms"] = ouvertureTemoin;
    etat.counters["borne_ouverture_ms"] = std::max(100.0, ouvertureTemoin + 30);
    etat.counters["charge_moyenne"] = ChargeMachine::ChargeMoyenne();
    etat.counters["changement_blocage_max_ms"] = changementBlocage;
    etat.counters["changement_ms"] = changementMs / std::max(changements, 1);
}
BENCHMARK(BM_PageZero)->Apply(Tailles)->Iterations(2);

// A list window from show() until its rows are drawn: its longest stall and the time to its rows.
template <typename Fenetre> void MesurerListe(benchmark::State &etat, qint64 lignesAttendues)
{
    BaseInstallee base(etat.range(0), etat.range(1));
    SondeBoucle sonde;
    double pire = 0;
    double pireMs = 0;
    for (auto _ : etat) {
        Fenetre fenetre;
        bool dessinee = false;
        QElapsedTimer chrono;
        chrono.start();
        const double blocage = sonde.Mesurer([&fenetre] { fenetre.show(); },
            [&] { return fenetre.Lignes().NombreAffiches() > 0 && std::exchange(dessinee, true); });
        pireMs = std::max(pireMs, Ms(chrono));
        if (blocage < 0 || fenetre.Lignes().NombreAffiches() != lignesAttendues) {
            etat.SkipWithError("the rows were not shown");
            return;
        }
        pire = std::max(pire, blocage);
    }
    etat.counters["blocage_max_ms"] = pire;
    etat.counters["premieres_lignes_ms"] = pireMs;
}

void BM_ListeJournaux(benchmark::State &etat)
{
    MesurerListe<WndJournaux>(etat, etat.range(0) * kJournauxParDossier);
}
BENCHMARK(BM_ListeJournaux)->Apply(Tailles)->Iterations(3);

void BM_ListeDossiers(benchmark::State &etat)
{
    MesurerListe<WndDossiers>(etat, etat.range(0));
}
BENCHMARK(BM_ListeDossiers)->Apply(Tailles)->Iterations(3);

// A rules window from show() until its list holds `lignes` rows and is drawn (or 20 s passed).
template <typename Fenetre> void MesurerRegles(benchmark::State &etat)
{
    BaseInstallee base(etat.range(0), etat.range(1));
    SondeBoucle sonde;
    double pire = 0;
    double pireMs = 0;
    for (auto _ : etat) {
        Fenetre fenetre;
        auto *liste = fenetre.template findChild<QTreeView *>(u"Liste"_s);
        if (!liste) {
            etat.SkipWithError("no list in the window");
            return;
        }
        bool dessinee = false;
        QElapsedTimer chrono;
        chrono.start();
        const double blocage = sonde.Mesurer([&fenetre] { fenetre.show(); },
            [&] {
                return liste->model() && liste->model()->rowCount() >= kRegles
                    && std::exchange(dessinee, true);
            },
            20000);
        pireMs = std::max(pireMs, Ms(chrono));
        if (blocage < 0) {
            etat.SkipWithError("the rules were not shown");
            return;
        }
        pire = std::max(pire, blocage);
        fenetre.close();
        SondeBoucle::TournerJusqua([] { return false; }, 50);
    }
    etat.counters["blocage_max_ms"] = pire;
    etat.counters["premieres_lignes_ms"] = pireMs;
}

void BM_Regles(benchmark::State &etat)
{
    MesurerRegles<WndVentilations>(etat);
}
BENCHMARK(BM_Regles)->Apply(Tailles)->Iterations(2);

void BM_CopieRegles(benchmark::State &etat)
{
    MesurerRegles<WndImportVentilations>(etat);
}
BENCHMARK(BM_CopieRegles)->Apply(Tailles)->Iterations(2);

// A fresh start on a copy of the database of a size: the environment emptied, the configuration file naming the
// copy's folder beside a stand-in executable folder. Answers the folder holding both.
QString PreparerDemarrage(const QString &cabinet)
{
    Environnement::Base.reset();
    Environnement::Configuration.reset();
    Environnement::Journal.reset();
    Environnement::RepertoireDonnees.clear();
    const QString racine = DossierCache() + u"/demarrage"_s;
    QDir(racine).removeRecursively();
    const QString exe = racine + u"/exe"_s;
    const QString donnees = racine + u"/donnees"_s;
    QDir().mkpath(exe);
    QDir().mkpath(donnees);
    if (!QFile::copy(Connexion::CheminBase(cabinet), Connexion::CheminBase(donnees)))
        std::abort();
    QFile ini(exe + u"/quillmare.ini"_s);
    if (!ini.open(QIODevice::WriteOnly))
        std::abort();
    ini.write("[CHEMINS]\r\nDONNEES=" + donnees.toUtf8() + "\r\n");
    ini.close();
    DossierExecutable::Remplacer(exe);
    return racine;
}

// The start-up's purge as it was run before its slices were bounded by time: slices of a fixed number of lines,
// each followed by a pause as long as it took (5 to 200 ms), on a connection of its own; `enCours` goes false at
// the end.
void PurgerParTranchesFixes(const QString &chemin, qint64 tranche, std::atomic<bool> &enCours)
{
    {
        std::shared_ptr<Connexion> base = Connexion::Ouvrir(chemin, false);
        base->ActiverClesEtrangeres();
        LotRepository lots(base);
        QElapsedTimer duree;
        duree.start();
        lots.PurgerEcrituresAnciennes(12, tranche, [&duree] {
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::clamp<qint64>(duree.elapsed(), 5, 200)));
            duree.restart();
            return true;
        });
    }
    enCours = false;
}

// The start-up as the application runs it: the main window created and shown ("fenetre_ms"), then the purge behind
// it, the window's thread reading the client files every 20 ms meanwhile: the longest stall from the window shown
// until the purge has ended, the purge's whole time, the longest of those reads and the lines it deleted, and the
// longest stall a bare witness process noted meanwhile ("temoin_max_ms", bench/TemoinMachine.h). With
// `trancheFixe` above 0, the purge is the earlier one, of slices of that many lines (PurgerParTranchesFixes). With
// `choixPageZero`, the window's own reads stand in for the bare ones: page 0's client-file choice changes every
// 50 ms (its journals read again each time), as a user's arrow keys would change it.
void MesurerDemarragePurge(benchmark::State &etat, qint64 trancheFixe, bool choixPageZero = false)
{
    const QString cabinet = Cabinet(etat.range(0), etat.range(1));
    ChargeMachine charge(ChargeMachine::DepuisEnvironnement());
    double blocageMax = 0;
    double fenetreMs = 0;
    double purgeMs = 0;
    double lectureMax = 0;
    double temoinMax = 0;
    qint64 purgees = 0;
    TemoinMachine temoin;
    for (auto _ : etat) {
        etat.PauseTiming();
        const QString racine = PreparerDemarrage(cabinet);
        qint64 avant = 0;
        etat.ResumeTiming();

        QElapsedTimer chrono;
        chrono.start();
        if (!Demarrage::Demarrer()) {
            etat.SkipWithError("le démarrage a échoué");
            return;
        }
        std::unique_ptr<QWidget> fenetre = FabriqueFenetres::Courante().CreerFenetrePrincipale();
        fenetre->show();
        SondeBoucle::TournerJusqua([&fenetre] { return fenetre->windowTitle().startsWith(u"Quillmare "_s); });
        fenetreMs = std::max(fenetreMs, Ms(chrono));
        {
            auto q = Environnement::Base->Selectionner("SELECT COUNT(*) AS n FROM ecriture_lot");
            if (q.Suivante())
                avant = q.Entier("n");
        }
        QTimer lecteur;
        lecteur.setInterval(choixPageZero ? 50 : 20);
        auto *choix = fenetre->findChild<QComboBox *>(u"ChoixDossier"_s);
        if (choixPageZero && (!choix || choix->count() < 2)) {
            etat.SkipWithError("the client files were not offered");
            return;
        }
        int changement = 0;
        QObject::connect(&lecteur, &QTimer::timeout, [&] {
            QElapsedTimer lecture;
            lecture.start();
            if (choixPageZero) {
                choix->setCurrentIndex(1 + (++changement * 7919) % (choix->count() - 1));
            } else {
                auto q = Environnement::Base->Selectionner("SELECT COUNT(*) AS n FROM dossier");
                q.Suivante();
            }
            lectureMax = std::max(lectureMax, Ms(lecture));
        });
        SondeBoucle sonde;
        std::thread purgeFixe;
        std::atomic<bool> purgeFixeEnCours = trancheFixe > 0;
        const qint64 debut = TemoinMachine::Maintenant();
        chrono.restart();
        const double blocage = sonde.Mesurer(
            [&] {
                if (trancheFixe > 0)
                    purgeFixe = std::thread(PurgerParTranchesFixes, Environnement::Base->Chemin(),
                        trancheFixe, std::ref(purgeFixeEnCours));
                else
                    Demarrage::LancerPurgeHistorique();
                lecteur.start();
            },
            [&] { return trancheFixe > 0 ? !purgeFixeEnCours : !Demarrage::PurgeHistoriqueEnCours(); });
        purgeMs = std::max(purgeMs, Ms(chrono));
        temoinMax = std::max(temoinMax, temoin.PlusLongEcartMs(debut, TemoinMachine::Maintenant()));
        lecteur.stop();
        Demarrage::AttendrePurgeHistorique();
        if (purgeFixe.joinable())
            purgeFixe.join();
        blocageMax = std::max(blocageMax, blocage);
        {
            auto q = Environnement::Base->Selectionner("SELECT COUNT(*) AS n FROM ecriture_lot");
            if (q.Suivante())
                purgees = avant - q.Entier("n");
        }
        etat.PauseTiming();
        fenetre.reset();
        Environnement::Base.reset();
        QDir(racine).removeRecursively();
        etat.ResumeTiming();
    }
    if (purgees <= 0) {
        etat.SkipWithError("the purge deleted nothing");
        return;
    }
    etat.counters["fenetre_ms"] = fenetreMs;
    etat.counters["blocage_max_ms"] = blocageMax;
    etat.counters["purge_ms"] = purgeMs;
    etat.counters["lecture_max_ms"] = lectureMax;
    etat.counters["temoin_max_ms"] = temoinMax;
    etat.counters["lignes_purgees"] = static_cast<double>(purgees);
    etat.counters["charge_moyenne"] = ChargeMachine::ChargeMoyenne();
}

void BM_DemarragePurge(benchmark::State &etat)
{
    MesurerDemarragePurge(etat, 0);
}
// One purge a repetition: run with --benchmark_repetitions=3 for a minimum, median and maximum of three.
BENCHMARK(BM_DemarragePurge)->Apply(Tailles)->Iterations(1);

// The same with the purge's earlier slices, a fixed 5,000 lines each whatever the time they take: the reference
// on the same databases, in the same sitting.
void BM_DemarragePurgeTranchesFixes(benchmark::State &etat)
{
    MesurerDemarragePurge(etat, 5000);
}
BENCHMARK(BM_DemarragePurgeTranchesFixes)->Apply(Tailles)->Iterations(1);

// The purge behind the window while page 0's client-file choice changes every 50 ms: the window's longest stall
// beside the witness's ("lecture_max_ms" is then the longest change of choice, its journals read on the window's
// thread when they are).
void BM_DemarragePurgeChoix(benchmark::State &etat)
{
    MesurerDemarragePurge(etat, 0, true);
}
BENCHMARK(BM_DemarragePurgeChoix)->Apply(Tailles)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    FabriqueFenetres::Installer(std::make_shared<FabriqueFenetresQt>());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FabriqueFenetres::Installer(nullptr);
    return 0;
}
