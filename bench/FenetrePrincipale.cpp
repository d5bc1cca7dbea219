// The main window on large data: the choice page filled from 10,000 client files and 20,000 bank journals, one
// client file chosen (its journals read again), and the event loop's longest stall while a run of 100,000
// operations with 1,000 keyword rules goes on and its 200,000 entry lines are shown, while the options page
// counts a statement of 600,000 operations, and while 300,000 entry lines are exported to Excel; and a big run
// through the window (up to 1,000,000 operations): the longest time its progress bar stands still, the longest
// stall while its "Aperçu avant impression" closes, and after "Nouveau traitement"; and the same big run alone,
// on a machine as quiet as it gets and then loaded (bench/ChargeMachine.h, QUILLMARE_BANC_CHARGE=1).

#include "ChargeMachine.h"
#include "GenerateurReleves.h"
#include "MemoireProcessus.h"
#include "MesuresRepetees.h"
#include "SondeBoucle.h"
#include "TemoinMachine.h"
#include "storage/Connexion.h"
#include "storage/Environnement.h"
#include "storage/MigrationRunner.h"
#include "storage/Transaction.h"
#include "ui/common/Dialogues.h"
#include "ui/common/FabriqueFenetres.h"
#include "ui/common/fenetres/ClientHttp.h"
#include "ui/common/fenetres/MiseAJour.h"
#include "ui/common/fenetres/VuePagesPdf.h"
#include "ui/common/fenetres/WndAideImportCoala.h"
#include "ui/common/fenetres/WndApercuImpression.h"
#include "ui/main/ModeleApercu.h"
#include "ui/main/WndMain.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// No network: the update check of the opening stays under way.
class ClientMuet : public ClientHttp
{
public:
    void EnvoyerGet(const QUrl &, std::chrono::milliseconds, QuandReponse, QuandErreur) override { }
};

// Answers every open-file dialog with one path.
class DialoguesBanc : public Dialogues
{
public:
    QString Fichier;
    void Message(QWidget *, const QString &, const QString &) override { }
    Bouton Demander(QWidget *, const MessageDialogue &) override { return Bouton::Annuler; }
    QString ChoisirFichierAOuvrir(QWidget *, const QString &, const QString &, const QString &) override
    {
        return Fichier;
    }

protected:
    QString OuvrirEnregistrement(
        QWidget *, const QString &, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QString OuvrirChoixDossier(QWidget *, const QString &, const QString &) override { return {}; }
};

struct Donnees
{
    QTemporaryDir Dossier;
    std::shared_ptr<DialoguesBanc> Dialogues = std::make_shared<DialoguesBanc>();

    Donnees()
    {
        Environnement::Base = Connexion::OuvrirBase(Dossier.path());
        MigrationRunner(Environnement::Base).Appliquer();
        Environnement::Base->Executer("UPDATE parametre SET assistant_termine = 1");
        ::Dialogues::Installer(Dialogues);
        MiseAJour::RemplacerClientHttp([] { return std::make_unique<ClientMuet>(); });
    }
    ~Donnees()
    {
        MiseAJour::Reinitialiser();
        MiseAJour::RemplacerClientHttp(nullptr);
        ::Dialogues::Installer(nullptr);
        Environnement::Base.reset();
    }

