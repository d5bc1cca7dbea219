// The print-preview window on the batch preview report of 20,000 and 1,000,000 entry lines (488 and about 24,400
// A4 pages; a run of 1,000,000 operations, centralised, gives about 1,000,000 lines), the report built beforehand
// as the main window builds it on its worker: the longest stall of the window's event loop ("blocage_max_ms",
// SondeBoucle) from show() until the document is shown and the window has painted its first pages; then
// ("blocage_parcours_ms") while the view is paged down, moved to the middle and to the end of the document, each
// time until the pages in sight are painted, and the window closed; with the whole time of the first part
// ("duree_ms"). The memory the preview adds to the process, over what it held before show(): at its peak
// ("pic_mo", the copy written and loaded included) and at the peak of the showing and browsing alone
// ("pic_affichage_mo"). On a loaded machine a stall includes the time the window's thread waits for a processor;
// "cpu_blocage_max_ms" is the longest processor time the window's thread spent between two turns of its loop, over
// both parts, which the machine's load does not stretch. And from the press of "Enregistrer en PDF" until the
// outcome is shown.

#include "ChargeMachine.h"
#include "DialoguesBanc.h"
#include "EcrituresBanc.h"
#include "MemoireProcessus.h"
#include "MesuresRepetees.h"
#include "SondeBoucle.h"
#include "TemoinMachine.h"
#include "outputs/ApercuEcritures.h"
#include "outputs/RapportPdf.h"
#include "platform/PrioriteFil.h"
#include "ui/common/attente/TacheFond.h"
#include "ui/common/fenetres/DossierTemporairePrive.h"
#include "ui/common/fenetres/VuePagesPdf.h"
#include "ui/common/fenetres/WndApercuImpression.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

std::shared_ptr<RapportPdf> Apercu(qsizetype lignes)
{
    const QList<LigneEcriture> ecritures = EcrituresBanc::Lignes(lignes);
    const LotTraitement lot = EcrituresBanc::Lot(ecritures);
    return ApercuEcritures::ConstruireApercu(&lot, ecritures, u"SARL Dupont"_s, u"Banque"_s);
}

// The iterations QUILLMARE_BANC_ITERATIONS asks for, else `parDefaut`.
benchmark::IterationCount IterationsDemandees(int parDefaut)
{
    bool lu = false;
    const int demandees = qEnvironmentVariableIntValue("QUILLMARE_BANC_ITERATIONS", &lu);
    return lu && demandees > 0 ? demandees : parDefaut;
}

// Beside SondeBoucle: a 1 ms timer that notes the longest processor time of the loop's thread between two ticks.
class SondeProcesseur
{
public:
    SondeProcesseur()
    {
        mTic.setTimerType(Qt::PreciseTimer);
        mTic.setInterval(1);
        QObject::connect(&mTic, &QTimer::timeout, [this] { Noter(); });
        mDernier = SondeBoucle::TempsProcesseurMs();
        mTic.start();
    }
    // Starts counting afresh from now: what the benchmark itself did since the last tick is left out.
    void Reprendre() { mDernier = SondeBoucle::TempsProcesseurMs(); }
    double MaxMs()
    {
        Noter();
        return mMax;
    }

private:
    void Noter()
    {
        const double maintenant = SondeBoucle::TempsProcesseurMs();
        mMax = std::max(mMax, maintenant - mDernier);
        mDernier = maintenant;
    }
    QTimer mTic;
    double mDernier = 0;
    double mMax = 0;
};

// Turns the loop a further 300 ms once the work is over and the pages in sight are painted.
std::function<bool()> FiniPuisPeint(const WndApercuImpression &fenetre)
{
    auto fin = std::make_shared<QElapsedTimer>();
    return [&fenetre, fin] {
        if (fenetre.TravailEnCours()
            || (fenetre.VuePdf()->EtatDocument() == VuePagesPdf::Etat::Affiche
                && !fenetre.VuePdf()->PagesEnVueRendues()))
            return false;
        if (!fin->isValid())
            fin->start();
        return fin->elapsed() >= 300;
    };
}

