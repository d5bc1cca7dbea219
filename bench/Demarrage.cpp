// Start-up to the main window shown, on a database holding 1,000,000 entry lines of which half are older than the
// retention, against the same start-up on an empty database; each iteration starts from a fresh copy of a database
// prepared once (the purge changes it), and only the start-up is timed: the configuration file, the data folder,
// the log, the database opened, the migration checked, the main window created and shown. The purge of the
// 500,000 old lines runs behind the shown window (DemarrageAvecPurge measures the window's event loop meanwhile).
// DemarragePurgeLotsDUneLigne measures that purge where every batch holds one line, at 100,000 / 300,000 /
// 1,000,000 batches, and PurgeUneInstructionLotsDUneLigne the single-statement purge on the same databases.
// DemarrageSousCharge measures, beside the load of ChargeMachine.h (QUILLMARE_BANC_CHARGE=1), how long the start-up
// takes to show its main window and how long the window's event loop stalls meanwhile, against a bare process's own
// stalls (TemoinMachine.h).

#include "app/Demarrage.h"

#include "ChargeMachine.h"
#include "DialoguesBanc.h"
#include "MesuresRepetees.h"
#include "SondeBoucle.h"
#include "TemoinMachine.h"
#include "app/FabriqueFenetresQt.h"
#include "placement/Placement.h"
#include "platform/DossierExecutable.h"
#include "storage/Connexion.h"
#include "storage/Environnement.h"
#include "storage/LotRepository.h"
#include "storage/MigrationRunner.h"
#include "ui/main/FenetresPrincipales.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sqlite3.h>
#include <thread>
#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kNbLots = 1000;
constexpr int kLignesParLot = 1000;

QTemporaryDir &Dossier()
{
    static QTemporaryDir dossier;
    return dossier;
}

void Executer(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        std::abort();
}

// A migrated database whose first-run wizard is done, with `lots` batches of `lignesParLot` lines each, the first
// half of them processed two years ago, the others a month ago. Built once per name.
QString Modele(const QString &nom, int lots, int lignesParLot = kLignesParLot)
{
    const QString dossier = Dossier().filePath(nom);
    const QString fichier = Connexion::CheminBase(dossier);
    if (QFile::exists(fichier))
        return fichier;
    QDir().mkpath(dossier);
    {
        auto base = Connexion::OuvrirBase(dossier);
        if (!MigrationRunner(base).Appliquer())
            std::abort();
    }
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(fichier).constData(), &db);
    Executer(db, "BEGIN");
    Executer(db,
        "UPDATE parametre SET raison_sociale = 'Cabinet', assistant_termine = 1, "
        "retention_ecritures_mois = 12");
    Executer(db, "INSERT INTO dossier (raison_sociale, compte_attente) VALUES ('Client', '471000')");
    Executer(db,
        "INSERT INTO journal_banque (dossier_id, nom_journal, code_journal, compte_banque) "
        "VALUES (1, 'Banque', 'BQ', '512000')");
    sqlite3_stmt *lot = nullptr;
    sqlite3_prepare_v2(db,
        "INSERT INTO lot_traitement (reference, dossier_id, journal_banque_id, fichier_source, "
        "format_source, "
        "traite_le) VALUES (?, 1, 1, 'releve.qif', 'QIF', datetime('now', ?))",
        -1, &lot, nullptr);
    sqlite3_stmt *ligne = nullptr;
    sqlite3_prepare_v2(db,
        "INSERT INTO ecriture_lot (lot_id, ligne, date_ecriture, code_journal, compte, libelle, debit_cts, "
        "credit_cts) VALUES (?, ?, '2024-03-15', 'BQ', ?, 'PRLV SEPA ASSURANCE HABITATION', ?, ?)",
        -1, &ligne, nullptr);
    for (int l = 1; l <= lots; ++l) {
        const std::string reference = "LOT-" + std::to_string(l);
        sqlite3_bind_text(lot, 1, reference.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(lot, 2, l <= lots / 2 ? "-24 months" : "-1 months", -1, SQLITE_STATIC);
        if (sqlite3_step(lot) != SQLITE_DONE)
            std::abort();
        sqlite3_reset(lot);
        const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
        for (int n = 1; n <= lignesParLot; ++n) {
            const bool debit = n % 2 == 1;
            sqlite3_bind_int64(ligne, 1, id);
            sqlite3_bind_int(ligne, 2, n);
            sqlite3_bind_text(ligne, 3, debit ? "616000" : "512000", -1, SQLITE_STATIC);
            sqlite3_bind_int64(ligne, 4, debit ? 4599 : 0);
            sqlite3_bind_int64(ligne, 5, debit ? 0 : 4599);
            if (sqlite3_step(ligne) != SQLITE_DONE)
                std::abort();
            sqlite3_reset(ligne);
        }
    }
    sqlite3_finalize(lot);
    sqlite3_finalize(ligne);
    Executer(db, "COMMIT");
    sqlite3_close(db);
    return fichier;
}

