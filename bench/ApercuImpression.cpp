// The print-preview window on the batch preview report of 20,000 entry lines (488 A4 pages), the report built
// beforehand as the main window builds it on its worker: the longest stall of the window's event loop
// ("blocage_max_ms", SondeBoucle) from show() until the document is shown and the window has painted it, and
// from the press of "Enregistrer en PDF" until the outcome is shown; with the whole time of each ("duree_ms").

#include "DialoguesBanc.h"
#include "EcrituresBanc.h"
#include "SondeBoucle.h"
#include "outputs/ApercuEcritures.h"
#include "outputs/RapportPdf.h"
#include "ui/common/DossierTemporairePrive.h"
#include "ui/common/WndApercuImpression.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPdfDocument>
#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

std::shared_ptr<RapportPdf> Apercu(qsizetype lignes)
{
    const QList<LigneEcriture> ecritures = EcrituresBanc::Lignes(lignes);
    const LotTraitement lot = EcrituresBanc::Lot(ecritures);
    return ApercuEcritures::ConstruireApercu(&lot, ecritures, u"SARL Dupont"_s, u"Banque"_s);
}

// Turns the loop a further 300 ms once the work is over, so that the painting of the first pages is measured too.
std::function<bool()> FiniPuisPeint(const WndApercuImpression &fenetre)
{
    auto fin = std::make_shared<QElapsedTimer>();
    return [&fenetre, fin] {
        if (fenetre.TravailEnCours())
            return false;
        if (!fin->isValid())
            fin->start();
        return fin->elapsed() >= 300;
    };
}

void BM_ApercuOuverture(benchmark::State &etat)
{
    QTemporaryDir temporaire;
    DossierTemporairePrive::Remplacer(temporaire.path());
    const std::shared_ptr<RapportPdf> rapport = Apercu(etat.range(0));
    SondeBoucle sonde;
    double blocageMax = 0;
    double duree = 0;
    int pages = 0;
    for (auto _ : etat) {
        WndApercuImpression fenetre;
        fenetre.Preparer(rapport, u"État des écritures — lot REF-BENCH"_s, u"lot.pdf"_s);
        QElapsedTimer chrono;
        chrono.start();
        blocageMax = std::max(blocageMax, sonde.Mesurer([&] { fenetre.show(); }, FiniPuisPeint(fenetre)));
        duree = static_cast<double>(chrono.nsecsElapsed()) / 1e6 - 300;
        pages = fenetre.Document()->pageCount();
        fenetre.close();
    }
    DossierTemporairePrive::Remplacer(std::nullopt);
    if (pages < 400) {
        etat.SkipWithError("the preview was not shown");
        return;
    }
    etat.counters["blocage_max_ms"] = blocageMax;
    etat.counters["duree_ms"] = duree;
    etat.counters["pages"] = pages;
}
BENCHMARK(BM_ApercuOuverture)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ApercuEnregistrerPdf(benchmark::State &etat)
{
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
}
BENCHMARK(BM_ApercuEnregistrerPdf)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
