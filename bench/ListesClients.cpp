// The list windows of client files and bank journals on large bases: one search keystroke, one header click and
// the printed list of 20,000 client files; a change of the client-file filter and one search keystroke over
// 50,000 journals of 5,000 client files; the printed list of one client file whose name is 1 MiB long. Each figure
// includes the redisplay (the events that follow are processed).
//
// The benchmarks named ...Blocage measure how long the window's event loop could not turn while the work ran
// (counter blocage_max_ms, a 1 ms timer probe): the printed lists of 20,000 client files, of 20,000 journals and
// of 20,000 journals whose four texts hold 1,000 characters, each built and saved on the window's worker; the
// journal list filtered to "Tous les dossiers" over 50,000 journals, read on a thread; the opening of each list
// window over 20,000 rows, their texts short or of 1,000 characters, from show() until the rows are drawn; and the
// first search keystroke over 20,000 client files.

#include "DialoguesBanc.h"
#include "SondeBoucle.h"
#include "storage/Connexion.h"
#include "storage/Environnement.h"
#include "storage/JournalBanqueRepository.h"
#include "storage/MigrationRunner.h"
#include "storage/Transaction.h"
#include "ui/clients/WndDossiers.h"
#include "ui/clients/WndJournaux.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// A text of n characters made of words.
QString TexteLong(qsizetype n)
{
    QString texte;
    while (texte.size() < n)
        texte += u"Société civile immobilière des Jardins "_s;
    texte.truncate(n);
    return texte;
}

// A migrated database in a temporary folder, installed as the program's database.
struct Base
{
    QTemporaryDir dossier;
    // `longueur` above 0: every company name, journal name, code and bank account holds that many characters.
    Base(qsizetype nombreDossiers, qsizetype journauxParDossier, qsizetype longueur = 0)
    {
        Environnement::Base = Connexion::OuvrirBase(dossier.path());
        MigrationRunner(Environnement::Base).Appliquer();
        Connexion &c = *Environnement::Base;
        Transaction t(c);
        for (qsizetype d = 0; d < nombreDossiers; ++d) {
            QString nom
                = (d % 3 ? u"SARL Client "_s : u"Société Élève "_s) + QString::number(d * 7919 % 100003);
            if (longueur > 0)
                nom = QString(nom + u' ' + TexteLong(longueur)).left(longueur);
            const qint64 id
                = c.Executer("INSERT INTO dossier (raison_sociale, compte_attente, actif) VALUES (?, ?, ?)",
                       nom, u"4710"_s + QString::number(d % 100), d % 5 != 0)
                      .DernierId;
            for (qsizetype j = 0; j < journauxParDossier; ++j) {
                QString nomJournal = u"Banque "_s + QString::number(j * 31 % 97);
                QString code = u"BQ"_s + QString::number(j);
                QString compte = u"5121"_s + QString::number(j);
                if (longueur > 0) {
                    nomJournal = QString(nomJournal + u' ' + TexteLong(longueur)).left(longueur);
                    code = QString(code + u' ' + TexteLong(longueur)).left(longueur);
                    compte = QString(compte + u' ' + TexteLong(longueur)).left(longueur);
                }
                c.Executer(
                    "INSERT INTO journal_banque (dossier_id, nom_journal, code_journal, compte_banque) "
                    "VALUES (?, ?, ?, ?)",
                    id, nomJournal, code, compte);
            }
        }
        t.Valider();
    }
    ~Base() { Environnement::Base.reset(); }
};

template <typename T> T *Controle(QWidget *f, const char *nom)
{
    return f->findChild<T *>(QString::fromLatin1(nom));
}

// The window shown and its first events processed: its control named `nom`.
template <typename T> T *Montrer(QWidget &fenetre, const char *nom)
{
    fenetre.show();
    QApplication::processEvents();
    return Controle<T>(&fenetre, nom);
}

// The window shown, its save dialog answering `fichier` (none: cancelled) and every question "cancel": its
// "Imprimer" button, ready to be pressed.
QPushButton *PreparerImpression(FenetreListe &fenetre, const QString &fichier)
{
    auto dialogues = std::make_shared<DialoguesBanc>();
    dialogues->Fichier = fichier;
    dialogues->Reponse = Dialogues::Bouton::Annuler;
    Dialogues::Installer(dialogues);
    return Montrer<QPushButton>(fenetre, "BoutonImprimer");
}