// A fresh start: the environment emptied, a copy of the model database in a data folder of its own and the
// configuration file naming it beside a stand-in executable folder. Answers the folder holding both.
QString PreparerEssai(const QString &modele, const QString &nom)
{
    Environnement::Base.reset();
    Environnement::Configuration.reset();
    Environnement::Journal.reset();
    Environnement::RepertoireDonnees.clear();
    const QString racine = Dossier().filePath(nom);
    const QString exe = racine + u"/exe"_s;
    const QString donnees = racine + u"/donnees"_s;
    QDir().mkpath(exe);
    QDir().mkpath(donnees);
    QFile::copy(modele, Connexion::CheminBase(donnees));
    // A database that holds the firm's identity records the folder it lives in, as the start that gave it the
    // identity did there: the copy is the firm's database in its own folder, not a copy of a folder made by hand
    // (which the start would ask about).
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(Connexion::CheminBase(donnees)).constData(), &db);
    if (const IdentiteBase::Identite vue = IdentiteBase::Lire(db); vue.Connue()) {
        IdentiteBase::Identite situee;
        if (IdentiteBase::Situer(
                db, vue, IdentiteBase::NoeudDossier(donnees), QDir::cleanPath(donnees), false, situee)
            != SQLITE_OK)
            std::abort();
    }
    sqlite3_close(db);
    QFile ini(exe + u"/quillmare.ini"_s);
    ini.open(QIODevice::WriteOnly);
    ini.write("[CHEMINS]\r\nDONNEES=" + donnees.toUtf8() + "\r\n");
    ini.close();
    DossierExecutable::Remplacer(exe);
    return racine;
}

void Demarrer(benchmark::State &etat, const QString &modele)
{
    int numero = 0;
    for (auto _ : etat) {
        etat.PauseTiming();
        const QString racine = PreparerEssai(modele, u"essai%1"_s.arg(++numero));
        etat.ResumeTiming();

        if (!Demarrage::Demarrer())
            etat.SkipWithError("le démarrage a échoué");
        std::unique_ptr<QWidget> fenetre = FabriqueFenetres::Courante().CreerFenetrePrincipale();
        if (fenetre && !fenetre->isVisible())
            fenetre->show();
        QApplication::processEvents();

        etat.PauseTiming();
        // The purge that the application starts behind the shown window, outside the timing.
        Demarrage::LancerPurgeHistorique();
        Demarrage::AttendrePurgeHistorique();
        fenetre.reset();
        Environnement::Base.reset();
        QDir(racine).removeRecursively();
        etat.ResumeTiming();
    }
}

void DemarrageBaseVide(benchmark::State &etat)
{
    Demarrer(etat, Modele(u"vide"_s, 0));
}

void DemarrageMillionDeLignes(benchmark::State &etat)
{
    Demarrer(etat, Modele(u"million"_s, kNbLots));
}

BENCHMARK(DemarrageBaseVide)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(DemarrageMillionDeLignes)->Unit(benchmark::kMillisecond)->Iterations(5);

