// The keyword-rule windows on large rule lists: the list read again, one keystroke of the filter, one move, the
// overlap report (its analysis alone, and the window's event loop from the press until the report is shown), the
// printed list (the window's event loop from the press until it is saved) and the copy of rules between client
// files (the repository's alone, and the copy window's event loop).

#include "ChargeMachine.h"
#include "DialoguesBanc.h"
#include "MemoireProcessus.h"
#include "MesuresRepetees.h"
#include "SondeBoucle.h"
#include "TemoinMachine.h"
#include "production/AnalyseRegles.h"
#include "records/NormalisationTexte.h"
#include "records/RegleVentilation.h"
#include "storage/Connexion.h"
#include "storage/Environnement.h"
#include "storage/MigrationRunner.h"
#include "storage/PolitiqueDoublon.h"
#include "storage/Transaction.h"
#include "storage/VentilationRepository.h"
#include "ui/common/FabriqueFenetres.h"
#include "ui/rules/WndImportVentilations.h"
#include "ui/rules/WndVentilations.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// Keywords of varied lengths, a few of them contained in others, like a real client file's.
QString MotCle(qint64 i)
{
    static const QStringList racines = {u"PRLV SEPA"_s, u"CB CARREFOUR"_s, u"VIR SALAIRE"_s, u"Électricité"_s,
        u"loyer"_s, u"ORANGE"_s, u"frais"_s, u"URSSAF"_s};
    return racines[i % racines.size()] + u' ' + QString::number(i);
}

struct BaseDeRegles
{
    QTemporaryDir Dossier;
    std::shared_ptr<Connexion> Base;

    BaseDeRegles()
    {
        Base = Connexion::OuvrirBase(Dossier.path());
        MigrationRunner migration(Base);
        migration.Appliquer();
    }

    qint64 NouveauDossier(const QString &nom)
    {
        return Base->Executer(
                       "INSERT INTO dossier (raison_sociale, compte_attente) VALUES (?, '471000')", nom)
            .DernierId;
    }

    void AjouterRegles(qint64 dossierId, qint64 nombre, qint64 premier = 0,
        const std::function<QString(qint64)> &motCleDe = MotCle)
    {
        Transaction t(*Base);
        Requete insertion
            = Base->Preparer("INSERT INTO ventilation_auto (dossier_id, declencheur, "
                             "declencheur_normalise, compte_affectation, ordre) VALUES (?, ?, ?, ?, ?)");
        for (qint64 i = premier; i < premier + nombre; ++i) {
            const QString motCle = motCleDe(i);
            insertion.LierTout(dossierId, motCle, NormalisationTexte::NormaliserTexte(motCle),
                u"6%1"_s.arg(10000 + i % 9000), i + 1);
            insertion.Executer();
        }
        t.Valider();
    }
};

// The rules window opened on two client files of `nombre` rules each.
struct FenetreOuverte
{
    BaseDeRegles Donnees;
    std::unique_ptr<WndVentilations> Fenetre;

    // `ouvrir` false: the rules are stored, the window is left to the benchmark.
    explicit FenetreOuverte(
        qint64 nombre, const std::function<QString(qint64)> &motCleDe = MotCle, bool ouvrir = true)
    {
        Donnees.AjouterRegles(Donnees.NouveauDossier(u"Alpha"_s), nombre, 0, motCleDe);
        Donnees.AjouterRegles(Donnees.NouveauDossier(u"Beta"_s), nombre, nombre, motCleDe);
        Environnement::Base = Donnees.Base;
        if (!ouvrir)
            return;
        Fenetre = std::make_unique<WndVentilations>();
        Fenetre->show();
        // Read on a thread, then drawn at the next turn of the loop.
        SondeBoucle::TournerJusqua([this] { return Controle<QTreeView>("Liste")->model()->rowCount() > 0; });
        QApplication::processEvents();
    }
    ~FenetreOuverte() { Environnement::Base.reset(); }

    template <typename T> T *Controle(const char *nom)
    {
        return Fenetre->findChild<T *>(QString::fromLatin1(nom));
    }
};

// A change of client file reads its rules again and rebuilds the list.
void BM_Recharger(benchmark::State &etat)
{
    FenetreOuverte f(etat.range(0));
    auto *choix = f.Controle<QComboBox>("ChoixDossier");
    int ligne = 0;
    for (auto _ : etat) {
        ligne = 1 - ligne;
        choix->setCurrentIndex(ligne);
    }
    if (f.Controle<QTreeView>("Liste")->model()->rowCount() != etat.range(0))
        etat.SkipWithError("the list does not show every rule");
}
BENCHMARK(BM_Recharger)->Arg(10000)->Unit(benchmark::kMillisecond);

// One keystroke in the filter: the list filtered and rebuilt.
void BM_RafraichirFrappe(benchmark::State &etat)
{
    FenetreOuverte f(etat.range(0));
    auto *recherche = f.Controle<QLineEdit>("ChampRecherche");
    bool court = false;
    for (auto _ : etat) {
        court = !court;
        // Both texts keep every rule: the whole list is filtered and shown again.
        recherche->setText(court ? u"6"_s : u"61"_s);
    }
}
BENCHMARK(BM_RafraichirFrappe)->Arg(10000)->Unit(benchmark::kMillisecond);