// One search keystroke after another, the search text alternating between `texteCourt` and `texteLong`.
template <typename Fenetre>
void MesurerFrappe(
    benchmark::State &etat, Fenetre &fenetre, const QString &texteCourt, const QString &texteLong)
{
    auto *champ = Montrer<QLineEdit>(fenetre, "ChampRecherche");
    bool court = false;
    for (auto _ : etat) {
        champ->setText((court = !court) ? texteCourt : texteLong);
        QApplication::processEvents();
    }
    etat.counters["lignes"] = static_cast<double>(fenetre.Lignes().NombreAffiches());
}

// "Imprimer" pressed again and again, each time until the window's worker is done.
void ImprimerJusquauBout(benchmark::State &etat, FenetreListe &fenetre, const QString &fichier)
{
    QPushButton *imprimer = PreparerImpression(fenetre, fichier);
    for (auto _ : etat) {
        imprimer->click(); // built and saved on the window's worker
        SondeBoucle::TournerJusqua([&fenetre] { return !fenetre.ImpressionEnCours(); });
    }
    Dialogues::Installer(nullptr);
}

void BM_DossiersFrappeRecherche(benchmark::State &etat)
{
    Base base(20000, 0);
    WndDossiers fenetre;
    MesurerFrappe(etat, fenetre, u"cli"_s, u"clie"_s);
}
BENCHMARK(BM_DossiersFrappeRecherche)->Unit(benchmark::kMillisecond);

