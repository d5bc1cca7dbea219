// The list windows of client files and bank journals on large bases: one search keystroke, one header click and
// the printed list of 20,000 client files; a change of the client-file filter and one search keystroke over
// 50,000 journals of 5,000 client files; the printed list of one client file whose name is 1 MiB long. Each figure
// includes the redisplay (the events that follow are processed).

#include "storage/Connexion.h"
#include "storage/Environnement.h"
#include "storage/JournalBanqueRepository.h"
#include "storage/MigrationRunner.h"
#include "storage/Transaction.h"
#include "ui/clients/WndDossiers.h"
#include "ui/clients/WndJournaux.h"
#include "ui/common/Dialogues.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Answers every save-file dialog with one path and every question with "cancel".
class DialoguesBanc : public Dialogues
{
public:
    QString Fichier;
    void Message(QWidget *, const QString &, const QString &) override { }
    Bouton Demander(QWidget *, const MessageDialogue &) override { return Bouton::Annuler; }
    QString ChoisirFichierAOuvrir(QWidget *, const QString &, const QString &, const QString &) override
    {
        return {};
    }

protected:
    QString OuvrirEnregistrement(
        QWidget *, const QString &, const QString &, const QString &, const QString &) override
    {
        return Fichier;
    }
    QString OuvrirChoixDossier(QWidget *, const QString &, const QString &) override { return {}; }
};

// A migrated database in a temporary folder, installed as the program's database.
struct Base
{
    QTemporaryDir dossier;
    Base(qsizetype nombreDossiers, qsizetype journauxParDossier)
    {
        Environnement::Base = Connexion::OuvrirBase(dossier.path());
        MigrationRunner(Environnement::Base).Appliquer();
        Connexion &c = *Environnement::Base;
        Transaction t(c);
        for (qsizetype d = 0; d < nombreDossiers; ++d) {
            const QString nom
                = (d % 3 ? u"SARL Client "_s : u"Société Élève "_s) + QString::number(d * 7919 % 100003);
            const qint64 id
                = c.Executer("INSERT INTO dossier (raison_sociale, compte_attente, actif) VALUES (?, ?, ?)",
                       nom, u"4710"_s + QString::number(d % 100), d % 5 != 0)
                      .DernierId;
            for (qsizetype j = 0; j < journauxParDossier; ++j)
                c.Executer(
                    "INSERT INTO journal_banque (dossier_id, nom_journal, code_journal, compte_banque) "
                    "VALUES (?, ?, ?, ?)",
                    id, u"Banque "_s + QString::number(j * 31 % 97), u"BQ"_s + QString::number(j),
                    u"5121"_s + QString::number(j));
        }
        t.Valider();
    }
    ~Base() { Environnement::Base.reset(); }
};

template <typename T> T *Controle(QWidget *f, const char *nom)
{
    return f->findChild<T *>(QString::fromLatin1(nom));
}

void BM_DossiersFrappeRecherche(benchmark::State &etat)
{
    Base base(20000, 0);
    WndDossiers fenetre;
    fenetre.show();
    QApplication::processEvents();
    auto *champ = Controle<QLineEdit>(&fenetre, "ChampRecherche");
    bool court = false;
    for (auto _ : etat) {
        champ->setText((court = !court) ? u"cli"_s : u"clie"_s);
        QApplication::processEvents();
    }
    etat.counters["lignes"] = static_cast<double>(fenetre.Lignes().NombreAffiches());
}
BENCHMARK(BM_DossiersFrappeRecherche)->Unit(benchmark::kMillisecond);

void BM_DossiersTriColonne(benchmark::State &etat)
{
    Base base(20000, 0);
    WndDossiers fenetre;
    fenetre.show();
    QApplication::processEvents();
    QHeaderView *entete = Controle<QTableView>(&fenetre, "Liste")->horizontalHeader();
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
        fenetre.show();
        QApplication::processEvents();
        QHeaderView *entete = Controle<QTableView>(&fenetre, "Liste")->horizontalHeader();
        etat.ResumeTiming();
        Q_EMIT entete->sectionClicked(1);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_DossiersPremierTri)->Unit(benchmark::kMillisecond)->Iterations(10);

// The printed list of 20,000 client files; argument 0: the report built only (the save dialog cancelled),
// 1: built and saved.
void BM_DossiersImpression(benchmark::State &etat)
{
    Base base(20000, 0);
    auto dialogues = std::make_shared<DialoguesBanc>();
    if (etat.range(0) != 0)
        dialogues->Fichier = base.dossier.filePath(u"dossiers_clients.pdf"_s);
    Dialogues::Installer(dialogues);
    WndDossiers fenetre;
    fenetre.show();
    QApplication::processEvents();
    auto *imprimer = Controle<QPushButton>(&fenetre, "BoutonImprimer");
    for (auto _ : etat)
        imprimer->click();
    Dialogues::Installer(nullptr);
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
    auto dialogues = std::make_shared<DialoguesBanc>();
    dialogues->Fichier = base.dossier.filePath(u"dossiers_clients.pdf"_s);
    Dialogues::Installer(dialogues);
    WndDossiers fenetre;
    fenetre.show();
    QApplication::processEvents();
    auto *imprimer = Controle<QPushButton>(&fenetre, "BoutonImprimer");
    for (auto _ : etat)
        imprimer->click();
    Dialogues::Installer(nullptr);
}
BENCHMARK(BM_DossiersImpressionNomDunMio)->Unit(benchmark::kMillisecond);

void BM_JournauxChangementFiltre(benchmark::State &etat)
{
    Base base(5000, 10);
    WndJournaux fenetre;
    fenetre.show();
    QApplication::processEvents();
    auto *filtre = Controle<QComboBox>(&fenetre, "FiltreDossier");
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
    fenetre.show();
    QApplication::processEvents();
    auto *filtre = Controle<QComboBox>(&fenetre, "FiltreDossier");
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
    fenetre.show();
    QApplication::processEvents();
    auto *champ = Controle<QLineEdit>(&fenetre, "ChampRecherche");
    bool court = false;
    for (auto _ : etat) {
        champ->setText((court = !court) ? u"ban"_s : u"banq"_s);
        QApplication::processEvents();
    }
    etat.counters["lignes"] = static_cast<double>(fenetre.Lignes().NombreAffiches());
}
BENCHMARK(BM_JournauxFrappeRecherche)->Unit(benchmark::kMillisecond);

} // namespace