    // `nbDossiers` client files of `journauxParDossier` journals each (one in five journals inactive).
    void Remplir(qint64 nbDossiers, qint64 journauxParDossier)
    {
        Transaction t(*Environnement::Base);
        Requete dossier = Environnement::Base->Preparer(
            "INSERT INTO dossier (raison_sociale, compte_attente, actif) VALUES (?, '471000', ?)");
        Requete journal
            = Environnement::Base->Preparer("INSERT INTO journal_banque (dossier_id, nom_journal, "
                                            "code_journal, compte_banque, actif) VALUES (?, ?, ?, ?, ?)");
        for (qint64 i = 0; i < nbDossiers; ++i) {
            dossier.LierTout(u"Société %1 SARL"_s.arg(i, 5, 10, QLatin1Char('0')), i % 10 != 9);
            dossier.Executer();
            const qint64 id = Environnement::Base->DernierIdInsere();
            for (qint64 j = 0; j < journauxParDossier; ++j) {
                journal.LierTout(
                    id, u"Banque %1"_s.arg(j), u"B%1"_s.arg(j), u"5120%1"_s.arg(j), (i + j) % 5 != 4);
                journal.Executer();
            }
        }
        t.Valider();
    }
};

std::unique_ptr<WndMain> OuvrirFenetre()
{
    auto fenetre = std::make_unique<WndMain>();
    fenetre->show();
    while (!fenetre->windowTitle().startsWith(u"Quillmare "_s))
        QApplication::processEvents();
    return fenetre;
}

void BM_RemplirPageDeChoix(benchmark::State &etat)
{
    Donnees donnees;
    donnees.Remplir(10000, 2);
    auto fenetre = OuvrirFenetre();
    auto *accueil = fenetre->findChild<QPushButton *>(u"BoutonGestionAccueil"_s);
    auto *choix = fenetre->findChild<QComboBox *>(u"ChoixDossier"_s);
    for (auto _ : etat) {
        // The management page's "Retour à l'accueil": both lists read again and rebuilt.
        accueil->click();
        benchmark::DoNotOptimize(choix->count());
    }
    etat.counters["dossiers"] = choix->count() - 1;
}
BENCHMARK(BM_RemplirPageDeChoix)->Unit(benchmark::kMillisecond);

void BM_ChoisirUnDossier(benchmark::State &etat)
{
    Donnees donnees;
    donnees.Remplir(10000, 2);
    auto fenetre = OuvrirFenetre();
    auto *choix = fenetre->findChild<QComboBox *>(u"ChoixDossier"_s);
    auto *journaux = fenetre->findChild<QComboBox *>(u"ChoixJournal"_s);
    int ligne = 1;
    for (auto _ : etat) {
        ligne = ligne % (choix->count() - 1) + 1;
        choix->setCurrentIndex(ligne);
        benchmark::DoNotOptimize(journaux->count());
    }
}
BENCHMARK(BM_ChoisirUnDossier)->Unit(benchmark::kMillisecond);

// A QIF statement of `nbOperations` operations in the data folder, one client file with its bank journal and
// 1,000 keyword rules; the dialogs answer with the statement. False when the statement could not be written.
bool PreparerReleve(Donnees &donnees, qint64 nbOperations)
{
    const QString fichier = donnees.Dossier.filePath(u"releve.qif"_s);
    {
        QFile f(fichier);
        const QByteArray contenu
            = GenerateurReleves::Generer(GenerateurReleves::FormatGenere::Qif, nbOperations, 42).Contenu;
        if (!f.open(QIODevice::WriteOnly) || f.write(contenu) != contenu.size())
            return false;
    }
    donnees.Dialogues->Fichier = fichier;
    const qint64 dossierId
        = Environnement::Base
              ->Executer("INSERT INTO dossier (raison_sociale, compte_attente) VALUES ('Banc', '471000')")
              .DernierId;
    Environnement::Base->Executer("INSERT INTO journal_banque (dossier_id, nom_journal, code_journal, "
                                  "compte_banque) VALUES (?, 'Banque', "
                                  "'BQ', '512000')",
        dossierId);
    const QStringList libelles = GenerateurReleves::GenererLibelles(20000, 7);
    Transaction t(*Environnement::Base);
    Requete regle = Environnement::Base->Preparer(
        "INSERT INTO ventilation_auto (dossier_id, declencheur, "
        "declencheur_normalise, compte_affectation, ordre) VALUES (?, ?, ?, ?, ?)");
    for (qint64 i = 0; i < 1000; ++i) {
        const QString mot
            = libelles[i * 7 % libelles.size()].section(u' ', 0, 0).toLower() + u' ' + QString::number(i);
        regle.LierTout(dossierId, mot, mot, u"6%1"_s.arg(10000 + i), i + 1);
        regle.Executer();
    }
    t.Valider();
    return true;
}

// The main window with the client file, the journal and the statement chosen, on page 0.
std::unique_ptr<WndMain> FenetreAvecChoix()
{
    auto fenetre = OuvrirFenetre();
    fenetre->findChild<QComboBox *>(u"ChoixDossier"_s)->setCurrentIndex(1);
    fenetre->findChild<QComboBox *>(u"ChoixJournal"_s)->setCurrentIndex(1);
    fenetre->findChild<QPushButton *>(u"BoutonParcourir"_s)->click();
    return fenetre;
}

// The main window on its options page, its statement counted, with the controls a run's figures are read from:
// the next press of `Suivant` starts the run.
struct FenetreAvantTraitement
{
    std::unique_ptr<WndMain> Fenetre;
    QPushButton *Suivant = nullptr;
    QLabel *Etape = nullptr;
    QProgressBar *Barre = nullptr;
    const ModeleApercu *Apercu = nullptr;
};

FenetreAvantTraitement FenetreSurLesOptions()
{
    FenetreAvantTraitement prete;
    prete.Fenetre = FenetreAvecChoix();
    prete.Suivant = prete.Fenetre->findChild<QPushButton *>(u"BoutonSuivant"_s);
    prete.Suivant->click();
    SondeBoucle::TournerJusqua([&] { return !prete.Fenetre->LectureEnCours(); });
    prete.Etape = prete.Fenetre->findChild<QLabel *>(u"EtapeTexte"_s);
    prete.Barre = prete.Fenetre->findChild<QProgressBar *>(u"Progression"_s);
    prete.Apercu = qobject_cast<const ModeleApercu *>(
        prete.Fenetre->findChild<QAbstractItemView *>(u"Apercu"_s)->model());
    return prete;
}

// The run's progress bar read at each turn of the loop: the longest time its value stood still before it reached
// its end, kept over every iteration in `immobileMax`, and the step text and value (in thousandths) it stood at, in
// `ou`. Lire answers whether the value moved.
class SuiviBarre : public QObject
{
public:
    SuiviBarre(const FenetreAvantTraitement &fenetre, double &immobileMax, QString &ou)
        : mBarre(fenetre.Barre)
        , mEtape(fenetre.Etape)
        , mImmobileMax(immobileMax)
        , mOu(ou)
    {
        mBarre->installEventFilter(this);
    }

    // Whether the value moved. In its busy display (a commit that tells nothing), the bar moves when the style's
    // animation paints it: that counts as a move too, without a value.
    bool Lire()
    {
        if (mBarre->maximum() == 0) {
            if (mPeintures > mPeinturesVues) {
                mPeinturesVues = mPeintures;
                Noter(QString());
                mEtapeDebut = mEtape->text();
                mImmobile.start();
            }
            return false;
        }
        mPeinturesVues = mPeintures;
        if (mValeur >= mBarre->maximum() || mBarre->value() == mValeur)
            return false;
        Noter(QString());
        mValeur = mBarre->value();
        mEtapeDebut = mEtape->text();
        mImmobile.start();
        return true;
    }

    // At the end of the run: a bar that never reached its end stood still from its last move; with
    // `jusquAuResultat`, the time from reaching its end until the result counts as a stand too.
    void Finir(bool jusquAuResultat)
    {
        if (mValeur < mBarre->maximum())
            Noter(QString());
        else if (jusquAuResultat)
            Noter(u", jusqu'au résultat"_s);
    }