// Runs the start-up as the application does on a copy of `modele`: the main window shown ("fenetre_ms"), then the
// purge behind it, the window's thread reading the client files every 20 ms as a user choosing one would (a read
// waits for the purge's write lock when the purge holds it): the longest gap of the event loop (SondeBoucle,
// "blocage_max_ms") from the window shown until the purge has ended, the purge's whole time ("purge_ms") and the
// longest of those reads ("lecture_max_ms"), each the largest over the iterations.
void MesurerPurgeAuDemarrage(benchmark::State &etat, const QString &modele, qint64 restantesAttendues)
{
    double blocageMax = 0;
    double fenetreMs = 0;
    double purgeMs = 0;
    double lectureMax = 0;
    qint64 restantes = -1;
    int numero = 0;
    for (auto _ : etat) {
        const QString racine = PreparerEssai(modele, u"purge%1"_s.arg(++numero));

        std::unique_ptr<QWidget> fenetre;
        QElapsedTimer chrono;
        QTimer lecteur;
        lecteur.setInterval(20);
        QObject::connect(&lecteur, &QTimer::timeout, [&] {
            QElapsedTimer lecture;
            lecture.start();
            auto q = Environnement::Base->Selectionner("SELECT COUNT(*) AS n FROM dossier");
            q.Suivante();
            lectureMax = std::max(lectureMax, static_cast<double>(lecture.nsecsElapsed()) / 1e6);
        });
        chrono.start();
        if (!Demarrage::Demarrer()) {
            etat.SkipWithError("le démarrage a échoué");
            return;
        }
        fenetre = FabriqueFenetres::Courante().CreerFenetrePrincipale();
        fenetre->show();
        fenetreMs = std::max(fenetreMs, static_cast<double>(chrono.nsecsElapsed()) / 1e6);
        SondeBoucle sonde;
        chrono.restart();
        const double blocage = sonde.Mesurer(
            [&] {
                Demarrage::LancerPurgeHistorique();
                lecteur.start();
            },
            [] { return !Demarrage::PurgeHistoriqueEnCours(); });
        purgeMs = std::max(purgeMs, static_cast<double>(chrono.nsecsElapsed()) / 1e6);
        lecteur.stop();
        Demarrage::AttendrePurgeHistorique();
        blocageMax = std::max(blocageMax, blocage);
        {
            auto q = Environnement::Base->Selectionner("SELECT COUNT(*) AS n FROM ecriture_lot");
            if (q.Suivante())
                restantes = q.Entier("n");
        }
        fenetre.reset();
        Environnement::Base.reset();
        QDir(racine).removeRecursively();
    }
    if (restantes != restantesAttendues) {
        etat.SkipWithError("the purge did not delete the old half");
        return;
    }
    etat.counters["blocage_max_ms"] = blocageMax;
    etat.counters["fenetre_ms"] = fenetreMs;
    etat.counters["purge_ms"] = purgeMs;
    etat.counters["lecture_max_ms"] = lectureMax;
}

// The start-up as the application runs it, on the database of 1,000,000 entry lines of which 500,000 are purged.
void DemarrageAvecPurge(benchmark::State &etat)
{
    MesurerPurgeAuDemarrage(etat, Modele(u"million"_s, kNbLots), kNbLots * kLignesParLot / 2);
}
BENCHMARK(DemarrageAvecPurge)->Unit(benchmark::kMillisecond)->Iterations(3);

// Batches of one entry line each, the first half older than the retention: what a firm meets the first time its
// retention is shortened, or after a long time without starting. The start-up's purge, measured as above, at
// 100,000 / 300,000 / 1,000,000 batches.
QString ModeleLotsDUneLigne(qint64 lots)
{
    return Modele(u"une_ligne_%1"_s.arg(lots), static_cast<int>(lots), 1);
}