void BM_DossiersTriColonne(benchmark::State &etat)
{
    Base base(20000, 0);
    WndDossiers fenetre;
    QHeaderView *entete = Montrer<QTableView>(fenetre, "Liste")->horizontalHeader();
    int colonne = 0;
    for (auto _ : etat) {
        colonne = colonne == 1 ? 2 : 1; // another column each time: a full ascending sort
        Q_EMIT entete->sectionClicked(colonne);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_DossiersTriColonne)->Unit(benchmark::kMillisecond);

// The first click on a column after the client files were read, when its order is not known yet.
void BM_DossiersPremierTri(benchmark::State &etat)
{
    Base base(20000, 0);
    for (auto _ : etat) {
        etat.PauseTiming();
        WndDossiers fenetre;
        QHeaderView *entete = Montrer<QTableView>(fenetre, "Liste")->horizontalHeader();
        etat.ResumeTiming();
        Q_EMIT entete->sectionClicked(1);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_DossiersPremierTri)->Unit(benchmark::kMillisecond)->Iterations(10);

// The printed list of 20,000 client files, until the window's worker is done; argument 0: the report built only
// (the save dialog cancelled), 1: built and saved.
void BM_DossiersImpression(benchmark::State &etat)
{
    Base base(20000, 0);
    WndDossiers fenetre;
    ImprimerJusquauBout(
        etat, fenetre, etat.range(0) != 0 ? base.dossier.filePath(u"dossiers_clients.pdf"_s) : QString());
}
BENCHMARK(BM_DossiersImpression)
    ->ArgName("enregistre")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// "Imprimer" on a list of one client file whose name is 1 MiB long (1,048,576 characters), cut to its column.
void BM_DossiersImpressionNomDunMio(benchmark::State &etat)
{
    Base base(0, 0);
    QString nom;
    while (nom.size() < (1 << 20))
        nom += u"Société Dupont et Fils "_s;
    nom.truncate(1 << 20);
    Environnement::Base->Executer(
        "INSERT INTO dossier (raison_sociale, compte_attente, actif) VALUES (?, ?, ?)", nom, u"471000"_s, 1);
    WndDossiers fenetre;
    ImprimerJusquauBout(etat, fenetre, base.dossier.filePath(u"dossiers_clients.pdf"_s));
}
BENCHMARK(BM_DossiersImpressionNomDunMio)->Unit(benchmark::kMillisecond);

void BM_JournauxChangementFiltre(benchmark::State &etat)
{
    Base base(5000, 10);
    WndJournaux fenetre;
    auto *filtre = Montrer<QComboBox>(fenetre, "FiltreDossier");
    int ligne = 1;
    for (auto _ : etat) {
        ligne = ligne % 4999 + 1;
        filtre->setCurrentIndex(ligne);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_JournauxChangementFiltre)->Unit(benchmark::kMillisecond);

void BM_JournauxFiltreTousLesDossiers(benchmark::State &etat)
{
    Base base(5000, 10);
    WndJournaux fenetre;
    auto *filtre = Montrer<QComboBox>(fenetre, "FiltreDossier");
    for (auto _ : etat) {
        filtre->setCurrentIndex(1);
        filtre->setCurrentIndex(0); // every journal of every client file again
        QApplication::processEvents();
    }
    etat.counters["lignes"] = static_cast<double>(fenetre.Lignes().NombreTous());
}
BENCHMARK(BM_JournauxFiltreTousLesDossiers)->Unit(benchmark::kMillisecond);

// The repository's share of choosing "Tous les dossiers": reading the 50,000 journals with their batch counts.
void BM_JournauxLectureRepository(benchmark::State &etat)
{
    Base base(5000, 10);
    for (auto _ : etat) {
        JournalBanqueRepository depot(Environnement::Base);
        benchmark::DoNotOptimize(depot.ListerAvecComptages(0));
    }
}
BENCHMARK(BM_JournauxLectureRepository)->Unit(benchmark::kMillisecond);

void BM_JournauxFrappeRecherche(benchmark::State &etat)
{
    Base base(5000, 10);
    WndJournaux fenetre;
    MesurerFrappe(etat, fenetre, u"ban"_s, u"banq"_s);
}
BENCHMARK(BM_JournauxFrappeRecherche)->Unit(benchmark::kMillisecond);

// "Imprimer" pressed, the report built and saved on the worker, the window's loop probed until the print is over.
void MesurerImpression(benchmark::State &etat, FenetreListe &fenetre, const QString &fichier)
{
    QPushButton *imprimer = PreparerImpression(fenetre, fichier);
    SondeBoucle sonde;
    double pire = 0;
    for (auto _ : etat) {
        const double blocage = sonde.Mesurer(
            [imprimer] { imprimer->click(); }, [&fenetre] { return !fenetre.ImpressionEnCours(); });
        if (blocage < 0) {
            etat.SkipWithError("impression non terminée");
            break;
        }
        pire = std::max(pire, blocage);
    }
    etat.counters["blocage_max_ms"] = pire;
    etat.counters["lignes"] = static_cast<double>(QFileInfo(fichier).size() > 0 ? 20000 : 0);
    Dialogues::Installer(nullptr);
}

void BM_DossiersImpressionBlocage(benchmark::State &etat)
{
    Base base(20000, 0);
    WndDossiers fenetre;
    MesurerImpression(etat, fenetre, base.dossier.filePath(u"dossiers_clients.pdf"_s));
}
BENCHMARK(BM_DossiersImpressionBlocage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_JournauxImpressionBlocage(benchmark::State &etat)
{
    Base base(2000, 10);
    WndJournaux fenetre;
    MesurerImpression(etat, fenetre, base.dossier.filePath(u"journaux_banque.pdf"_s));
}
BENCHMARK(BM_JournauxImpressionBlocage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// 20,000 journals whose client-file name, journal name, code and bank account hold 1,000 characters each.
void BM_JournauxImpressionTextesLongsBlocage(benchmark::State &etat)
{
    Base base(2000, 10, 1000);
    WndJournaux fenetre;
    MesurerImpression(etat, fenetre, base.dossier.filePath(u"journaux_banque.pdf"_s));
}
BENCHMARK(BM_JournauxImpressionTextesLongsBlocage)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// "Tous les dossiers" chosen again over 50,000 journals of 5,000 client files: the read, then the redisplay.
void BM_JournauxFiltreTousLesDossiersBlocage(benchmark::State &etat)
{
    Base base(5000, 10);
    WndJournaux fenetre;
    auto *filtre = Montrer<QComboBox>(fenetre, "FiltreDossier");
    SondeBoucle sonde;
    double pire = 0;
    for (auto _ : etat) {
        etat.PauseTiming();
        filtre->setCurrentIndex(1);
        QApplication::processEvents();
        etat.ResumeTiming();
        pire = std::max(pire, sonde.Mesurer([filtre] { filtre->setCurrentIndex(0); }, [] { return true; }));
    }
    etat.counters["blocage_max_ms"] = pire;
    etat.counters["lignes"] = static_cast<double>(fenetre.Lignes().NombreTous());
}
BENCHMARK(BM_JournauxFiltreTousLesDossiersBlocage)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();

// The opening of a list window, from show() until the rows are read and drawn: the longest stall of its event
// loop (blocage_max_ms) and the mean time until the rows are drawn (ouverture_ms; the wall-clock figure also
// counts the window's destruction). Argument: the length of every company name, journal name, code and bank
// account (0: short texts).
template <typename Fenetre> void MesurerOuverture(benchmark::State &etat)
{
    SondeBoucle sonde;
    double pire = 0;
    double total = 0;
    qsizetype lignes = 0;
    for (auto _ : etat) {
        Fenetre fenetre;
        bool dessinee = false; // once the rows are there, one more turn of the loop draws them
        QElapsedTimer chrono;
        chrono.start();
        const double blocage = sonde.Mesurer([&fenetre] { fenetre.show(); },
            [&fenetre, &dessinee] {
                return fenetre.Lignes().NombreAffiches() > 0 && std::exchange(dessinee, true);
            });
        total += static_cast<double>(chrono.nsecsElapsed()) / 1e6;
        if (blocage < 0) {
            etat.SkipWithError("ouverture non terminée");
            break;
        }
        pire = std::max(pire, blocage);
        lignes = fenetre.Lignes().NombreAffiches();
    }
    etat.counters["blocage_max_ms"] = pire;
    etat.counters["ouverture_ms"]
        = total / static_cast<double>(std::max<benchmark::IterationCount>(etat.iterations(), 1));
    etat.counters["lignes"] = static_cast<double>(lignes);
}

// Short texts, then texts of 1,000 characters; a few windows each, timed by the wall clock.
void TextesCourtsEtLongs(benchmark::internal::Benchmark *banc)
{
    banc->ArgName("longueur")->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();
}

// 20,000 client files.
void BM_DossiersOuvertureBlocage(benchmark::State &etat)
{
    Base base(20000, 0, etat.range(0));
    MesurerOuverture<WndDossiers>(etat);
}
BENCHMARK(BM_DossiersOuvertureBlocage)->Apply(TextesCourtsEtLongs);

// 20,000 journals of 2,000 client files.
void BM_JournauxOuvertureBlocage(benchmark::State &etat)
{
    Base base(2000, 10, etat.range(0));
    MesurerOuverture<WndJournaux>(etat);
}
BENCHMARK(BM_JournauxOuvertureBlocage)->Apply(TextesCourtsEtLongs);

// The longest stall of a window's first action once its rows are read and drawn: `action` acts on the shown
// window; one more turn of the loop draws its outcome.
template <typename Fenetre, typename Action> void MesurerPremiereAction(benchmark::State &etat, Action action)
{
    SondeBoucle sonde;
    double pire = 0;
    for (auto _ : etat) {
        etat.PauseTiming();
        Fenetre fenetre;
        fenetre.show();
        SondeBoucle::TournerJusqua([&fenetre] { return fenetre.Lignes().NombreAffiches() > 0; });
        QApplication::processEvents();
        etat.ResumeTiming();
        bool dessinee = false;
        pire = std::max(pire,
            sonde.Mesurer([&fenetre, &action] { action(fenetre); },
                [&dessinee] { return std::exchange(dessinee, true); }));
    }
    etat.counters["blocage_max_ms"] = pire;
}

// The first search keystroke after the opening over 20,000 client files, whose searched fields are then compared
// for the first time. Argument: the length of every company name (0: short names).
void BM_DossiersPremiereRechercheBlocage(benchmark::State &etat)
{
    Base base(20000, 0, etat.range(0));
    MesurerPremiereAction<WndDossiers>(
        etat, [](WndDossiers &f) { Controle<QLineEdit>(&f, "ChampRecherche")->setText(u"s"_s); });
}
BENCHMARK(BM_DossiersPremiereRechercheBlocage)->Apply(TextesCourtsEtLongs);

// The first click on the journal-name header after the opening over 20,000 journals, whose names are then ranked
// for the first time (the click returns once they are). Argument: the length of every text (0: short texts).
void BM_JournauxPremierTriBlocage(benchmark::State &etat)
{
    Base base(2000, 10, etat.range(0));
    MesurerPremiereAction<WndJournaux>(etat, [](WndJournaux &f) {
        Q_EMIT Controle<QTableView>(&f, "Liste")->horizontalHeader()->sectionClicked(1);
    });
}
BENCHMARK(BM_JournauxPremierTriBlocage)->Apply(TextesCourtsEtLongs);

} // namespace