    int Valeur() const { return mValeur; }

private:
    void Noter(const QString &suite)
    {
        if (!mImmobile.isValid())
            return;
        const double ms = static_cast<double>(mImmobile.nsecsElapsed()) / 1e6;
        if (ms > mImmobileMax) {
            mImmobileMax = ms;
            mOu = mEtapeDebut + u" (à "_s + QString::number(mValeur) + u" ‰"_s + suite + u")"_s;
        }
    }

    bool eventFilter(QObject *, QEvent *evenement) override
    {
        if (evenement->type() == QEvent::Paint)
            ++mPeintures;
        return false;
    }

    QProgressBar *mBarre;
    QLabel *mEtape;
    qint64 mPeintures = 0;
    qint64 mPeinturesVues = 0;
    double &mImmobileMax;
    QString &mOu;
    int mValeur = -1;
    QString mEtapeDebut;
    QElapsedTimer mImmobile;
};

// Turns of the event loop until the condition holds; the longest turn, in milliseconds, counting the action
// that started the work as one turn of its own.
double PlusLongTour(const std::function<void()> &action, const std::function<bool()> &fini)
{
    QElapsedTimer tour;
    tour.start();
    action();
    double blocageMax = static_cast<double>(tour.nsecsElapsed()) / 1e6;
    while (!fini()) {
        tour.start();
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        blocageMax = std::max(blocageMax, static_cast<double>(tour.nsecsElapsed()) / 1e6);
    }
    return blocageMax;
}

// One whole run through the window; the figure that matters is the longest time the event loop spent in one
// turn (every tick of the poll, and the showing of the result), reported as "blocage_max_ms".
void BM_BoucleEvenementsPendantTraitement(benchmark::State &etat)
{
    Donnees donnees;
    if (!PreparerReleve(donnees, etat.range(0))) {
        etat.SkipWithError("statement not written");
        return;
    }

    double blocageMax = 0;
    qint64 lignes = 0;
    for (auto _ : etat) {
        auto fenetre = FenetreAvecChoix();
        auto *suivant = fenetre->findChild<QPushButton *>(u"BoutonSuivant"_s);
        suivant->click(); // options page: the statement is counted here, before the run
        while (fenetre->LectureEnCours())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        fenetre->findChild<QCheckBox *>(u"CaseSansCentralisation"_s)->setChecked(true);
        suivant->click(); // the run starts
        QElapsedTimer tour;
        auto *etape = fenetre->findChild<QLabel *>(u"EtapeTexte"_s);
        while (fenetre->TraitementEnCours() || !etape->text().startsWith(u"Traitement "_s)) {
            tour.start();
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            blocageMax = std::max(blocageMax, static_cast<double>(tour.nsecsElapsed()) / 1e6);
        }
        if (etape->text() != u"Traitement terminé"_s) {
            etat.SkipWithError("the run failed");
            return;
        }
        lignes = qobject_cast<const ModeleApercu *>(
            fenetre->findChild<QAbstractItemView *>(u"Apercu"_s)->model())
                     ->NbLignes();
        fenetre->close();
    }
    etat.counters["blocage_max_ms"] = blocageMax;
    etat.counters["lignes_apercu"] = static_cast<double>(lignes);
}
BENCHMARK(BM_BoucleEvenementsPendantTraitement)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The options page entered with a large statement: the longest gap of the event loop (SondeBoucle) from the press
// of "Étape suivante" until the count is shown ("blocage_max_ms"), and the read's whole time ("lecture_ms").
void BM_BoucleEvenementsPageOptions(benchmark::State &etat)
{
    Donnees donnees;
    if (!PreparerReleve(donnees, etat.range(0))) {
        etat.SkipWithError("statement not written");
        return;
    }
    SondeBoucle sonde;
    double blocageMax = 0;
    double lecture = 0;
    QString decompte;
    for (auto _ : etat) {
        auto fenetre = FenetreAvecChoix();
        auto *suivant = fenetre->findChild<QPushButton *>(u"BoutonSuivant"_s);
        QElapsedTimer duree;
        duree.start();
        blocageMax = std::max(
            blocageMax, sonde.Mesurer([&] { suivant->click(); }, [&] { return !fenetre->LectureEnCours(); }));
        lecture = static_cast<double>(duree.nsecsElapsed()) / 1e6;
        decompte = fenetre->findChild<QLabel *>(u"NbOperations"_s)->text();
        fenetre->close();
    }
    if (!decompte.startsWith(QString::number(etat.range(0)) + u" opération(s)"_s)) {
        etat.SkipWithError("the statement was not counted");
        return;
    }
    etat.counters["blocage_max_ms"] = blocageMax;
    etat.counters["lecture_ms"] = lecture;
    etat.counters["octets"] = static_cast<double>(QFileInfo(donnees.Dialogues->Fichier).size());
}
BENCHMARK(BM_BoucleEvenementsPageOptions)->Arg(600000)->Unit(benchmark::kMillisecond)->Iterations(2);

// "Exporter en Excel" after a run of `etat.range(0) / 2` operations without centralisation: the longest turn of
// the event loop from the press until the outcome is shown ("blocage_max_ms"), and the export's whole time.
void BM_BoucleEvenementsExportXlsx(benchmark::State &etat)
{
    Donnees donnees;
    if (!PreparerReleve(donnees, etat.range(0) / 2)) {
        etat.SkipWithError("statement not written");
        return;
    }
    Environnement::Base->Executer("UPDATE parametre SET repertoire_export = ?", donnees.Dossier.path());
    auto fenetre = FenetreAvecChoix();
    auto *suivant = fenetre->findChild<QPushButton *>(u"BoutonSuivant"_s);
    suivant->click();
    while (fenetre->LectureEnCours())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    fenetre->findChild<QCheckBox *>(u"CaseSansCentralisation"_s)->setChecked(true);
    suivant->click();
    auto *etape = fenetre->findChild<QLabel *>(u"EtapeTexte"_s);
    while (fenetre->TraitementEnCours() || !etape->text().startsWith(u"Traitement "_s))
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    const auto lignes = static_cast<double>(
        qobject_cast<const ModeleApercu *>(fenetre->findChild<QAbstractItemView *>(u"Apercu"_s)->model())
            ->NbLignes());
    auto *excel = fenetre->findChild<QPushButton *>(u"BoutonExcel"_s);
    if (etape->text() != u"Traitement terminé"_s || !excel->isEnabled()) {
        etat.SkipWithError("the run failed");
        return;
    }
    double blocageMax = 0;
    double exportation = 0;
    for (auto _ : etat) {
        QElapsedTimer duree;
        duree.start();
        blocageMax = std::max(
            blocageMax, PlusLongTour([&] { excel->click(); }, [&] { return !fenetre->ExportEnCours(); }));
        exportation = static_cast<double>(duree.nsecsElapsed()) / 1e6;
    }
    const QStringList fichiers = QDir(donnees.Dossier.path()).entryList({u"*.xlsx"_s});
    if (fichiers.size() != 1) {
        etat.SkipWithError("no workbook written");
        return;
    }
    etat.counters["blocage_max_ms"] = blocageMax;
    etat.counters["export_ms"] = exportation;
    etat.counters["lignes"] = lignes;
    fenetre->close();
}
BENCHMARK(BM_BoucleEvenementsExportXlsx)->Arg(300000)->Unit(benchmark::kMillisecond)->Iterations(2);

// Opens the real "Aperçu avant impression" (modal, as the application does) and, once its document is shown and
// painted, presses "Fermer" with the probe running; the probe stops once the main window's own end of the
// preview has run (the factory's call has returned and the event loop has turned 50 ms more).
class FabriqueApercu : public FabriqueFenetres
{
public:
    SondeBoucle *Sonde = nullptr;
    // Closes the window this long after its showing, its temporary PDF still being written, instead of once the
    // document is shown (-1).
    int FermerApresMs = -1;
    bool Ferme = false;
    int Pages = 0;
    double OuvertureMs = 0;