// One move of a rule in the middle of the list, saved and shown.
void BM_Deplacement(benchmark::State &etat)
{
    FenetreOuverte f(etat.range(0));
    auto *liste = f.Controle<QTreeView>("Liste");
    auto *monter = f.Controle<QPushButton>("BoutonMonter");
    auto *descendre = f.Controle<QPushButton>("BoutonDescendre");
    liste->selectionModel()->select(liste->model()->index(static_cast<int>(etat.range(0) / 2), 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    bool bas = false;
    for (auto _ : etat) {
        bas = !bas;
        (bas ? descendre : monter)->click();
    }
}
BENCHMARK(BM_Deplacement)->Arg(10000)->Unit(benchmark::kMillisecond);

// The store of a move alone: every row rewritten (EnregistrerOrdre) against the two rows that change.
void BM_EnregistrementOrdre(benchmark::State &etat)
{
    const bool seulementModifies = etat.range(1) != 0;
    BaseDeRegles donnees;
    const qint64 dossier = donnees.NouveauDossier(u"Alpha"_s);
    donnees.AjouterRegles(dossier, etat.range(0));
    VentilationRepository depot(donnees.Base);
    QList<RegleVentilation> regles = depot.ListerParDossier(dossier);
    const qsizetype milieu = regles.size() / 2;
    for (auto _ : etat) {
        regles.swapItemsAt(milieu, milieu + 1);
        const bool ok
            = seulementModifies ? depot.EnregistrerOrdreModifie(regles) : depot.EnregistrerOrdre(regles);
        if (!ok)
            etat.SkipWithError(depot.DerniereErreur().toStdString().c_str());
    }
}
BENCHMARK(BM_EnregistrementOrdre)
    ->ArgsProduct({{10000}, {0, 1}})
    ->ArgNames({"regles", "modifiees"})
    ->Unit(benchmark::kMillisecond);

// The keywords of BM_RapportConflits: every 50th rule is "PRLV", which many keywords contain, later ones (the later
// rule decides) and earlier ones (the earlier rule never applies) alike.
QString MotCleConflits(qint64 i)
{
    return (i % 50 == 0) ? u"PRLV"_s : MotCle(i);
}

// A keyword of 1,000 characters, cut on paper.
QString MotCleLong(qint64 i)
{
    return QString(MotCle(i) + u' ').repeated(1000 / 12 + 1).left(1000);
}

// "Détecter les conflits" in the window, through Qt's own dialogs: the longest stall of the window's event loop
// ("blocage_max_ms") from the press until the report's dialog has been shown and painted for 300 ms, then closed;
// the pairs and characters of the report.
void BM_RapportConflitsFenetre(benchmark::State &etat)
{
    FenetreOuverte f(etat.range(0), MotCleConflits);
    auto *bouton = f.Controle<QPushButton>("BoutonConflits");
    SondeBoucle sonde;
    double blocageMax = 0;
    qsizetype lignes = 0;
    for (auto _ : etat) {
        // Closes the report's dialog 300 ms after it shows; the dialog's own loop keeps the probe ticking.
        bool ferme = false;
        QElapsedTimer depuisAffichage;
        QTimer fermeture;
        fermeture.setInterval(5);
        QObject::connect(&fermeture, &QTimer::timeout, [&] {
            QWidget *boite = QApplication::activeModalWidget();
            auto *zone = boite ? boite->findChild<QAbstractItemView *>(u"ExplicationDefilante"_s) : nullptr;
            if (!zone || !zone->isVisible())
                return;
            if (!depuisAffichage.isValid())
                depuisAffichage.start();
            if (depuisAffichage.elapsed() < 300)
                return;
            lignes = zone->model()->rowCount();
            boite->close();
            ferme = true;
            fermeture.stop();
        });
        fermeture.start();
        blocageMax = std::max(blocageMax,
            sonde.Mesurer([&] { bouton->click(); }, [&] { return ferme && !f.Fenetre->TravailEnCours(); }));
    }
    if (lignes == 0) {
        etat.SkipWithError("no report shown");
        return;
    }
    etat.counters["blocage_max_ms"] = blocageMax;
    etat.counters["lignes_rapport"] = static_cast<double>(lignes);
    etat.counters["paires"] = static_cast<double>((lignes - 4) / 5);
}
BENCHMARK(BM_RapportConflitsFenetre)->Arg(3000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

// "Imprimer" on every rule of a client file, the dialogs answering at once: the longest stall of the window's event
// loop ("blocage_max_ms") from the press until "Le document a été enregistré." is shown, and the whole time;
// second argument 1: every keyword holds 1,000 characters, cut on paper.
void BM_ImprimerRegles(benchmark::State &etat)
{
    FenetreOuverte f(etat.range(0), etat.range(1) ? MotCleLong : MotCle);
    QTemporaryDir dossier;
    auto dialogues = std::make_shared<DialoguesBanc>();
    dialogues->Fichier = dossier.filePath(u"regles.pdf"_s);
    Dialogues::Installer(dialogues);
    auto *bouton = f.Controle<QPushButton>("BoutonImprimer");
    SondeBoucle sonde;
    double blocageMax = 0;
    double duree = 0;
    for (auto _ : etat) {
        QElapsedTimer chrono;
        chrono.start();
        blocageMax = std::max(blocageMax,
            sonde.Mesurer([&] { bouton->click(); }, [&] { return !f.Fenetre->TravailEnCours(); }));
        duree = static_cast<double>(chrono.nsecsElapsed()) / 1e6;
    }
    Dialogues::Installer(nullptr);
    if (dialogues->Messages.value(0) != u"Le document a été enregistré.\n\n"_s + dialogues->Fichier) {
        etat.SkipWithError("the list was not saved");
        return;
    }
    etat.counters["blocage_max_ms"] = blocageMax;
    etat.counters["duree_ms"] = duree;
    etat.counters["octets"] = static_cast<double>(QFileInfo(dialogues->Fichier).size());
}
BENCHMARK(BM_ImprimerRegles)
    ->ArgsProduct({{20000}, {0, 1}})
    ->ArgNames({"regles", "longs"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The shapes of large rule sets that the window must bear: ordinary keywords (every 50th "PRLV", which many others
// contain), keywords of two letters (many equal), one keyword shared by every rule, nested keywords ("A", "AB",
// "ABA", ... up to 2,000 characters, then again from "A"), each holding every shorter one, and keywords of 1,000
// letters drawn at random, all different.
enum Forme : int64_t { Ordinaire, DeuxLettres, Partage, Emboites, Longs };

// 1,000 letters A to Z drawn from the rule's number: the same keyword at each run.
QString MotCleAuHasard(qint64 i)
{
    QString motCle(1000, Qt::Uninitialized);
    quint64 etat = 0x9E3779B97F4A7C15ULL * static_cast<quint64>(i + 1);
    for (QChar &c : motCle) {
        etat = etat * 6364136223846793005ULL + 1442695040888963407ULL;
        c = QChar(u'A' + static_cast<char16_t>((etat >> 33) % 26));
    }
    return motCle;
}

QString MotCleDeForme(int64_t forme, qint64 i)
{
    switch (forme) {
    case DeuxLettres:
        return QString(QChar(u'A' + static_cast<char16_t>((i * 7) % 26)))
            + QChar(u'A' + static_cast<char16_t>((i / 26 + i * 3) % 26));
    case Partage:
        return u"PRLV"_s;
    case Longs:
        return MotCleAuHasard(i);
    case Emboites: {
        static const QString motif = u"AB"_s.repeated(1000);
        return motif.left(i % 2000 + 1);
    }
    default:
        return MotCleConflits(i);
    }
}

void FormesA20000(benchmark::internal::Benchmark *banc)
{
    banc->ArgNames({"forme", "regles"})
        ->ArgsProduct({{Ordinaire, DeuxLettres, Partage, Emboites}, {20000}})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

// The opening of the rules window over a client file of 20,000 rules of each shape: the longest stall of its event
// loop from show() until the rows are drawn, and the time until then.
void BM_OuvertureReglesBlocage(benchmark::State &etat)
{
    const int64_t forme = etat.range(0);
    FenetreOuverte f(
        etat.range(1), [forme](qint64 i) { return MotCleDeForme(forme, i); }, false);
    SondeBoucle sonde;
    double pire = 0;
    double total = 0;
    for (auto _ : etat) {
        WndVentilations fenetre;
        auto *liste = fenetre.findChild<QTreeView *>(u"Liste"_s);
        bool dessinee = false;
        QElapsedTimer chrono;
        chrono.start();
        const double blocage = sonde.Mesurer([&fenetre] { fenetre.show(); },
            [&] { return liste->model()->rowCount() > 0 && std::exchange(dessinee, true); });
        total += static_cast<double>(chrono.nsecsElapsed()) / 1e6;
        if (blocage < 0 || liste->model()->rowCount() != etat.range(1)) {
            etat.SkipWithError("the rules were not shown");
            return;
        }
        pire = std::max(pire, blocage);
    }
    etat.counters["blocage_max_ms"] = pire;
    etat.counters["ouverture_ms"]
        = total / static_cast<double>(std::max<benchmark::IterationCount>(etat.iterations(), 1));
}
BENCHMARK(BM_OuvertureReglesBlocage)->Apply(FormesA20000)->Iterations(3);

// "Détecter les conflits" at 20,000 rules of each shape, through Qt's own dialogs: the longest stall from the press
// until the report has been shown and painted for 300 ms (blocage_max_ms), then "select all" and "copy" in the
// report (blocage_copie_ms, the longest stall from the keys until the copy is on the clipboard); the time from the
// press until the report shows, at the first press and the mean over the others (premiere_ms, suivantes_ms); the
// peak of memory the process added from the press until the report was closed (pic_Mio); the pairs counted and the
// lines shown.
void BM_ConflitsFormes(benchmark::State &etat)
{
    const int64_t forme = etat.range(0);
    FenetreOuverte f(etat.range(1), [forme](qint64 i) { return MotCleDeForme(forme, i); });
    auto *bouton = f.Controle<QPushButton>("BoutonConflits");
    SondeBoucle sonde;
    SondeBoucle sondeCopie;
    double blocageMax = 0;
    double blocageCopie = 0;
    double premiere = -1;
    double suivantes = 0;
    double pic = 0;
    qsizetype lignes = 0;
    qsizetype copie = 0;
    QString message;
    int tour = 0;
    for (auto _ : etat) {
        const bool picMesurable = MemoireProcessus::RemettrePicAuNiveauActuel();
        const double avant = MemoireProcessus::Residente();
        bool ferme = false;
        QElapsedTimer chrono;
        chrono.start();
        double affiche = -1;
        QElapsedTimer depuisAffichage;
        QTimer fermeture;
        fermeture.setInterval(5);
        QObject::connect(&fermeture, &QTimer::timeout, [&] {
            // The report, or the message box that says there is no overlap (keywords drawn at random).
            QWidget *boite = QApplication::activeModalWidget();
            auto *zone = boite ? boite->findChild<QListView *>(u"ExplicationDefilante"_s) : nullptr;
            if (zone ? !zone->isVisible() : !boite || boite == f.Fenetre.get() || !boite->isVisible())
                return;
            if (!depuisAffichage.isValid()) {
                affiche = static_cast<double>(chrono.nsecsElapsed()) / 1e6;
                depuisAffichage.start();
            }
            if (depuisAffichage.elapsed() < 300)
                return;
            fermeture.stop();
            for (const QLabel *libelle : boite->findChildren<QLabel *>()) {
                if (!libelle->text().isEmpty())
                    message = libelle->text();
            }
            if (!zone) {
                boite->close();
                ferme = true;
                return;
            }
            lignes = zone->model()->rowCount();
            QGuiApplication::clipboard()->clear();
            zone->setFocus();
            blocageCopie = std::max(blocageCopie,
                sondeCopie.Mesurer(
                    [zone] {
                        // The report's own actions, as Ctrl+A and Ctrl+C trigger them.
                        for (const QKeySequence &touches :
                            {QKeySequence(QKeySequence::SelectAll), QKeySequence(QKeySequence::Copy)}) {
                            for (QAction *action : zone->actions()) {
                                if (action->shortcut() == touches)
                                    action->trigger();
                            }
                        }
                    },
                    [] { return !QGuiApplication::clipboard()->text().isEmpty(); }));
            copie = QGuiApplication::clipboard()->text().size();
            boite->close();
            ferme = true;
        });
        fermeture.start();
        const double blocage
            = sonde.Mesurer([&] { bouton->click(); }, [&] { return ferme && !f.Fenetre->TravailEnCours(); });
        if (picMesurable)
            pic = std::max(pic, MemoireProcessus::Pic() - avant);
        if (blocage < 0 || affiche < 0) {
            etat.SkipWithError("no report shown");
            return;
        }
        blocageMax = std::max(blocageMax, blocage);
        if (tour++ == 0)
            premiere = affiche;
        else
            suivantes += affiche;
        QGuiApplication::clipboard()->clear();
    }
    etat.counters["blocage_max_ms"] = blocageMax;
    etat.counters["blocage_copie_ms"] = blocageCopie;
    etat.counters["premiere_ms"] = premiere;
    etat.counters["suivantes_ms"] = tour > 1 ? suivantes / (tour - 1) : 0;
    etat.counters["pic_Mio"] = pic / (1024.0 * 1024.0);
    etat.counters["paires"] = message.section(u' ', 0, 0).toDouble();
    etat.counters["lignes_rapport"] = static_cast<double>(lignes);
    etat.counters["copie_Mio"] = static_cast<double>(copie) * 2 / (1024.0 * 1024.0);
}
BENCHMARK(BM_ConflitsFormes)->Apply(FormesA20000)->Iterations(3);
BENCHMARK(BM_ConflitsFormes)
    ->ArgNames({"forme", "regles"})
    ->Args({Longs, 20000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// "Fermer" pressed a while after "Détecter les conflits" (30 ms, or the third argument in milliseconds, so as to meet
// each step of the analysis of long keywords) at 20,000 rules of each shape: the longest stall from the press of
// "Fermer" until the window is closed and its worker stopped.
void BM_FermerPendantConflits(benchmark::State &etat)
{
    const int64_t forme = etat.range(0);
    FenetreOuverte f(
        etat.range(1), [forme](qint64 i) { return MotCleDeForme(forme, i); }, false);
    SondeBoucle sonde;
    double pire = 0;
    int enCours = 0;
    for (auto _ : etat) {
        etat.PauseTiming();
        auto fenetre = std::make_unique<WndVentilations>();
        fenetre->show();
        SondeBoucle::TournerJusqua(
            [&] { return fenetre->findChild<QTreeView *>(u"Liste"_s)->model()->rowCount() > 0; });
        fenetre->findChild<QPushButton *>(u"BoutonConflits"_s)->click();
        QElapsedTimer attente;
        attente.start();
        SondeBoucle::TournerJusqua([&] { return attente.elapsed() >= etat.range(2); });
        enCours += fenetre->TravailEnCours() ? 1 : 0;
        etat.ResumeTiming();
        auto *fermer = fenetre->findChild<QPushButton *>(u"BoutonFermer"_s);
        pire = std::max(pire,
            sonde.Mesurer([fermer] { fermer->click(); },
                [&] { return !fenetre->isVisible() && !fenetre->TravailEnCours(); }));
    }
    etat.counters["blocage_max_ms"] = pire;
    // How many of the presses of "Fermer" met the analysis still under way.
    etat.counters["analyses_en_cours"] = enCours;
}
void FermerPendantConflits(benchmark::internal::Benchmark *banc)
{
    banc->ArgNames({"forme", "regles", "attente_ms"})
        ->ArgsProduct({{Ordinaire, DeuxLettres, Partage, Emboites}, {20000}, {30}})
        ->ArgsProduct({{Longs}, {20000}, {30, 300, 1000, 3000}})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}
BENCHMARK(BM_FermerPendantConflits)->Apply(FermerPendantConflits)->Iterations(3);

// The copy window over two client files of 20,000 rules each (second argument 1: every keyword of 1,000 characters).
// The longest stall of its event loop (blocage_*_ms) and the time (*_ms): from show() until the source's rules are
// listed and drawn (ouverture); from the choice of the other source until its rules are listed, then back
// (source); from the press of "Copier", every rule copied under "Le copier quand même" into the other client file,
// until the result is said (copie; the copies are removed again between two presses), beside the longest stall a
// bare witness process noted during each opening ("temoin_ouverture_ms") and each copy ("temoin_copie_ms_*",
// bench/TemoinMachine.h); each opening's line and each copy's line on the
// error output gives the stall with the witness's longest during it and at the moment of the stall ("au blocage").
void BM_CopieFenetre(benchmark::State &etat)
{
    const qint64 nombre = etat.range(0);
    FenetreOuverte f(nombre, etat.range(1) ? MotCleAuHasard : MotCle, false);
    ChargeMachine charge(ChargeMachine::DepuisEnvironnement());
    std::vector<double> blocagesCopie;
    std::vector<double> temoinsCopie;
    TemoinMachine temoin;
    auto dialogues = std::make_shared<DialoguesBanc>();
    Dialogues::Installer(dialogues);
    SondeBoucle sonde;
    double blocage[3] = {0, 0, 0};
    double duree[3] = {0, 0, 0};
    double temoinOuverture = 0;
    bool echec = false;
    const auto mesurer = [&](int rang, const std::function<void()> &action,
                             const std::function<bool()> &fini) {
        QElapsedTimer chrono;
        chrono.start();
        const qint64 debut = TemoinMachine::Maintenant();
        const double b = sonde.Mesurer(action, fini);
        duree[rang] += static_cast<double>(chrono.nsecsElapsed()) / 1e6;
        echec = echec || b < 0;
        blocage[rang] = std::max(blocage[rang], b);
        if (rang == 0) {
            temoinOuverture
                = std::max(temoinOuverture, temoin.PlusLongEcartMs(debut, TemoinMachine::Maintenant()));
            std::fprintf(stderr,
                "ouverture : blocage %.1f ms en %.0f ms ; témoin %.1f ms ; charge moyenne %.2f\n", b,
                static_cast<double>(chrono.nsecsElapsed()) / 1e6,
                temoin.PlusLongEcartMs(debut, TemoinMachine::Maintenant()), ChargeMachine::ChargeMoyenne());
        }
        if (rang == 2) {
            blocagesCopie.push_back(b);
            temoinsCopie.push_back(temoin.PlusLongEcartMs(debut, TemoinMachine::Maintenant()));
            std::fprintf(stderr,
                "iteration: blocage_copie_ms %.1f copie_ms %.0f charge_moyenne %.2f ; témoin : pendant %.1f "
                "ms, au blocage %.1f ms\n",
                b, static_cast<double>(chrono.nsecsElapsed()) / 1e6, ChargeMachine::ChargeMoyenne(),
                temoinsCopie.back(),
                temoin.PlusLongEcartMs(sonde.DebutBlocageMaxNs(), sonde.FinBlocageMaxNs()));
        }
    };
    for (auto _ : etat) {
        WndImportVentilations fenetre;
        auto *liste = fenetre.findChild<QTreeView *>(u"Liste"_s);
        auto *source = fenetre.findChild<QComboBox *>(u"ChoixSource"_s);
        bool dessinee = false;
        // The rows listed, then one more turn of the loop to draw them.
        const auto listees = [&] {
            return !fenetre.TravailEnCours() && liste->model()->rowCount() == nombre
                && std::exchange(dessinee, true);
        };
        mesurer(
            0, [&] { fenetre.show(); }, listees);
        for (const int ligne : {1, 0}) {
            dessinee = false;
            mesurer(
                1, [&] { source->setCurrentIndex(ligne); }, listees);
        }
        fenetre.findChild<QComboBox *>(u"ChoixPolitique"_s)->setCurrentIndex(1);
        qint64 idMax = 0;
        {
            Requete q = f.Donnees.Base->Selectionner("SELECT MAX(id) AS m FROM ventilation_auto");
            if (q.Suivante())
                idMax = q.Entier("m");
        }
        dialogues->Messages.clear();
        mesurer(
            2, [&] { fenetre.findChild<QPushButton *>(u"BoutonCopier"_s)->click(); },
            [&] { return !fenetre.TravailEnCours() && dialogues->Messages.size() == 2; });
        if (dialogues->Messages.value(1) != QString::number(nombre) + u" règle(s) copiée(s)."_s) {
            echec = true;
            break;
        }
        etat.PauseTiming();
        fenetre.close();
        f.Donnees.Base->Executer("DELETE FROM ventilation_auto WHERE id > ?", idMax);
        etat.ResumeTiming();
    }
    Dialogues::Installer(nullptr);
    if (echec) {
        etat.SkipWithError("the copy window did not list or copy every rule");
        return;
    }
    const auto fois = static_cast<double>(std::max<benchmark::IterationCount>(etat.iterations(), 1));
    etat.counters["blocage_ouverture_ms"] = blocage[0];
    etat.counters["temoin_ouverture_ms"] = temoinOuverture;
    etat.counters["blocage_source_ms"] = blocage[1];
    etat.counters["blocage_copie_ms"] = blocage[2];
    etat.counters["ouverture_ms"] = duree[0] / fois;
    etat.counters["source_ms"] = duree[1] / (2 * fois);
    etat.counters["copie_ms"] = duree[2] / fois;
    MesuresRepetees::Resumer(etat, "blocage_copie_ms", blocagesCopie);
    MesuresRepetees::Resumer(etat, "temoin_copie_ms", temoinsCopie);
    MesuresRepetees::NoterCharge(etat);
}
BENCHMARK(BM_CopieFenetre)
    ->ArgsProduct({{20000}, {0, 1}})
    ->ArgNames({"regles", "longs"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// "Fermer" pressed a while (third argument, in milliseconds) after "Copier" in the copy window over two client
// files of 20,000 rules each (second argument 1: every keyword of 1,000 characters), every rule copied under "Le
// copier quand même": the longest stall from the press of "Fermer" until the copy that the window left is rolled
// back or committed (fourth argument 1: with the next copy window opened at once after the close, until it lists
// its rules). The target ends with either none or all of the copies (tout_ou_rien 1); copies_en_cours counts the
// closes that met the copy under way, copies_validees the copies committed all the same.
void BM_CopieFenetreFermer(benchmark::State &etat)
{
    const qint64 nombre = etat.range(0);
    const bool reouvrir = etat.range(3) != 0;
    FenetreOuverte f(nombre, etat.range(1) ? MotCleAuHasard : MotCle, false);
    auto dialogues = std::make_shared<DialoguesBanc>();
    Dialogues::Installer(dialogues);
    const auto reglesStockees = [&] {
        Requete q = f.Donnees.Base->Selectionner("SELECT COUNT(*) AS n, MAX(id) AS m FROM ventilation_auto");
        return q.Suivante() ? std::pair(q.Entier("n"), q.Entier("m")) : std::pair<qint64, qint64>(-1, -1);
    };
    SondeBoucle sonde;
    double pire = 0;
    int enCours = 0;
    int validees = 0;
    bool toutOuRien = true;
    bool echec = false;
    for (auto _ : etat) {
        etat.PauseTiming();
        const auto [avant, idMax] = reglesStockees();
        auto fenetre = std::make_unique<WndImportVentilations>();
        fenetre->show();
        SondeBoucle::TournerJusqua([&] {
            return !fenetre->TravailEnCours()
                && fenetre->findChild<QTreeView *>(u"Liste"_s)->model()->rowCount() == nombre;
        });
        fenetre->findChild<QComboBox *>(u"ChoixPolitique"_s)->setCurrentIndex(1);
        fenetre->findChild<QPushButton *>(u"BoutonCopier"_s)->click();
        QElapsedTimer attente;
        attente.start();
        SondeBoucle::TournerJusqua([&] { return attente.elapsed() >= etat.range(2); });
        enCours += fenetre->TravailEnCours() ? 1 : 0;
        etat.ResumeTiming();
        auto *fermer = fenetre->findChild<QPushButton *>(u"BoutonFermer"_s);
        std::unique_ptr<WndImportVentilations> suivante;
        const double blocage = sonde.Mesurer(
            [&] {
                fermer->click();
                if (reouvrir) {
                    suivante = std::make_unique<WndImportVentilations>();
                    suivante->show();
                }
            },
            [&] {
                if (fenetre->isVisible() || WndImportVentilations::TravauxLaissesEnCours())
                    return false;
                return !suivante
                    || (!suivante->TravailEnCours()
                        && suivante->findChild<QTreeView *>(u"Liste"_s)->model()->rowCount() == nombre);
            });
        etat.PauseTiming();
        echec = echec || blocage < 0;
        pire = std::max(pire, blocage);
        suivante.reset();
        fenetre.reset();
        const qint64 apres = reglesStockees().first;
        toutOuRien = toutOuRien && (apres == avant || apres == avant + nombre);
        validees += apres == avant + nombre ? 1 : 0;
        f.Donnees.Base->Executer("DELETE FROM ventilation_auto WHERE id > ?", idMax);
        // A result said after the close is shown at a later turn of the loop.
        SondeBoucle::TournerJusqua([] { return false; }, 20);
        etat.ResumeTiming();
    }
    Dialogues::Installer(nullptr);
    if (echec) {
        etat.SkipWithError("the copy window did not close or its copy did not end");
        return;
    }
    etat.counters["blocage_max_ms"] = pire;
    etat.counters["copies_en_cours"] = enCours;
    etat.counters["copies_validees"] = validees;
    etat.counters["tout_ou_rien"] = toutOuRien ? 1 : 0;
}
BENCHMARK(BM_CopieFenetreFermer)
    ->ArgNames({"regles", "longs", "attente_ms", "reouvrir"})
    ->ArgsProduct({{20000}, {1}, {1000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// Opens the copy window as the application does (modal, from the rules window's "Copier vers un autre dossier"),
// presses "Copier" once it lists its rules ("Le copier quand même"), and "Fermer" `FermerApresMs` later, the copy
// under way, the probe started at that press.
class FabriqueCopieFermee : public FabriqueFenetres
{
public:
    SondeBoucle *Sonde = nullptr;
    qint64 Nombre = 0;
    int FermerApresMs = 1000;
    bool CopieEnCours = false;

    std::unique_ptr<QWidget> CreerFenetrePrincipale() override { return nullptr; }
    std::optional<Dossier> SaisirDossier(QWidget *, const std::optional<Dossier> &) override { return {}; }
    std::optional<JournalBanque> SaisirJournal(
        QWidget *, const std::optional<JournalBanque> &, const std::optional<Dossier> &) override
    {
        return {};
    }
    void OuvrirDossiers(QWidget *) override { }
    void OuvrirJournaux(QWidget *) override { }
    void OuvrirVentilations(QWidget *, qint64) override { }
    bool DemanderMotDePasse(QWidget *, const Parametre &) override { return true; }
    void OuvrirParametres(QWidget *) override { }
    void OuvrirPremierLancement(QWidget *) override { }
    void OuvrirApercuImpression(
        QWidget *, std::shared_ptr<RapportPdf>, const QString &, const QString &) override
    {
    }
    void OuvrirAideImportCoala(QWidget *, const LignesLot &) override { }
    void OuvrirRapportErreur(const QString &, const QString &) override { }

    void OuvrirCopieVentilations(QWidget *parent, qint64) override
    {
        WndImportVentilations fenetre(parent);
        QElapsedTimer copie;
        QTimer pilote;
        pilote.setInterval(5);
        QObject::connect(&pilote, &QTimer::timeout, [&] {
            if (!copie.isValid()) {
                if (fenetre.TravailEnCours()
                    || fenetre.findChild<QTreeView *>(u"Liste"_s)->model()->rowCount() != Nombre)
                    return;
                fenetre.findChild<QComboBox *>(u"ChoixPolitique"_s)->setCurrentIndex(1);
                fenetre.findChild<QPushButton *>(u"BoutonCopier"_s)->click();
                copie.start();
                return;
            }
            if (copie.elapsed() < FermerApresMs)
                return;
            pilote.stop();
            CopieEnCours = fenetre.TravailEnCours();
            Sonde->Demarrer();
            fenetre.findChild<QPushButton *>(u"BoutonFermer"_s)->click();
        });
        pilote.start();
        fenetre.exec();
    }
};

// The rules window over two client files of 20,000 rules each (second argument 1: every keyword of 1,000
// characters), its copy window opened from it and closed 1 s into a copy of every rule: the rules window's longest
// stall from the press of "Fermer" until it has read its rules again and the copy that the closed window left has
// ended (rolled back), beside the longest stall a bare witness process noted meanwhile (bench/TemoinMachine.h),
// min / median / max of the iterations ("blocage_max_ms_*", "temoin_max_ms_*"); copies_en_cours counts the closes
// that met the copy under way.
void BM_ReglesApresCopieFermee(benchmark::State &etat)
{
    const qint64 nombre = etat.range(0);
    FenetreOuverte f(nombre, etat.range(1) ? MotCleAuHasard : MotCle);
    auto dialogues = std::make_shared<DialoguesBanc>();
    Dialogues::Installer(dialogues);
    SondeBoucle sonde;
    auto fabrique = std::make_shared<FabriqueCopieFermee>();
    fabrique->Sonde = &sonde;
    fabrique->Nombre = nombre;
    FabriqueFenetres::Installer(fabrique);
    ChargeMachine charge(ChargeMachine::DepuisEnvironnement());
    TemoinMachine temoin;
    std::vector<double> blocages;
    std::vector<double> temoins;
    int enCours = 0;
    bool echec = false;
    auto *liste = f.Controle<QTreeView>("Liste");
    for (auto _ : etat) {
        const qint64 debut = TemoinMachine::Maintenant();
        f.Controle<QPushButton>("BoutonCopierVers")->click();
        // Back from the copy window: the probe runs since "Fermer"; the rules window reads its rules again.
        QElapsedTimer apres;
        SondeBoucle::TournerJusqua([&] {
            if (WndImportVentilations::TravauxLaissesEnCours() || f.Fenetre->TravailEnCours()
                || liste->model()->rowCount() != nombre)
                return false;
            if (!apres.isValid())
                apres.start();
            return apres.elapsed() >= 50;
        });
        sonde.Arreter();
        blocages.push_back(sonde.BlocageMaxMs());
        temoins.push_back(temoin.PlusLongEcartMs(debut, TemoinMachine::Maintenant()));
        enCours += fabrique->CopieEnCours ? 1 : 0;
        echec = echec || liste->model()->rowCount() != nombre;
    }
    FabriqueFenetres::Installer(nullptr);
    Dialogues::Installer(nullptr);
    if (echec) {
        etat.SkipWithError("the rules window did not list its rules again");
        return;
    }
    MesuresRepetees::Resumer(etat, "blocage_max_ms", blocages);
    MesuresRepetees::Resumer(etat, "temoin_max_ms", temoins);
    etat.counters["copies_en_cours"] = enCours;
    MesuresRepetees::NoterCharge(etat);
}
BENCHMARK(BM_ReglesApresCopieFermee)
    ->ArgNames({"regles", "longs"})
    ->Args({20000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_RapportConflits(benchmark::State &etat)
{
    QList<RegleVentilation> regles;
    for (qint64 i = 0; i < etat.range(0); ++i) {
        RegleVentilation regle;
        regle.Id = i + 1;
        regle.Declencheur = MotCleConflits(i);
        regle.CompteAffectation = u"606100"_s;
        regle.AppliquerNormalisation();
        regles.append(regle);
    }
    qint64 paires = 0;
    qint64 jamais = 0;
    double premiere = -1;
    for (auto _ : etat) {
        QElapsedTimer chrono;
        chrono.start();
        const AnalyseRegles::RapportConflits rapport = AnalyseRegles::ConstruireRapportConflits(regles);
        paires = rapport.Nombre;
        jamais = rapport.NombreJamaisAppliquees;
        benchmark::DoNotOptimize(rapport.Texte.constData());
        if (premiere < 0)
            premiere = static_cast<double>(chrono.nsecsElapsed()) / 1e6;
    }
    etat.counters["paires"] = static_cast<double>(paires);
    etat.counters["jamais_appliquees"] = static_cast<double>(jamais);
    // The first analysis of the process, on memory not yet taken from the system.
    etat.counters["premiere_ms"] = premiere;
}
BENCHMARK(BM_RapportConflits)->Arg(5000)->Unit(benchmark::kMillisecond);

// Every rule of a 5,000-rule source copied into a target that already holds 5,000 rules (half of the keywords
// in common), under one policy; the target is put back between two copies.
void BM_Copie(benchmark::State &etat)
{
    const qint64 nombre = etat.range(0);
    const auto politique = static_cast<PolitiqueDoublon>(etat.range(1));
    BaseDeRegles donnees;
    const qint64 source = donnees.NouveauDossier(u"Source"_s);
    const qint64 cible = donnees.NouveauDossier(u"Cible"_s);
    donnees.AjouterRegles(source, nombre);
    donnees.AjouterRegles(cible, nombre, nombre / 2);
    VentilationRepository depot(donnees.Base);
    const QList<RegleVentilation> regles = depot.ListerParDossier(source);
    for (auto _ : etat) {
        etat.PauseTiming();
        donnees.Base->Executer("DELETE FROM ventilation_auto WHERE dossier_id = ?", cible);
        donnees.AjouterRegles(cible, nombre, nombre / 2);
        etat.ResumeTiming();
        if (depot.Copier(regles, cible, politique) < 0)
            etat.SkipWithError(depot.DerniereErreur().toStdString().c_str());
    }
}
BENCHMARK(BM_Copie)
    ->ArgsProduct({{5000}, {0, 1, 2}})
    ->ArgNames({"regles", "politique"})
    ->Unit(benchmark::kMillisecond);

} // namespace
