/*
 * Drives the application's windows into chosen states and captures each one under a fixed name.
 * The main window is walked through refused, multi-account, date-ambiguous and locked-database
 * statements. Then come the rule-copy window for a client file with no rules, the list windows
 * opened while the database is held, and the data-folder questions asked at start-up. The lock is
 * a second connection to the file at Connexion::CheminBase(donnees): it runs BEGIN EXCLUSIVE, and
 * nothing else can reach the database until it runs COMMIT.
 */
#include "CapturesEtats.h"

#include "DialoguesCaptures.h"
#include "app/DemarrageInterne.h"
#include "placement/IdentiteBase.h"
#include "records/Dossier.h"
#include "storage/Connexion.h"
#include "storage/DossierRepository.h"
#include "storage/Environnement.h"
#include "ui/common/FabriqueFenetres.h"
#include "ui/main/WndMain.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using namespace OutilsCaptures;

namespace {

// The main window's page 0 with `releve` chosen for the demo's client file and journal.
void ChoisirReleve(WndMain *principale, const QString &releve)
{
    // Going back to page 0 first means the choice is made from the same page, whatever page the
    // previous capture left the window on.
    principale->AllerA(0);
    Patienter(200);
    ChoisirDossierEtReleve(principale, releve);
}

// Page 1 of `releve`, once its statement is counted.
void CapturerOptions(WndMain *principale, const QString &releve, const QString &nom)
{
    // Next reads the statement. If the read does not finish, Echec is called, but the capture is
    // still taken.
    ChoisirReleve(principale, releve);
    if (auto *suivant = Controle<QPushButton>(principale, u"BoutonSuivant"_s))
        suivant->click();
    if (!AttendreQue([&] { return !principale->LectureEnCours(); }))
        Echec(nom + u" : la lecture du relevé ne s'est pas terminée"_s);
    Capturer(principale, nom);
}

void CapturerEtatsPrincipale(const QDir &sources, const QDir &maison, const QString &donnees)
{
    // The window belongs to this unique_ptr, so it is destroyed when the function returns, after
    // the close at the end.
    std::unique_ptr<QWidget> fenetre = FabriqueFenetres::Courante().CreerFenetrePrincipale();
    auto *principale = qobject_cast<WndMain *>(fenetre.get());
    // Waiting for the title's expected prefix shows that the window has finished opening. A failed
    // cast or a timeout ends the function with nothing captured.
    if (!principale || !AttendreQue([&] { return principale->windowTitle().startsWith(u"Quillmare"_s); })) {
        Echec(u"la fenêtre principale ne s'est pas ouverte"_s);
        return;
    }
    Patienter(500);

    // A file that is not a statement, refused on page 0.
    ChoisirReleve(principale,
        EcrireFichier(maison.filePath(u"Notes de frais.txt"_s), "Notes de frais de mars\nTaxi 23,50\n"));
    // No Next is pressed here, so the capture shows the refusal on page 0 itself.
    Capturer(principale, u"etat-choix-refus"_s);

    // A file of two accounts: the account is chosen on page 1.
    CapturerOptions(principale, sources.filePath(u"tests/fixtures/banques/ofx_compte_et_carte.ofx"_s),
        u"etat-options-comptes"_s);
    CapturerOptions(principale,
        sources.filePath(u"tests/fixtures/banques/publics/ofx-multiple-accounts-xml.ofx"_s),
        u"etat-options-trois-comptes"_s);
    // Dates that contradict each other: the file is refused, naming them.
    CapturerOptions(principale, sources.filePath(u"tests/fixtures/banques/qif_dates_contradictoires.qif"_s),
        u"etat-options-dates-contradictoires"_s);
    // Dates that prove no order: day first assumed, with a warning counted.
    CapturerOptions(principale,
        EcrireFichier(maison.filePath(u"Relevé sans ordre de date.qif"_s),
            "!Type:Bank\nD02/03/2024\nT-45.20\nPCB CARREFOUR\n^\nD05/03/2024\nT1500.00\nPVIR SALAIRE\n^\n"),
        u"etat-options-ordre-dates"_s);
    // The run of that file, whose log says the order assumed.
    if (auto *lancer = Controle<QPushButton>(principale, u"BoutonSuivant"_s))
        lancer->click();
    // This run starts from the page 1 that the previous CapturerOptions left for the no-order
    // file. It waits on TraitementEnCours, not LectureEnCours, and passes a larger limit.
    if (!AttendreQue([&] { return !principale->TraitementEnCours(); }, 60000))
        Echec(u"le traitement du relevé sans ordre de date ne s'est pas terminé"_s);
    Capturer(principale, u"etat-traitement-ordre-dates"_s);
    // Dates written month first.
    CapturerOptions(principale, sources.filePath(u"tests/fixtures/banques/qif_mois_en_premier.qif"_s),
        u"etat-options-mois-en-premier"_s);

    // The run pressed while another workstation holds the database: page 1 says that it waits.
    ChoisirReleve(principale, sources.filePath(u"tests/fixtures/pipeline_releve.qif"_s));
    // The second connection takes an exclusive transaction on the same file, so the window's own
    // connection stays blocked until the COMMIT below.
    auto verrou = Connexion::Ouvrir(Connexion::CheminBase(donnees), false);
    verrou->Executer("BEGIN EXCLUSIVE");
    auto *suivant = Controle<QPushButton>(principale, u"BoutonSuivant"_s);
    auto *aide = Controle<QLabel>(principale, u"AideVentilation"_s);
    // If either control is missing, both locked captures are skipped, but the lock is still
    // released below.
    if (suivant && aide) {
        // The first click reads the statement into page 1. The second click, 1500 ms later,
        // presses the run while the base is held, so the first capture shows the waiting state.
        suivant->click();
        Patienter(1500);
        suivant->click();
        Patienter(300);
        Capturer(principale, u"etat-options-attente"_s);
        // The help label offers a new read only after the rules fail to load, and that text is
        // captured second.
        if (!AttendreQue([&] { return aide->text().contains(u"Nouvelle lecture"_s); }, 60000))
            Echec(u"l'échec de la lecture des règles n'est pas montré"_s);
        Capturer(principale, u"etat-options-attente-echec"_s);
    }
    // Committing and then dropping the connection frees the base. The wait then lets the pending
    // run and read end before the next scenario starts.
    verrou->Executer("COMMIT");
    verrou.reset();
    if (!AttendreQue(
            [&] { return !principale->TraitementEnCours() && !principale->LectureEnCours(); }, 60000))
        Echec(u"le traitement attendu ne s'est pas terminé"_s);
    Patienter(500);

    // The run whose batch cannot be saved while another workstation holds the database.
    CapturerOptions(principale, sources.filePath(u"tests/fixtures/pipeline_releve.qif"_s), u"etat-options"_s);
    verrou = Connexion::Ouvrir(Connexion::CheminBase(donnees), false);
    verrou->Executer("BEGIN EXCLUSIVE");
    // This reuses the button found before the first lock. If it was not found, no run starts and
    // the wait below ends in Echec.
    if (suivant)
        suivant->click();
    if (!AttendreQue(
            [&] {
                // The step label is looked up on every poll, because it may not exist yet.
                auto *etape = principale->findChild<QLabel *>(u"EtapeTexte"_s);
                return !principale->TraitementEnCours() && etape
                    && etape->text().startsWith(u"Traitement interrompu"_s);
            },
            60000))
        Echec(u"le traitement n'a pas été interrompu par la base tenue"_s);
    Capturer(principale, u"etat-traitement-base-tenue"_s);
    verrou->Executer("COMMIT");
    verrou.reset();
    // The lock is released before closing, so the later windows open on a free base.
    principale->close();
}

// The copy window whose source is a client file without rules.
void CapturerCopieSansRegles()
{
    // A client file with only a name and a waiting account is saved first. The copy window is then
    // opened on vide.Id as it stands after Enregistrer.
    Dossier vide;
    vide.RaisonSociale = u"Atelier Roux"_s;
    vide.CompteAttente = u"471000"_s;
    DossierRepository dossiers(Environnement::Base);
    // If the save fails, the error is reported and nothing is captured.
    if (!dossiers.Enregistrer(&vide)) {
        Echec(dossiers.DerniereErreur());
        return;
    }
    SurModal(
        u"La copie des règles d'un dossier sans règles"_s,
        [&] { FabriqueFenetres::Courante().OuvrirCopieVentilations(nullptr, vide.Id); },
        [](QWidget *fenetre) {
            Patienter(500);
            Capturer(fenetre, u"etat-copie-source-vide"_s);
        });
}

// The windows that read the database, opened while another workstation holds it: each says that it reads again.
void CapturerSousVerrou(const QString &donnees, const Demo &demo)
{
    FabriqueFenetres &fabrique = FabriqueFenetres::Courante();
    auto verrou = Connexion::Ouvrir(Connexion::CheminBase(donnees), false);
    verrou->Executer("BEGIN EXCLUSIVE");
    // Builds one callback per capture name. The callback polls every visible label for the
    // new-read text and captures even after reporting a timeout.
    auto capturer = [](const QString &nom) {
        // nom is captured by value because the returned lambda outlives this call.
        return [nom](QWidget *fenetre) {
            const bool dit = AttendreQue(
                [&] {
                    const QList<QLabel *> libelles = fenetre->findChildren<QLabel *>();
                    return std::any_of(libelles.begin(), libelles.end(), [](QLabel *l) {
                        return l->isVisible() && l->text().contains(u"Nouvelle lecture"_s);
                    });
                },
                60000);
            if (!dit)
                Echec(nom + u" : la base tenue n'est pas dite"_s);
            Capturer(fenetre, nom);
        };
    };
    // All four windows are opened under the same lock, taken once above.
    SurModal(
        u"La liste des dossiers, base tenue"_s, [&] { fabrique.OuvrirDossiers(nullptr); },
        capturer(u"etat-dossiers-base-tenue"_s));
    SurModal(
        u"La liste des journaux, base tenue"_s, [&] { fabrique.OuvrirJournaux(nullptr); },
        capturer(u"etat-journaux-base-tenue"_s));
    SurModal(
        u"Les règles, base tenue"_s, [&] { fabrique.OuvrirVentilations(nullptr, demo.Martin.Id); },
        capturer(u"etat-ventilations-base-tenue"_s));
    SurModal(
        u"La copie des règles, base tenue"_s,
        [&] { fabrique.OuvrirCopieVentilations(nullptr, demo.Martin.Id); },
        capturer(u"etat-copie-base-tenue"_s));
    // verrou closes its connection when the function returns.
    verrou->Executer("COMMIT");
}

// The data folder's questions at start-up, each as its message box.
void CapturerQuestionsDemarrage(DialoguesCaptures &dialogues, const QDir &maison, const QString &donnees)
{
    using namespace Demarrage::Interne;
    // Montrer stays true only for this function's captures and is set back to false at the end.
    dialogues.Montrer = true;
    // Each call resolves one folder with fresh, discarded outputs and false as the fourth
    // argument. The capture names the message box that appears.
    auto resoudre = [](const QString &nom, QString dossier) {
        SurModal(
            nom,
            [&] {
                QString precedent;
                bool choisi = false;
                DecisionDonnees::Plan plan;
                QList<LigneDiffere> lignes;
                ResoudreDossier(dossier, precedent, choisi, false, plan, lignes);
            },
            [&](QWidget *boite) { Capturer(boite, nom); });
    };
    // A path under maison that is never created.
    resoudre(u"etat-demarrage-introuvable"_s, maison.filePath(u"PARTAGE/QUILLMARE/DATA"_s));
    const QString vide = maison.filePath(u"VIDE"_s);
    // The folder exists but holds no database file.
    QDir().mkpath(vide);
    resoudre(u"etat-demarrage-sans-base"_s, vide);
    // The demo database, given the firm's identity and its folder as a start does, copied by hand into another
    // folder.
    {
        // The block's locals keep this resolve's outputs apart from the later calls. Its results
        // are discarded.
        QString raison;
        IdentiteBase::Donner(*Environnement::Base, raison);
        QString dossier = donnees, precedent;
        bool choisi = false;
        DecisionDonnees::Plan plan;
        QList<LigneDiffere> lignes;
        ResoudreDossier(dossier, precedent, choisi, false, plan, lignes);
    }
    const QString copie = maison.filePath(u"COPIE"_s);
    QDir().mkpath(copie);
    // The file copy comes after the resolve above, so the copied base carries the identity given
    // to it.
    QFile::copy(Connexion::CheminBase(donnees), Connexion::CheminBase(copie));
    resoudre(u"etat-demarrage-copie"_s, copie);
    // An ini file with no content at all.
    const QString ini = EcrireFichier(maison.filePath(u"vide.ini"_s), QByteArray());
    SurModal(
        u"etat-demarrage-ini-sans-donnees"_s, [&] { DemanderIniSansDonnees(ini); },
        [](QWidget *boite) { Capturer(boite, u"etat-demarrage-ini-sans-donnees"_s); });
    dialogues.Montrer = false;
}

} // namespace

namespace CapturesEtats {

void Capturer(const QDir &sources, const QDir &maison, const QString &donnees, DialoguesCaptures &dialogues,
    const Demo &demo)
{
    // The new client file is saved before CapturerSousVerrou takes its lock, and the start-up
    // questions come last.
    CapturerEtatsPrincipale(sources, maison, donnees);
    CapturerCopieSansRegles();
    CapturerSousVerrou(donnees, demo);
    CapturerQuestionsDemarrage(dialogues, maison, donnees);
}

} // namespace CapturesEtats