    std::unique_ptr<QWidget> CreerFenetrePrincipale() override { return nullptr; }
    std::optional<Dossier> SaisirDossier(QWidget *, const std::optional<Dossier> &) override { return {}; }
    std::optional<JournalBanque> SaisirJournal(
        QWidget *, const std::optional<JournalBanque> &, const std::optional<Dossier> &) override
    {
        return {};
    }
    // The client-file list stands for any window opened from the main window: a modal dialog that closes after
    // FenetreMs, after which the main window does what it does when such a window closes.
    int FenetreMs = 0;
    void OuvrirDossiers(QWidget *parent) override
    {
        QDialog fenetre(parent);
        fenetre.setWindowTitle(u"Dossiers clients"_s);
        QTimer::singleShot(FenetreMs, &fenetre, &QDialog::accept);
        fenetre.exec();
    }
    void OuvrirJournaux(QWidget *) override { }
    void OuvrirVentilations(QWidget *, qint64) override { }
    void OuvrirCopieVentilations(QWidget *, qint64) override { }
    bool DemanderMotDePasse(QWidget *, const Parametre &) override { return true; }
    void OuvrirParametres(QWidget *) override { }
    void OuvrirPremierLancement(QWidget *) override { }
    // The lines the main window hands to the help window, kept for the benchmark to open that window itself.
    LignesLot LignesAide;
    void OuvrirAideImportCoala(QWidget *, const LignesLot &ecritures) override { LignesAide = ecritures; }
    void OuvrirRapportErreur(const QString &, const QString &) override { }