void DemarragePurgeLotsDUneLigne(benchmark::State &etat)
{
    MesurerPurgeAuDemarrage(etat, ModeleLotsDUneLigne(etat.range(0)), etat.range(0) - etat.range(0) / 2);
}
BENCHMARK(DemarragePurgeLotsDUneLigne)
    ->Arg(100000)
    ->Arg(300000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// The same workload purged by the single statement DELETE … WHERE lot_id IN (old batches), on a worker connection
// as the start-up's purge, the bench's thread reading the client files every 20 ms meanwhile: the reference for
// the sliced purge above ("purge_ms", "lecture_max_ms").
void PurgeUneInstructionLotsDUneLigne(benchmark::State &etat)
{
    const QString modele = ModeleLotsDUneLigne(etat.range(0));
    double purgeMs = 0;
    double lectureMax = 0;
    qint64 purgees = -1;
    int numero = 0;
    for (auto _ : etat) {
        etat.PauseTiming();
        const QString racine = PreparerEssai(modele, u"instruction%1"_s.arg(++numero));
        const QString dossier = racine + u"/donnees"_s;
        auto lecture = Connexion::OuvrirBase(dossier);
        etat.ResumeTiming();
        std::atomic<bool> fini = false;
        QElapsedTimer chrono;
        chrono.start();
        std::thread purge([&] {
            auto base = Connexion::OuvrirBase(dossier);
            purgees = LotRepository(base).PurgerEcrituresAnciennes(12);
            fini = true;
        });
        while (!fini) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            QElapsedTimer attente;
            attente.start();
            auto q = lecture->Selectionner("SELECT COUNT(*) AS n FROM dossier");
            q.Suivante();
            lectureMax = std::max(lectureMax, static_cast<double>(attente.nsecsElapsed()) / 1e6);
        }
        purge.join();
        purgeMs = std::max(purgeMs, static_cast<double>(chrono.nsecsElapsed()) / 1e6);
        etat.PauseTiming();
        lecture.reset();
        QDir(racine).removeRecursively();
        etat.ResumeTiming();
    }
    if (purgees != etat.range(0) / 2) {
        etat.SkipWithError("the purge did not delete the old half");
        return;
    }
    etat.counters["purge_ms"] = purgeMs;
    etat.counters["lecture_max_ms"] = lectureMax;
}
BENCHMARK(PurgeUneInstructionLotsDUneLigne)
    ->Arg(100000)
    ->Arg(300000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// Tells when a widget has been painted once.
class PremierePeinture : public QObject
{
public:
    bool Peinte = false;
    bool eventFilter(QObject *, QEvent *evenement) override
    {
        if (evenement->type() == QEvent::Paint)
            Peinte = true;
        return false;
    }
};

// The start-up as the application runs it, from its call (what App::Lancer does: the steps on their worker, then
// the main window made) until the main window is shown and painted once ("fenetre_ms", of which "etapes_ms" the
// steps, "creation_ms" the window's making and "ouverture_ms" the rest: its opening and first painting, which run at
// the event loop's first turns), on a fresh copy of a database of a firm that holds a client file;
// meanwhile the longest gap of the window's event loop ("blocage_max_ms", SondeBoucle; "blocage_etapes_ms" until
// the steps have ended, while only they run) and the longest stall of a bare process ("temoin_ms", TemoinMachine),
// which a loaded machine imposes on any program. "borne_ms" is what the start-up must keep within: max(100 ms, the
// bare process's stall + 30 ms); "au_dela_ms" is how far beyond it the slower of "fenetre_ms" and "blocage_max_ms"
// went (0 when within). Each figure is given as min / median / max of the iterations, and the first iteration's
// apart ("premiere_fenetre_ms", "premier_blocage_ms", and its split: "premieres_etapes_ms", "premiere_creation_ms",
// "premiere_ouverture_ms"; the witness's stall during it, "premier_temoin_ms", its bound, "premiere_borne_ms", and
// how far its stall went beyond, "premier_blocage_au_dela_ms"): a process starts once, with the toolkit's first
// window, so the first start's figures come from separate runs of the program:
//
//     export QUILLMARE_BANC_CHARGE=1 QUILLMARE_BANC_CHARGE_CHAUFFE=60
//     for i in 1 2 3; do build/bench/bench_demarrage --benchmark_filter=DemarrageSousCharge; done
void DemarrageSousCharge(benchmark::State &etat)
{
    // As every start after the first finds it: the database already holds the firm's identity.
    const QString modele = Modele(u"identite"_s, 0);
    {
        auto base = Connexion::Ouvrir(modele, false);
        QString raison;
        if (!IdentiteBase::Lire(*base).Connue() && !IdentiteBase::Donner(*base, raison).Connue()) {
            etat.SkipWithError("identité non donnée");
            return;
        }
    }
    ChargeMachine charge(ChargeMachine::DepuisEnvironnement());
    TemoinMachine temoin;
    SondeBoucle sonde;
    std::vector<double> fenetre, etapes, creation, ouverture, blocage, blocageEtapes, temoins, auDela;
    int numero = 0;
    for (auto _ : etat) {
        const QString racine = PreparerEssai(modele, u"charge%1"_s.arg(++numero));
        std::unique_ptr<QWidget> principale;
        PremierePeinture peinture;
        bool lance = false;
        QElapsedTimer chrono;
        const qint64 debut = TemoinMachine::Maintenant();
        chrono.start();
        double etapesMs = 0;
        double creationMs = 0;
        double blocageEtapesMs = 0;
        std::optional<FenetresPrincipales::PreparationPolices> polices;
        const double ecart = sonde.Mesurer(
            [&] {
                // What the program does: the fonts made ready on their thread (main), the steps, then the main
                // window made (App::Lancer).
                polices.emplace();
                lance = Demarrage::Demarrer();
                etapesMs = static_cast<double>(chrono.nsecsElapsed()) / 1e6;
                blocageEtapesMs = sonde.BlocageMaxMs();
                if (!lance)
                    return;
                principale = FabriqueFenetres::Courante().CreerFenetrePrincipale();
                creationMs = static_cast<double>(chrono.nsecsElapsed()) / 1e6 - etapesMs;
                if (!principale)
                    return;
                principale->installEventFilter(&peinture);
                principale->show();
            },
            [&] { return !lance || !principale || peinture.Peinte; });
        const double duree = static_cast<double>(chrono.nsecsElapsed()) / 1e6;
        const double machine = std::max(0.0, temoin.PlusLongEcartMs(debut, TemoinMachine::Maintenant()));
        if (!lance || !principale) {
            etat.SkipWithError("le démarrage a échoué");
            return;
        }
        const double borne = std::max(100.0, machine + 30);
        fenetre.push_back(duree);
        etapes.push_back(etapesMs);
        creation.push_back(creationMs);
        ouverture.push_back(duree - etapesMs - creationMs);
        blocage.push_back(ecart);
        blocageEtapes.push_back(blocageEtapesMs);
        temoins.push_back(machine);
        auDela.push_back(std::max(0.0, std::max(duree, ecart) - borne));
        std::fprintf(stderr,
            "itération %d : fenetre_ms %.1f (etapes_ms %.1f, creation_ms %.1f, ouverture_ms %.1f) "
            "blocage_max_ms %.1f (pendant "
            "les "
            "étapes %.1f) temoin_ms %.1f borne_ms %.1f charge_moyenne %.2f\n",
            numero, duree, etapesMs, creationMs, duree - etapesMs - creationMs, ecart, blocageEtapesMs,
            machine, borne, ChargeMachine::ChargeMoyenne());

        principale->removeEventFilter(&peinture);
        principale.reset();
        Environnement::Base.reset();
        QDir(racine).removeRecursively();
    }
    // The first start of the process is the one a user meets: the toolkit's first window costs it most.
    etat.counters["premiere_fenetre_ms"] = fenetre.front();
    etat.counters["premier_blocage_ms"] = blocage.front();
    etat.counters["premieres_etapes_ms"] = etapes.front();
    etat.counters["premiere_creation_ms"] = creation.front();
    etat.counters["premiere_ouverture_ms"] = ouverture.front();
    // The first start's own stall against its own bound: the window's thread held no longer than max(100 ms, the
    // bare process's worst stall during that start + 30 ms).
    etat.counters["premier_temoin_ms"] = temoins.front();
    etat.counters["premiere_borne_ms"] = std::max(100.0, temoins.front() + 30);
    etat.counters["premier_blocage_au_dela_ms"]
        = std::max(0.0, blocage.front() - (std::max(100.0, temoins.front() + 30)));
    const std::pair<const char *, const std::vector<double> *> figures[]
        = {{"fenetre_ms", &fenetre}, {"etapes_ms", &etapes}, {"creation_ms", &creation},
            {"ouverture_ms", &ouverture}, {"blocage_max_ms", &blocage}, {"blocage_etapes_ms", &blocageEtapes},
            {"temoin_ms", &temoins}, {"au_dela_ms", &auDela}};
    for (const auto &[nom, valeurs] : figures)
        MesuresRepetees::Resumer(etat, nom, *valeurs);
    MesuresRepetees::NoterCharge(etat);
}
BENCHMARK(DemarrageSousCharge)->Unit(benchmark::kMillisecond)->Iterations(10);

// The start-ups measured here ask nothing: a question asked is written out and answered as closed (the start then
// fails and the benchmark says so) instead of waiting for a user.
class DialoguesSansQuestion : public DialoguesBanc
{
public:
    Bouton Demander(QWidget *, const MessageDialogue &dialogue) override
    {
        std::fprintf(stderr, "question du démarrage : %s\n%s\n", qUtf8Printable(dialogue.Message),
            qUtf8Printable(dialogue.Explication));
        return Bouton::Annuler;
    }
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    FabriqueFenetres::Installer(std::make_shared<FabriqueFenetresQt>());
    Dialogues::Installer(std::make_shared<DialoguesSansQuestion>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FabriqueFenetres::Installer(nullptr);
    return 0;
}