void BM_ApercuOuverture(benchmark::State &etat)
{
    ChargeMachine charge(ChargeMachine::DepuisEnvironnement());
    QTemporaryDir temporaire;
    DossierTemporairePrive::Remplacer(temporaire.path());
    const std::shared_ptr<RapportPdf> rapport = Apercu(etat.range(0));
    SondeBoucle sonde;
    double blocageMax = 0;
    double blocageParcours = 0;
    double duree = 0;
    double pic = 0;
    double picAffichage = 0;
    double cpuBlocage = 0;
    int pages = 0;
    for (auto _ : etat) {
        SondeProcesseur processeur;
        MemoireProcessus::RemettrePicAuNiveauActuel();
        const double avant = MemoireProcessus::Residente();
        auto fenetre = std::make_unique<WndApercuImpression>();
        fenetre->Preparer(rapport, u"État des écritures — lot REF-BENCH"_s, u"lot.pdf"_s);
        QElapsedTimer chrono;
        chrono.start();
        processeur.Reprendre();
        blocageMax = std::max(blocageMax, sonde.Mesurer([&] { fenetre->show(); }, FiniPuisPeint(*fenetre)));
        duree = static_cast<double>(chrono.nsecsElapsed()) / 1e6 - 300;
        pages = fenetre->VuePdf()->NombrePages();
        pic = std::max(pic, MemoireProcessus::Pic() - avant);

        MemoireProcessus::RemettrePicAuNiveauActuel();
        processeur.Reprendre();
        VuePagesPdf *vue = fenetre->VuePdf();
        QScrollBar *barre = vue->verticalScrollBar();
        const auto peint = [vue] { return vue->PagesEnVueRendues(); };
        sonde.Demarrer();
        for (int i = 0; i < 5; ++i) {
            barre->triggerAction(QAbstractSlider::SliderPageStepAdd);
            SondeBoucle::TournerJusqua(peint);
        }
        for (const int place : {barre->maximum() / 2, barre->maximum()}) {
            barre->setValue(place);
            SondeBoucle::TournerJusqua(peint);
        }
        picAffichage = std::max(picAffichage, MemoireProcessus::Pic() - avant);
        fenetre->BoutonFermer()->click();
        fenetre.reset();
        SondeBoucle::TournerJusqua([] { return false; }, 300);
        sonde.Arreter();
        blocageParcours = std::max(blocageParcours, sonde.BlocageMaxMs());
        cpuBlocage = std::max(cpuBlocage, processeur.MaxMs());
    }
    DossierTemporairePrive::Remplacer(std::nullopt);
    if (pages < 400) {
        etat.SkipWithError("the preview was not shown");
        return;
    }
    etat.counters["blocage_max_ms"] = blocageMax;
    etat.counters["blocage_parcours_ms"] = blocageParcours;
    etat.counters["cpu_blocage_max_ms"] = cpuBlocage;
    etat.counters["duree_ms"] = duree;
    etat.counters["pages"] = pages;
    etat.counters["pic_mo"] = pic / (1024.0 * 1024.0);
    etat.counters["pic_affichage_mo"] = picAffichage / (1024.0 * 1024.0);
    MesuresRepetees::NoterCharge(etat);
}
BENCHMARK(BM_ApercuOuverture)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);
// 1,000,000 lines make 24,391 pages (a centralised 1,000,000-operation run); 2,000,000 make 48,781 (the same run
// without centralisation); 125,000 (about 3,050 pages) make a preview of thousands of pages small enough to run
// under a thread checker.
BENCHMARK(BM_ApercuOuverture)
    ->Arg(125000)
    ->Arg(1000000)
    ->Arg(2000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_ApercuEnregistrerPdf(benchmark::State &etat)
{
    ChargeMachine charge(ChargeMachine::DepuisEnvironnement());
    QTemporaryDir temporaire;
    DossierTemporairePrive::Remplacer(temporaire.path());
    auto dialogues = std::make_shared<DialoguesBanc>();
    dialogues->Fichier = temporaire.filePath(u"lot.pdf"_s);
    Dialogues::Installer(dialogues);
    WndApercuImpression fenetre;
    fenetre.Preparer(Apercu(etat.range(0)), u"État des écritures — lot REF-BENCH"_s, u"lot.pdf"_s);
    fenetre.show();
    SondeBoucle::TournerJusqua([&] { return !fenetre.TravailEnCours(); });
    SondeBoucle sonde;
    double blocageMax = 0;
    double duree = 0;
    for (auto _ : etat) {
        QElapsedTimer chrono;
        chrono.start();
        blocageMax = std::max(blocageMax,
            sonde.Mesurer(
                [&] { fenetre.BoutonEnregistrer()->click(); }, [&] { return !fenetre.TravailEnCours(); }));
        duree = static_cast<double>(chrono.nsecsElapsed()) / 1e6;
    }
    fenetre.close();
    Dialogues::Installer(nullptr);
    DossierTemporairePrive::Remplacer(std::nullopt);
    if (dialogues->Messages.value(0) != u"Le document a été enregistré.\n\n"_s + dialogues->Fichier) {
        etat.SkipWithError("the document was not saved");
        return;
    }
    etat.counters["blocage_max_ms"] = blocageMax;
    etat.counters["duree_ms"] = duree;
    etat.counters["octets"] = static_cast<double>(QFileInfo(dialogues->Fichier).size());
    MesuresRepetees::NoterCharge(etat);
}
BENCHMARK(BM_ApercuEnregistrerPdf)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The preview of a large batch as the user meets it, once per iteration, each figure given as min / median / max
// of the iterations: from the press of "Aperçu avant impression" (the report built on a worker, as the main window
// builds it) until the window is shown, its PDF written and loaded, its first pages painted and browsed to the
// middle and the end (blocage_apercu_ms, duree_apercu_ms); "Enregistrer en PDF" from the press until the outcome
// is said (blocage_enregistrer_ms, duree_enregistrer_ms); then "Enregistrer en PDF" pressed again and "Fermer"
// pressed a second (second argument, in milliseconds) into that save, from the press of "Fermer" until the save
// left to its thread has ended and its outcome has been said over the window beneath (blocage_fermer_ms; the
// close itself, from the press until the window is gone, fermeture_ms). Every stall is the longest gap of the
// window's event loop (SondeBoucle). With QUILLMARE_BANC_CHARGE=1 the machine is loaded (ChargeMachine). Beside
// each, a bare process notes the machine's own stalls (TemoinMachine): its longest during the measure
// (temoin_apercu_ms, temoin_enregistrer_ms, temoin_fermer_ms) and, on the iteration's line, its longest at the
// moment of the window's longest stall ("au blocage"), which tells a stall of the machine from one of the window.
void BM_ApercuGrandParcours(benchmark::State &etat)
{
    ChargeMachine charge(ChargeMachine::DepuisEnvironnement());
    QTemporaryDir temporaire;
    DossierTemporairePrive::Remplacer(temporaire.path());
    auto dialogues = std::make_shared<DialoguesBanc>();
    Dialogues::Installer(dialogues);
    const QList<LigneEcriture> ecritures = EcrituresBanc::Lignes(etat.range(0));
    const LotTraitement lot = EcrituresBanc::Lot(ecritures);
    QWidget dessous;
    dessous.resize(400, 300);
    dessous.show();
    SondeBoucle sonde;
    TemoinMachine temoin;
    std::vector<double> blocageApercu, dureeApercu, blocageEnregistrer, dureeEnregistrer, blocageFermer,
        fermeture, temoinApercu, temoinEnregistrer, temoinFermer;
    // The witness's longest stall during the measure that began at `debut`, and at the probe's longest gap.
    std::vector<double> temoinAuBlocage;
    const auto noterTemoin = [&](std::vector<double> &pendant, qint64 debut) {
        pendant.push_back(temoin.PlusLongEcartMs(debut, TemoinMachine::Maintenant()));
        temoinAuBlocage.push_back(temoin.PlusLongEcartMs(sonde.DebutBlocageMaxNs(), sonde.FinBlocageMaxNs()));
    };
    int pages = 0;
    QString echec;
    for (auto _ : etat) {
        dialogues->Messages.clear();
        temoinAuBlocage.clear();
        QElapsedTimer chrono;
        chrono.start();
        qint64 debut = TemoinMachine::Maintenant();
        sonde.Demarrer();
        std::shared_ptr<RapportPdf> rapport;
        std::atomic<bool> construit {false};
        std::thread construction([&] {
            // Below the window's priority, as the main window's worker builds it.
            PrioriteFil::AbaisserFilCourant();
            rapport = ApercuEcritures::ConstruireApercu(&lot, ecritures, u"SARL Dupont"_s, u"Banque"_s);
            construit = true;
        });
        SondeBoucle::TournerJusqua([&] { return construit.load(); });
        SondeBoucle::Jalon("rapport construit");
        auto fenetre = std::make_unique<WndApercuImpression>(&dessous);
        fenetre->Preparer(rapport, u"État des écritures — lot REF-BENCH"_s, u"lot.pdf"_s);
        TacheFond::Liberer(std::exchange(rapport, nullptr));
        fenetre->show();
        SondeBoucle::TournerJusqua(FiniPuisPeint(*fenetre));
        SondeBoucle::Jalon("aperçu chargé et peint");
        pages = fenetre->VuePdf()->NombrePages();
        VuePagesPdf *vue = fenetre->VuePdf();
        QScrollBar *barre = vue->verticalScrollBar();
        for (const int place : {barre->maximum() / 2, barre->maximum()}) {
            barre->setValue(place);
            SondeBoucle::TournerJusqua([vue] { return vue->PagesEnVueRendues(); });
        }
        sonde.Arreter();
        SondeBoucle::Jalon("parcouru ; enregistrement");
        noterTemoin(temoinApercu, debut);
        construction.join();
        blocageApercu.push_back(sonde.BlocageMaxMs());
        dureeApercu.push_back(static_cast<double>(chrono.nsecsElapsed()) / 1e6 - 300);

        dialogues->Fichier = temporaire.filePath(u"lot.pdf"_s);
        chrono.restart();
        debut = TemoinMachine::Maintenant();
        blocageEnregistrer.push_back(sonde.Mesurer([&] { fenetre->BoutonEnregistrer()->click(); },
            [&] { return !fenetre->TravailEnCours() && !dialogues->Messages.isEmpty(); }));
        dureeEnregistrer.push_back(static_cast<double>(chrono.nsecsElapsed()) / 1e6);
        SondeBoucle::Jalon("enregistré");
        noterTemoin(temoinEnregistrer, debut);
        if (dialogues->Messages.value(0) != u"Le document a été enregistré.\n\n"_s + dialogues->Fichier)
            echec = u"the document was not saved"_s;

        dialogues->Messages.clear();
        dialogues->Fichier = temporaire.filePath(u"lot-ferme.pdf"_s);
        fenetre->BoutonEnregistrer()->click();
        QElapsedTimer attente;
        attente.start();
        SondeBoucle::TournerJusqua([&] { return attente.elapsed() >= etat.range(1); });
        if (!fenetre->TravailEnCours())
            echec = u"the save was over before the close"_s;
        double ferme = 0;
        SondeBoucle::Jalon("fermeture");
        debut = TemoinMachine::Maintenant();
        blocageFermer.push_back(sonde.Mesurer(
            [&] {
                QElapsedTimer duree;
                duree.start();
                fenetre->BoutonFermer()->click();
                fenetre.reset();
                ferme = static_cast<double>(duree.nsecsElapsed()) / 1e6;
            },
            [&] { return !dialogues->Messages.isEmpty(); }));
        fermeture.push_back(ferme);
        SondeBoucle::Jalon("fermé, enregistrement dit");
        noterTemoin(temoinFermer, debut);
        if (dialogues->Messages != QStringList {u"Le document a été enregistré.\n\n"_s + dialogues->Fichier})
            echec = u"the save left at the close was not said once"_s;
        // Each iteration takes minutes: its figures are written as it ends.
        std::fprintf(stderr,
            "iteration: blocage_apercu_ms %.1f duree_apercu_ms %.0f blocage_enregistrer_ms %.1f "
            "duree_enregistrer_ms %.0f blocage_fermer_ms %.1f fermeture_ms %.1f charge_moyenne %.2f\n"
            "  témoin: pendant %.1f / %.1f / %.1f ms, au blocage %.1f / %.1f / %.1f ms\n",
            blocageApercu.back(), dureeApercu.back(), blocageEnregistrer.back(), dureeEnregistrer.back(),
            blocageFermer.back(), fermeture.back(), ChargeMachine::ChargeMoyenne(), temoinApercu.back(),
            temoinEnregistrer.back(), temoinFermer.back(), temoinAuBlocage.at(0), temoinAuBlocage.at(1),
            temoinAuBlocage.at(2));
    }
    Dialogues::Installer(nullptr);
    DossierTemporairePrive::Remplacer(std::nullopt);
    if (pages < 400)
        echec = u"the preview was not shown"_s;
    if (!echec.isEmpty()) {
        etat.SkipWithError(echec.toStdString().c_str());
        return;
    }
    MesuresRepetees::Resumer(etat, "blocage_apercu_ms", blocageApercu);
    MesuresRepetees::Resumer(etat, "duree_apercu_ms", dureeApercu);
    MesuresRepetees::Resumer(etat, "blocage_enregistrer_ms", blocageEnregistrer);
    MesuresRepetees::Resumer(etat, "duree_enregistrer_ms", dureeEnregistrer);
    MesuresRepetees::Resumer(etat, "blocage_fermer_ms", blocageFermer);
    MesuresRepetees::Resumer(etat, "fermeture_ms", fermeture);
    MesuresRepetees::Resumer(etat, "temoin_apercu_ms", temoinApercu);
    MesuresRepetees::Resumer(etat, "temoin_enregistrer_ms", temoinEnregistrer);
    MesuresRepetees::Resumer(etat, "temoin_fermer_ms", temoinFermer);
    etat.counters["pages"] = pages;
    MesuresRepetees::NoterCharge(etat);
}
// 60,000 lines (about 1,460 pages) make a preview small enough to run under a thread checker. Three iterations,
// or as many as QUILLMARE_BANC_ITERATIONS says (one to trace a stall, five to try the preview more times).
BENCHMARK(BM_ApercuGrandParcours)
    ->Args({60000, 300})
    ->Args({1000000, 1000})
    ->ArgNames({"lignes", "fermer_apres_ms"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(IterationsDemandees(3));

} // namespace