    void OuvrirApercuImpression(QWidget *parent, std::shared_ptr<RapportPdf> rapport, const QString &titre,
        const QString &nomPropose) override
    {
        WndApercuImpression fenetre(parent);
        fenetre.Preparer(std::move(rapport), titre, nomPropose);
        QElapsedTimer ouverture;
        ouverture.start();
        QElapsedTimer peint;
        QTimer attente;
        attente.setInterval(10);
        QObject::connect(&attente, &QTimer::timeout, [&] {
            if (FermerApresMs >= 0 && ouverture.elapsed() >= FermerApresMs) {
                attente.stop();
                Pages = fenetre.TravailEnCours() ? -1 : 0;
                Sonde->Demarrer();
                fenetre.BoutonFermer()->click();
                return;
            }
            if (FermerApresMs >= 0 || fenetre.TravailEnCours())
                return;
            if (!peint.isValid()) {
                OuvertureMs = static_cast<double>(ouverture.nsecsElapsed()) / 1e6;
                peint.start();
            }
            if (peint.elapsed() < 300)
                return;
            attente.stop();
            Pages = fenetre.VuePdf()->NombrePages();
            Sonde->Demarrer();
            fenetre.BoutonFermer()->click();
        });
        attente.start();
        fenetre.exec();
        Ferme = true;
    }
};

// A run of `etat.range(0)` operations (1,000 rules, centralised) through the window, from "Lancer le
// traitement" until "Traitement terminé" and every row of the preview list shown: the longest time the progress bar's value stood still
// ("immobile_max_ms", read at every turn of the loop) and the longest stall ("blocage_traitement_ms"; from the
// press of "Lancer le traitement" through the run's first second: "blocage_lancement_ms", of which the press's
// own handling, "blocage_appui_ms"); then the
// preview built, shown and closed ("blocage_fermeture_apercu_ms", from the press of "Fermer"; before that, the
// same closed 2 s after its showing, its temporary PDF still being written: "blocage_fermeture_pendant_ecriture_ms",
// left out when the PDF was already written then); then
// "Nouveau traitement" ("blocage_nouveau_ms", from the press until page 0 has been shown for 300 ms).
void BM_GrosTraitement(benchmark::State &etat)
{
    Donnees donnees;
    if (!PreparerReleve(donnees, etat.range(0))) {
        etat.SkipWithError("statement not written");
        return;
    }
    auto fabrique = std::make_shared<FabriqueApercu>();
    FabriqueFenetres::Installer(fabrique);
    SondeBoucle sonde;
    fabrique->Sonde = &sonde;
    double immobileMax = 0;
    double blocageTraitement = 0;
    double blocageLancement = 0;
    double blocageAppui = 0;
    double blocageFermeture = 0;
    double blocageFermeturePendantEcriture = 0;
    bool pendantEcriture = false;
    double blocageNouveau = 0;
    double duree = 0;
    QString etapeImmobile;
    for (auto _ : etat) {
        const FenetreAvantTraitement prete = FenetreSurLesOptions();
        const auto &[fenetre, suivant, etape, barre, apercu] = prete;
        SuiviBarre suivi(prete, immobileMax, etapeImmobile);
        QElapsedTimer chrono;
        qint64 tourPrecedentNs = 0;
        chrono.start();
        blocageTraitement = sonde.Mesurer([&] { suivant->click(); },
            [&] {
                // The press and the run's first second: the longest time between two turns of the loop, the
                // press itself counted from its start.
                const qint64 tourNs = chrono.nsecsElapsed();
                if (tourPrecedentNs == 0)
                    blocageAppui = static_cast<double>(tourNs) / 1e6;
                if (tourPrecedentNs < 1'000'000'000)
                    blocageLancement
                        = std::max(blocageLancement, static_cast<double>(tourNs - tourPrecedentNs) / 1e6);
                tourPrecedentNs = tourNs;
                suivi.Lire();
                return !fenetre->TraitementEnCours() && etape->text().startsWith(u"Traitement "_s);
            });
        duree = static_cast<double>(chrono.nsecsElapsed()) / 1e6;
        suivi.Finir(true);
        if (etape->text() != u"Traitement terminé"_s) {
            etat.SkipWithError("the run failed");
            return;
        }

        // The preview closed 2 s after its showing, while its temporary PDF is written; then shown and closed.
        const auto fermerApercu = [&](int apresMs) {
            fabrique->Ferme = false;
            fabrique->FermerApresMs = apresMs;
            QElapsedTimer apres;
            fenetre->findChild<QPushButton *>(u"BoutonApercuPdf"_s)->click();
            SondeBoucle::TournerJusqua([&] {
                if (fabrique->Ferme && !apres.isValid())
                    apres.start();
                return apres.isValid() && apres.elapsed() >= 50;
            });
            sonde.Arreter();
            return sonde.BlocageMaxMs();
        };
        blocageFermeturePendantEcriture = fermerApercu(2000);
        pendantEcriture = fabrique->Pages == -1;
        blocageFermeture = fermerApercu(-1);

        QElapsedTimer montre;
        blocageNouveau = sonde.Mesurer([&] { suivant->click(); },
            [&] {
                if (!montre.isValid())
                    montre.start();
                return montre.elapsed() >= 300;
            });
        fenetre->close();
    }
    FabriqueFenetres::Installer(nullptr);
    std::fprintf(stderr, "%lld opérations : barre immobile le plus longtemps pendant « %s »\n",
        static_cast<long long>(etat.range(0)), etapeImmobile.toLocal8Bit().constData());
    etat.counters["immobile_max_ms"] = immobileMax;
    etat.counters["blocage_traitement_ms"] = blocageTraitement;
    etat.counters["blocage_lancement_ms"] = blocageLancement;
    etat.counters["blocage_appui_ms"] = blocageAppui;
    etat.counters["traitement_ms"] = duree;
    etat.counters["blocage_fermeture_apercu_ms"] = blocageFermeture;
    if (pendantEcriture)
        etat.counters["blocage_fermeture_pendant_ecriture_ms"] = blocageFermeturePendantEcriture;
    etat.counters["apercu_montre_ms"] = fabrique->OuvertureMs;
    etat.counters["pages"] = fabrique->Pages;
    etat.counters["blocage_nouveau_ms"] = blocageNouveau;
}
BENCHMARK(BM_GrosTraitement)
    ->Arg(100000)
    ->Arg(300000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A run of `etat.range(0)` operations (1,000 rules, centralised) through the window, from "Lancer le traitement"
// until "Traitement terminé" and every row of the preview list shown, beside the load of bench/ChargeMachine.h when
// QUILLMARE_BANC_CHARGE asks for it (twice as many busy loops as processors, two processes writing and flushing
// 256 MB), with a window (the client-file list, from the menu) opened as the save starts and closed 300 ms later
// (`fenetre:1`; none with `fenetre:0`): the
// longest time the progress bar stood still until it reached its end ("immobile_max_ms", read at every turn of the
// loop; in its busy display through the save's commit, each painting of its animation is a move;
// "immobile_pourcent_max_ms" for the whole percents of the same value, as a bar of 100 points would have moved),
// the longest stall of the window's event loop through the whole run ("blocage_max_ms", bench/SondeBoucle.h) and
// from the window's opening until the save has ended ("blocage_fenetre_ms"), each beside the longest stall a bare
// witness process noted meanwhile ("temoin_max_ms", bench/TemoinMachine.h), the run's time and the load average at
// its end ("charge_moyenne"). Each figure min / median / max of the iterations (`*_min`, `*_med`, `*_max`):
//
//     build-rel/bench/bench_fenetre_principale --benchmark_filter=BM_ProgressionFenetre
void BM_ProgressionFenetre(benchmark::State &etat)
{
    Donnees donnees;
    if (!PreparerReleve(donnees, etat.range(0))) {
        etat.SkipWithError("statement not written");
        return;
    }
    const bool avecFenetre = etat.range(1) != 0;
    auto fabrique = std::make_shared<FabriqueApercu>();
    fabrique->FenetreMs = 300;
    FabriqueFenetres::Installer(fabrique);
    ChargeMachine charge(ChargeMachine::DepuisEnvironnement());
    TemoinMachine temoin;
    SondeBoucle sonde;
    std::vector<double> immobiles;
    std::vector<double> immobilesPourcent;
    std::vector<double> blocages;
    std::vector<double> blocagesFenetre;
    std::vector<double> temoins;
    std::vector<double> durees;
    QString ouImmobile;
    for (auto _ : etat) {
        const FenetreAvantTraitement prete = FenetreSurLesOptions();
        const auto &[fenetre, suivant, etape, barre, apercu] = prete;
        double immobileMax = 0;
        double immobilePourcentMax = 0;
        SuiviBarre suivi(prete, immobileMax, ouImmobile);
        int pourcent = -1;
        QElapsedTimer immobilePourcent;
        QElapsedTimer chrono;
        const auto noterPourcent = [&] {
            if (immobilePourcent.isValid())
                immobilePourcentMax = std::max(
                    immobilePourcentMax, static_cast<double>(immobilePourcent.nsecsElapsed()) / 1e6);
        };
        // The window's stall from the list's opening until the save has ended: the longest gap between two turns.
        bool fenetreOuverte = false;
        qint64 tourPrecedentNs = -1;
        double blocageFenetre = 0;
        const qint64 debut = TemoinMachine::Maintenant();
        chrono.start();
        const double blocage = sonde.Mesurer([&] { suivant->click(); },
            [&] {
                const qint64 tourNs = chrono.nsecsElapsed();
                const bool sauvegarde
                    = fenetre->TraitementEnCours() && etape->text().startsWith(u"Enregistrement"_s);
                if (sauvegarde && !fenetreOuverte && avecFenetre) {
                    fenetreOuverte = true;
                    tourPrecedentNs = tourNs;
                    QTimer::singleShot(0, fenetre.get(),
                        [f = fenetre.get()] { f->findChild<QAction *>(u"MenuDossiers"_s)->trigger(); });
                } else if (fenetreOuverte && tourPrecedentNs >= 0) {
                    blocageFenetre
                        = std::max(blocageFenetre, static_cast<double>(tourNs - tourPrecedentNs) / 1e6);
                    tourPrecedentNs = fenetre->TraitementEnCours() ? tourNs : -1;
                }
                if (suivi.Lire() && suivi.Valeur() * 100 / barre->maximum() != pourcent) {
                    noterPourcent();
                    pourcent = suivi.Valeur() * 100 / barre->maximum();
                    immobilePourcent.start();
                }
                return !fenetre->TraitementEnCours() && etape->text().startsWith(u"Traitement "_s);
            });
        durees.push_back(static_cast<double>(chrono.nsecsElapsed()) / 1e6);
        temoins.push_back(temoin.PlusLongEcartMs(debut, TemoinMachine::Maintenant()));
        if (barre->maximum() > 0 && suivi.Valeur() < barre->maximum())
            noterPourcent();
        suivi.Finir(false);
        if (blocage < 0 || etape->text() != u"Traitement terminé"_s || fenetreOuverte != avecFenetre) {
            etat.SkipWithError("the run failed, or no window was opened during its save");
            FabriqueFenetres::Installer(nullptr);
            return;
        }
        immobiles.push_back(immobileMax);
        immobilesPourcent.push_back(immobilePourcentMax);
        blocages.push_back(blocage);
        blocagesFenetre.push_back(blocageFenetre);
        fenetre->close();
    }
    FabriqueFenetres::Installer(nullptr);
    std::fprintf(stderr, "%lld opérations : barre immobile le plus longtemps pendant « %s »\n",
        static_cast<long long>(etat.range(0)), ouImmobile.toLocal8Bit().constData());
    MesuresRepetees::Resumer(etat, "immobile_max_ms", immobiles);
    MesuresRepetees::Resumer(etat, "immobile_pourcent_max_ms", immobilesPourcent);
    MesuresRepetees::Resumer(etat, "blocage_max_ms", blocages);
    if (avecFenetre)
        MesuresRepetees::Resumer(etat, "blocage_fenetre_ms", blocagesFenetre);
    MesuresRepetees::Resumer(etat, "temoin_max_ms", temoins);
    MesuresRepetees::Resumer(etat, "traitement_ms", durees);
    MesuresRepetees::NoterCharge(etat);
}
BENCHMARK(BM_ProgressionFenetre)
    ->ArgNames({"operations", "fenetre"})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The event loop's gaps, each with its start and end on the monotonic clock (TemoinMachine::Maintenant), noted by
// a 1 ms timer; a phase's longest stall is the longest gap that ends within it. `ATicTac` runs at each tick, to
// note when something the window shows has changed.
class EcartsBoucle
{
public:
    std::function<void(qint64)> ATicTac;

    struct Ecart
    {
        qint64 Debut = 0;
        qint64 Fin = 0;
        double ProcesseurMs = 0; // the loop's thread's own processor time in the gap
    };

    EcartsBoucle()
    {
        mTic.setTimerType(Qt::PreciseTimer);
        mTic.setInterval(1);
        QObject::connect(&mTic, &QTimer::timeout, [this] { Noter(); });
        mDernier = TemoinMachine::Maintenant();
        mProcesseur = SondeBoucle::TempsProcesseurMs();
        mTic.start();
    }

    // Counts the time since the last tick as a gap: called after work done outside the loop (a click).
    void Noter()
    {
        const qint64 maintenant = TemoinMachine::Maintenant();
        const double processeur = SondeBoucle::TempsProcesseurMs();
        if (maintenant - mDernier > 2000000)
            mEcarts.push_back({mDernier, maintenant, processeur - mProcesseur});
        mDernier = maintenant;
        mProcesseur = processeur;
        if (ATicTac)
            ATicTac(maintenant);
    }

    // The longest gap that ends within [debutNs, finNs] (all zero when none).
    Ecart PlusLong(qint64 debutNs, qint64 finNs) const
    {
        Ecart plusLong;
        for (const Ecart &ecart : mEcarts)
            if (ecart.Fin >= debutNs && ecart.Fin <= finNs
                && ecart.Fin - ecart.Debut > plusLong.Fin - plusLong.Debut)
                plusLong = ecart;
        return plusLong;
    }

private:
    QTimer mTic;
    qint64 mDernier = 0;
    double mProcesseur = 0;
    std::vector<Ecart> mEcarts;
};

// Counts the paintings of a widget.
class PeinturesVues : public QObject
{
public:
    explicit PeinturesVues(QWidget *cible) { cible->installEventFilter(this); }
    int Nombre = 0;

private:
    bool eventFilter(QObject *, QEvent *evenement) override
    {
        if (evenement->type() == QEvent::Paint)
            ++Nombre;
        return false;
    }
};

// A run of `etat.range(0)` operations (1,000 rules, without centralisation: two entry lines an operation) through
// the window, quiet (`charge:0`) or beside
// the load of bench/ChargeMachine.h (`charge:1`: twice as many busy loops as processors, two processes writing and
// flushing 256 MB) with a bare witness process (bench/TemoinMachine.h): the window's longest stall in each phase
// of the result's life, the window's thread's own processor time in that stall (`<phase>_processeur_ms`: the rest
// is waiting, for a processor or the memory), beside the witness's longest stall in the same span
// (`temoin_<phase>_ms`):
//   - "ouverture_ms": the press of "Lancer le traitement" until the run page has painted, and 100 ms more;
//   - "fin_ms": from the worker's end until "Traitement terminé" is shown (the result, its totals, the preview's
//     filling and first painting, the clipboard);
//   - "remplissage_ms": the 500 ms after it, while the preview settles;
//   - "defilement_ms": Ctrl+End in the preview (its last line chosen and shown), and 300 ms more;
//   - "recopie_ms": "Copier à nouveau" in the Coala help window opened with the run's lines, until "Copié" is
//     shown, and 300 ms more;
//   - "nouveau_ms": "Nouveau traitement" until page 0 has been shown for 300 ms.
// "hors_borne" counts the phases over max(100 ms, the witness's longest + 30 ms).
// And the memory of the result beside the statement's size ("releve_Mo"): the process's peak from the press until
// "Nouveau traitement", above its resident size before the press ("pic_Mo", and "pic_sur_releve" in times the
// statement), and what the result still holds 1 s after "Nouveau traitement", above what was held before the press:
// as the allocator counts it ("alloue_apres_nouveau_Mo": every block not yet freed) and as resident memory
// ("residente_apres_nouveau_Mo": freed blocks the allocator keeps for reuse count too); and the run's time, from the
// press until its worker has ended ("traitement_ms").
//
//     build/bench/bench_fenetre_principale --benchmark_filter=BM_PhasesDuResultat
void BM_PhasesDuResultat(benchmark::State &etat)
{
    Donnees donnees;
    if (!PreparerReleve(donnees, etat.range(0))) {
        etat.SkipWithError("statement not written");
        return;
    }
    ChargeMachine charge(etat.range(1) != 0);
    TemoinMachine temoin;
    struct Phase
    {
        std::string Nom;
        double BlocageMs = 0;
        double ProcesseurMs = 0;
        double TemoinMs = 0;
    };
    std::vector<Phase> phases
        = {{"ouverture"}, {"fin"}, {"remplissage"}, {"defilement"}, {"recopie"}, {"nouveau"}};
    auto fabrique = std::make_shared<FabriqueApercu>();
    FabriqueFenetres::Installer(fabrique);
    int horsBorne = 0;
    qint64 lignes = 0;
    double traitementMs = 0;
    double picMo = 0;
    double alloueApresMo = 0;
    double residenteApresMo = 0;
    const double releveMo
        = static_cast<double>(QFileInfo(donnees.Dialogues->Fichier).size()) / (1024.0 * 1024.0);
    for (auto _ : etat) {
        const FenetreAvantTraitement prete = FenetreSurLesOptions();
        const auto &[fenetre, suivant, etape, barre, apercu] = prete;
        auto *pages = fenetre->findChild<QStackedWidget *>(u"PanneauPages"_s);
        auto *liste = fenetre->findChild<QAbstractItemView *>(u"Apercu"_s);
        PeinturesVues peinturesPage(pages->widget(2));
        // Two entry lines per operation.
        fenetre->findChild<QCheckBox *>(u"CaseSansCentralisation"_s)->setChecked(true);
        // The page's own idle preparation is over by now, as it is once a user has read the options page.
        SondeBoucle::TournerJusqua([] { return false; }, 500);
        EcartsBoucle ecarts;
        qint64 finTravail = 0;
        qint64 resultat = 0;
        qint64 peinte = 0;
        ecarts.ATicTac = [&](qint64 maintenant) {
            if (peinte == 0 && peinturesPage.Nombre > 0)
                peinte = maintenant;
            if (finTravail == 0 && peinte != 0 && !fenetre->TraitementEnCours())
                finTravail = maintenant;
            if (resultat == 0 && finTravail != 0 && etape->text().startsWith(u"Traitement "_s))
                resultat = maintenant;
        };
        const auto noter = [&](Phase &phase, qint64 debut, qint64 fin) {
            const EcartsBoucle::Ecart ecart = ecarts.PlusLong(debut, fin);
            if (static_cast<double>(ecart.Fin - ecart.Debut) / 1e6 > phase.BlocageMs) {
                phase.BlocageMs = static_cast<double>(ecart.Fin - ecart.Debut) / 1e6;
                phase.ProcesseurMs = ecart.ProcesseurMs;
            }
            phase.TemoinMs = std::max(phase.TemoinMs, temoin.PlusLongEcartMs(debut, fin));
        };
        const auto attendre = [](int ms) { SondeBoucle::TournerJusqua([] { return false; }, ms); };

        MemoireProcessus::RemettrePicAuNiveauActuel();
        const double residenteAvant = MemoireProcessus::Residente();
        const double alloueeAvant = MemoireProcessus::Allouee();
        // The memory's trim above (up to 0.1 s on a process that has held a million operations) is the
        // benchmark's own work: closed as a gap of its own, before the press, so that no phase counts it.
        ecarts.Noter();
        const qint64 appui = TemoinMachine::Maintenant();
        suivant->click();
        ecarts.Noter();
        SondeBoucle::TournerJusqua([&] { return resultat != 0; });
        attendre(500);
        const qint64 apresResultat = TemoinMachine::Maintenant();
        if (etape->text() != u"Traitement terminé"_s) {
            etat.SkipWithError("the run failed");
            return;
        }
        noter(phases[0], appui, peinte + 100000000);
        noter(phases[1], finTravail, resultat);
        noter(phases[2], resultat + 1, apresResultat);

        const qint64 touche = TemoinMachine::Maintenant();
        QKeyEvent appuiFin(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QKeyEvent relacheFin(QEvent::KeyRelease, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(liste, &appuiFin);
        QApplication::sendEvent(liste, &relacheFin);
        ecarts.Noter();
        attendre(300);
        noter(phases[3], touche, TemoinMachine::Maintenant());
        lignes = qobject_cast<const ModeleApercu *>(liste->model())->NbLignes();
        if (liste->currentIndex().siblingAtColumn(0).data().toString().isEmpty()) {
            etat.SkipWithError("Ctrl+End chose no line");
            return;
        }

        fenetre->findChild<QPushButton *>(u"BoutonAideImport"_s)->click();
        {
            WndAideImportCoala aide(fenetre.get());
            aide.Preparer(std::exchange(fabrique->LignesAide, LignesLot()));
            aide.show();
            attendre(300);
            const qint64 recopie = TemoinMachine::Maintenant();
            ecarts.Noter();
            aide.BoutonRecopier()->click();
            ecarts.Noter();
            SondeBoucle::TournerJusqua([&] { return !aide.CopieEnCours(); });
            attendre(300);
            noter(phases[4], recopie, TemoinMachine::Maintenant());
            if (aide.BoutonRecopier()->text() != u"Copié"_s) {
                etat.SkipWithError("\"Copier à nouveau\" copied nothing");
                return;
            }
            aide.close();
        }

        traitementMs = std::max(traitementMs, static_cast<double>(finTravail - appui) / 1e6);
        picMo = std::max(picMo, (MemoireProcessus::Pic() - residenteAvant) / (1024.0 * 1024.0));
        const qint64 nouveau = TemoinMachine::Maintenant();
        suivant->click();
        ecarts.Noter();
        attendre(300);
        noter(phases[5], nouveau, TemoinMachine::Maintenant());
        attendre(700);
        alloueApresMo
            = std::max(alloueApresMo, (MemoireProcessus::Allouee() - alloueeAvant) / (1024.0 * 1024.0));
        residenteApresMo = std::max(
            residenteApresMo, (MemoireProcessus::Residente() - residenteAvant) / (1024.0 * 1024.0));
        if (pages->currentIndex() != 0) {
            etat.SkipWithError("\"Nouveau traitement\" did not go back to page 0");
            return;
        }
        fenetre->close();
    }
    for (const Phase &phase : phases) {
        etat.counters[phase.Nom + "_ms"] = phase.BlocageMs;
        etat.counters[phase.Nom + "_processeur_ms"] = phase.ProcesseurMs;
        etat.counters["temoin_" + phase.Nom + "_ms"] = phase.TemoinMs;
        if (phase.BlocageMs > std::max(100.0, phase.TemoinMs + 30))
            ++horsBorne;
    }
    etat.counters["hors_borne"] = horsBorne;
    etat.counters["lignes_apercu"] = static_cast<double>(lignes);
    etat.counters["traitement_ms"] = traitementMs;
    etat.counters["releve_Mo"] = releveMo;
    etat.counters["pic_Mo"] = picMo;
    etat.counters["pic_sur_releve"] = picMo / releveMo;
    etat.counters["alloue_apres_nouveau_Mo"] = alloueApresMo;
    etat.counters["residente_apres_nouveau_Mo"] = residenteApresMo;
    FabriqueFenetres::Installer(nullptr);
    MesuresRepetees::NoterCharge(etat);
}
BENCHMARK(BM_PhasesDuResultat)
    ->ArgNames({"operations", "charge"})
    ->ArgsProduct({{1000, 100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
