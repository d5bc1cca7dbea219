// Screenshots of every window of the application for the user manual: a temporary database is filled with demo
// client files, journals and rules, a statement is processed through the main window, and each window is rendered
// to a PNG at the size it opens with.
//
// Usage: captures_fenetres <output folder> <source folder of the project> [--sombre] [--etats]
//   --sombre  renders every window in a dark palette, as a desktop in dark mode gives it;
//   --etats   also renders the states the manual does not show: a refused file, the choice of an account, the
//             date order assumed, a run waiting for a locked database, a copy from a client file without rules
//             and the data folder's start-up questions.
// Run it on a real display (captures.sh starts it under xvfb-run). Exits non-zero when a window did not open.

#include "app/DemarrageInterne.h"
#include "app/FabriqueFenetresQt.h"
#include "app/TraductionsQt.h"
#include "placement/IdentiteBase.h"
#include "platform/DossierExecutable.h"
#include "platform/Horloge.h"
#include "platform/OuvreurSysteme.h"
#include "processing/ConversionService.h"
#include "records/Dossier.h"
#include "records/JournalBanque.h"
#include "records/LigneEcriture.h"
#include "records/Parametre.h"
#include "records/RegleVentilation.h"
#include "security/MotDePasse.h"
#include "storage/Connexion.h"
#include "storage/DossierRepository.h"
#include "storage/Environnement.h"
#include "storage/IniFile.h"
#include "storage/JournalBanqueRepository.h"
#include "storage/Logger.h"
#include "storage/MigrationRunner.h"
#include "storage/ParametreRepository.h"
#include "storage/VentilationRepository.h"
#include "ui/common/DialoguesQt.h"
#include "ui/common/FabriqueFenetres.h"
#include "ui/common/apparence/StyleCases.h"
#include "ui/common/fenetres/MiseAJour.h"
#include "ui/main/WndMain.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

QString gSortie;
QString gReleve;
int gEchecs = 0;

void Dire(const QString &texte)
{
    std::fprintf(stderr, "%s\n", qUtf8Printable(texte));
}

void Echec(const QString &texte)
{
    Dire(u"ÉCHEC : "_s + texte);
    ++gEchecs;
}

// Lets the event loop run for a while (layout, painting, timers).
void Patienter(int ms)
{
    QElapsedTimer chrono;
    chrono.start();
    while (chrono.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Waits until the condition holds, at most `ms`.
bool AttendreQue(const std::function<bool()> &condition, int ms = 20000)
{
    QElapsedTimer chrono;
    chrono.start();
    while (!condition()) {
        if (chrono.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void Capturer(QWidget *fenetre, const QString &nom)
{
    Patienter(300);
    const QString fichier = QDir(gSortie).filePath(nom + u".png"_s);
    if (!fenetre->grab().save(fichier))
        Echec(u"écriture de "_s + fichier);
    else
        Dire(u"%1 (%2 × %3)"_s.arg(fichier).arg(fenetre->width()).arg(fenetre->height()));
}

// Calls `ouvrir`, which shows a modal window and returns once it has closed; as soon as the window is on screen,
// runs `pendant` on it and closes it.
void SurModal(
    const QString &quoi, const std::function<void()> &ouvrir, const std::function<void(QWidget *)> &pendant)
{
    QWidget *avant = QApplication::activeModalWidget();
    bool vu = false;
    QTimer minuteur;
    minuteur.setInterval(100);
    int stable = 0;
    QObject::connect(&minuteur, &QTimer::timeout, [&] {
        QWidget *fenetre = QApplication::activeModalWidget();
        if (!fenetre || fenetre == avant || !fenetre->isVisible())
            return;
        if (++stable < 4)
            return;
        minuteur.stop();
        vu = true;
        pendant(fenetre);
        if (auto *dialogue = qobject_cast<QDialog *>(fenetre))
            dialogue->reject();
        else
            fenetre->close();
    });
    minuteur.start();
    ouvrir();
    minuteur.stop();
    if (!vu)
        Echec(quoi + u" ne s'est pas ouvert"_s);
}

template <typename T> T *Controle(QWidget *fenetre, const QString &nom)
{
    T *controle = fenetre->findChild<T *>(nom);
    if (!controle)
        Echec(u"contrôle introuvable : "_s + nom);
    return controle;
}

// The standard dialogs answer without showing anything: the statement to open, a file to save into; every
// message is written to the standard error.
class DialoguesCaptures : public DialoguesQt
{
public:
    explicit DialoguesCaptures(QString dossier)
        : mDossier(std::move(dossier))
    {
    }
    void Message(QWidget *, const QString &texte, const QString &) override { Dire(u"message : "_s + texte); }
    Bouton Demander(QWidget *parent, const MessageDialogue &dialogue) override
    {
        if (Montrer)
            return DialoguesQt::Demander(parent, dialogue);
        Dire(u"question : "_s + dialogue.Message + u" / "_s + dialogue.Explication);
        return Bouton::Annuler;
    }
    // Questions are shown on screen (to be captured) rather than answered at once.
    bool Montrer = false;
    QString ChoisirFichierAOuvrir(QWidget *, const QString &, const QString &, const QString &) override
    {
        return gReleve;
    }

protected:
    QString OuvrirEnregistrement(
        QWidget *, const QString &, const QString &nomPropose, const QString &, const QString &) override
    {
        return QDir(mDossier).filePath(nomPropose);
    }
    QString OuvrirChoixDossier(QWidget *, const QString &, const QString &) override { return mDossier; }

private:
    QString mDossier;
};

struct Demo
{
    Dossier Martin;
    JournalBanque JournalMartin;
};

Demo RemplirBase()
{
    Demo demo;
    const auto &base = Environnement::Base;
    base->Executer(
        "UPDATE parametre SET assistant_termine = 1, raison_sociale = ?", u"Cabinet Lemoine Expertise"_s);

    DossierRepository dossiers(base);
    JournalBanqueRepository journaux(base);
    VentilationRepository regles(base);
    auto dossier = [&](const QString &nom, const QString &attente) {
        Dossier d;
        d.RaisonSociale = nom;
        d.CompteAttente = attente;
        if (!dossiers.Enregistrer(&d))
            Echec(dossiers.DerniereErreur());
        return d;
    };
    auto journal = [&](const Dossier &d, const QString &nom, const QString &code, const QString &compte) {
        JournalBanque j;
        j.DossierId = d.Id;
        j.NomJournal = nom;
        j.CodeJournal = code;
        j.CompteBanque = compte;
        if (!journaux.Enregistrer(&j))
            Echec(journaux.DerniereErreur());
        return j;
    };
    auto regle = [&](const Dossier &d, const QString &motCle, const QString &compte) {
        RegleVentilation r;
        r.DossierId = d.Id;
        r.Declencheur = motCle;
        r.CompteAffectation = compte;
        r.Ordre = regles.ProchainOrdre(d.Id);
        if (!regles.Enregistrer(&r))
            Echec(regles.DerniereErreur());
    };

    demo.Martin = dossier(u"Boulangerie Martin et Fils"_s, u"471000"_s);
    const Dossier durand = dossier(u"SARL Durand Menuiserie"_s, u"471000"_s);
    const Dossier petit = dossier(u"Cabinet médical Petit-Lefèvre"_s, u"471100"_s);
    demo.JournalMartin = journal(demo.Martin, u"Crédit Agricole compte courant"_s, u"CA"_s, u"512100"_s);
    journal(demo.Martin, u"Banque Populaire"_s, u"BP"_s, u"512200"_s);
    journal(durand, u"Société Générale"_s, u"SG"_s, u"512000"_s);
    journal(petit, u"La Banque Postale"_s, u"LBP"_s, u"512000"_s);

    regle(demo.Martin, u"ÉLECTRICITÉ"_s, u"606100"_s);
    regle(demo.Martin, u"LOYER"_s, u"613200"_s);
    regle(demo.Martin, u"CARREFOUR"_s, u"606300"_s);
    regle(demo.Martin, u"DURAND"_s, u"411000"_s);
    regle(demo.Martin, u"FRAIS"_s, u"627000"_s);
    regle(demo.Martin, u"URSSAF"_s, u"431000"_s);
    regle(demo.Martin, u"ORANGE"_s, u"626000"_s);
    regle(durand, u"LOYER"_s, u"613200"_s);
    regle(durand, u"EDF"_s, u"606100"_s);
    regle(petit, u"CARPIMKO"_s, u"646000"_s);
    return demo;
}

void CapturerAssistant()
{
    SurModal(
        u"L'assistant de premier lancement"_s,
        [] { FabriqueFenetres::Courante().OuvrirPremierLancement(nullptr); },
        [](QWidget *fenetre) {
            const QStringList noms = {u"assistant-donnees"_s, u"assistant-mot-de-passe"_s,
                u"assistant-dossier"_s, u"assistant-journal"_s, u"assistant-recapitulatif"_s};
            auto *suivant = Controle<QPushButton>(fenetre, u"BoutonSuivant"_s);
            auto saisir = [&](const QString &nom, const QString &texte) {
                if (auto *champ = Controle<QLineEdit>(fenetre, nom))
                    champ->setText(texte);
            };
            for (int i = 0; i < noms.size(); ++i) {
                if (i == 2) {
                    saisir(u"ChampRaisonSociale"_s, u"Boulangerie Martin et Fils"_s);
                    saisir(u"ChampCompteAttente"_s, u"471000"_s);
                }
                if (i == 3) {
                    saisir(u"ChampNomJournal"_s, u"Crédit Agricole compte courant"_s);
                    saisir(u"ChampCodeJournal"_s, u"CA"_s);
                    saisir(u"ChampCompteBanque"_s, u"512100"_s);
                }
                Capturer(fenetre, noms[i]);
                if (i + 1 < noms.size() && suivant)
                    suivant->click();
                Patienter(200);
            }
        });
}

void CapturerListesEtSaisies(const Demo &demo)
{
    FabriqueFenetres &fabrique = FabriqueFenetres::Courante();
    SurModal(
        u"La liste des dossiers"_s, [&] { fabrique.OuvrirDossiers(nullptr); },
        [](QWidget *fenetre) { Capturer(fenetre, u"dossiers"_s); });
    SurModal(
        u"La saisie d'un dossier"_s, [&] { fabrique.SaisirDossier(nullptr, demo.Martin); },
        [](QWidget *fenetre) { Capturer(fenetre, u"dossier-saisie"_s); });
    SurModal(
        u"La liste des journaux"_s, [&] { fabrique.OuvrirJournaux(nullptr); },
        [](QWidget *fenetre) { Capturer(fenetre, u"journaux"_s); });
    SurModal(
        u"La saisie d'un journal"_s,
        [&] { fabrique.SaisirJournal(nullptr, demo.JournalMartin, demo.Martin); },
        [](QWidget *fenetre) { Capturer(fenetre, u"journal-saisie"_s); });
    SurModal(
        u"Les règles de ventilation"_s, [&] { fabrique.OuvrirVentilations(nullptr, 0); },
        [](QWidget *fenetre) {
            if (auto *choix = Controle<QComboBox>(fenetre, u"ChoixDossier"_s)) {
                const int i = choix->findText(u"Boulangerie Martin et Fils"_s, Qt::MatchContains);
                if (i >= 0)
                    choix->setCurrentIndex(i);
            }
            Capturer(fenetre, u"ventilations"_s);
        });
    SurModal(
        u"La copie des règles"_s, [&] { fabrique.OuvrirCopieVentilations(nullptr, demo.Martin.Id); },
        [](QWidget *fenetre) { Capturer(fenetre, u"ventilations-copie"_s); });
    SurModal(
        u"Les paramètres"_s, [&] { fabrique.OuvrirParametres(nullptr); },
        [](QWidget *fenetre) { Capturer(fenetre, u"parametres"_s); });

    Parametre protege;
    protege.MotDePasseSel = MotDePasse::GenererSel();
    protege.MotDePasseHash = MotDePasse::HacherMotDePasse(u"Exemple-2024"_s, protege.MotDePasseSel);
    SurModal(
        u"La demande du mot de passe"_s, [&] { fabrique.DemanderMotDePasse(nullptr, protege); },
        [](QWidget *fenetre) { Capturer(fenetre, u"mot-de-passe"_s); });
    SurModal(
        u"Le rapport d'erreur"_s,
        [&] {
            fabrique.OuvrirRapportErreur(u"Une erreur inattendue s'est produite. Quillmare peut continuer."_s,
                u"Type : ErreurBaseDeDonnees\nMessage : database is locked\nVersion : Quillmare 2.0.0\n"_s);
        },
        [](QWidget *fenetre) { Capturer(fenetre, u"rapport-erreur"_s); });
}

void CapturerFenetrePrincipale()
{
    std::unique_ptr<QWidget> fenetre = FabriqueFenetres::Courante().CreerFenetrePrincipale();
    auto *principale = qobject_cast<WndMain *>(fenetre.get());
    if (!principale) {
        Echec(u"la fenêtre principale ne s'est pas ouverte"_s);
        return;
    }
    if (!AttendreQue([&] { return principale->windowTitle().startsWith(u"Quillmare"_s); }))
        Echec(u"la fenêtre principale n'a pas terminé son ouverture"_s);
    Patienter(500);
    Capturer(principale, u"principale-choix-vide"_s);

    if (auto *choix = Controle<QComboBox>(principale, u"ChoixDossier"_s)) {
        const int i = choix->findText(u"Boulangerie Martin et Fils"_s, Qt::MatchContains);
        choix->setCurrentIndex(i < 0 ? 0 : i);
    }
    if (auto *journal = Controle<QComboBox>(principale, u"ChoixJournal"_s)) {
        const int i = journal->findText(u"Crédit Agricole"_s, Qt::MatchContains);
        journal->setCurrentIndex(i < 0 ? 1 : i);
    }
    if (auto *parcourir = Controle<QPushButton>(principale, u"BoutonParcourir"_s))
        parcourir->click();
    Capturer(principale, u"principale-choix"_s);

    auto *suivant = Controle<QPushButton>(principale, u"BoutonSuivant"_s);
    if (!suivant)
        return;
    suivant->click();
    // The statement is counted on a worker: the page is captured once the count is shown.
    if (!AttendreQue([&] { return !principale->LectureEnCours(); }))
        Echec(u"la lecture du relevé ne s'est pas terminée"_s);
    Capturer(principale, u"principale-options"_s);
    suivant->click();
    if (!AttendreQue([&] {
            auto *etape = principale->findChild<QLabel *>(u"EtapeTexte"_s);
            return !principale->TraitementEnCours() && etape && etape->text().startsWith(u"Traitement "_s);
        }))
        Echec(u"le traitement du relevé ne s'est pas terminé"_s);
    Capturer(principale, u"principale-traitement"_s);

    if (auto *apercu = Controle<QPushButton>(principale, u"BoutonApercuPdf"_s)) {
        SurModal(
            u"L'aperçu avant impression"_s,
            [&] {
                // The report is built on a worker; its window opens when the building ends.
                apercu->click();
                AttendreQue([&] { return !principale->ApercuEnCours(); });
            },
            [](QWidget *w) {
                Patienter(1000);
                Capturer(w, u"apercu-impression"_s);
            });
    }
    if (auto *aide = Controle<QPushButton>(principale, u"BoutonAideImport"_s)) {
        SurModal(
            u"L'aide à l'import Coala"_s, [&] { aide->click(); },
            [](QWidget *w) { Capturer(w, u"aide-coala"_s); });
    }

    principale->AllerA(3);
    Capturer(principale, u"principale-gestion"_s);
    principale->AllerA(0);
    principale->close();
}

// The main window's page 0 with `releve` chosen for the demo's client file and journal.
void ChoisirReleve(WndMain *principale, const QString &releve)
{
    principale->AllerA(0);
    Patienter(200);
    if (auto *choix = Controle<QComboBox>(principale, u"ChoixDossier"_s)) {
        const int i = choix->findText(u"Boulangerie Martin et Fils"_s, Qt::MatchContains);
        choix->setCurrentIndex(i < 0 ? 0 : i);
    }
    if (auto *journal = Controle<QComboBox>(principale, u"ChoixJournal"_s)) {
        const int i = journal->findText(u"Crédit Agricole"_s, Qt::MatchContains);
        journal->setCurrentIndex(i < 0 ? 1 : i);
    }
    gReleve = releve;
    if (auto *parcourir = Controle<QPushButton>(principale, u"BoutonParcourir"_s))
        parcourir->click();
}

// Page 1 of `releve`, once its statement is counted.
void CapturerOptions(WndMain *principale, const QString &releve, const QString &nom)
{
    ChoisirReleve(principale, releve);
    if (auto *suivant = Controle<QPushButton>(principale, u"BoutonSuivant"_s))
        suivant->click();
    if (!AttendreQue([&] { return !principale->LectureEnCours(); }))
        Echec(nom + u" : la lecture du relevé ne s'est pas terminée"_s);
    Capturer(principale, nom);
}

QString EcrireFichier(const QString &chemin, const QByteArray &contenu)
{
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::WriteOnly) || fichier.write(contenu) != contenu.size())
        Echec(u"écriture de "_s + chemin);
    return chemin;
}

void CapturerEtatsPrincipale(const QDir &sources, const QDir &maison, const QString &donnees)
{
    std::unique_ptr<QWidget> fenetre = FabriqueFenetres::Courante().CreerFenetrePrincipale();
    auto *principale = qobject_cast<WndMain *>(fenetre.get());
    if (!principale || !AttendreQue([&] { return principale->windowTitle().startsWith(u"Quillmare"_s); })) {
        Echec(u"la fenêtre principale ne s'est pas ouverte"_s);
        return;
    }
    Patienter(500);

    // A file that is not a statement, refused on page 0.
    ChoisirReleve(principale,
        EcrireFichier(maison.filePath(u"Notes de frais.txt"_s), "Notes de frais de mars\nTaxi 23,50\n"));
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
    // Dates written month first.
    CapturerOptions(principale, sources.filePath(u"tests/fixtures/banques/qif_mois_en_premier.qif"_s),
        u"etat-options-mois-en-premier"_s);

    // The run pressed while another workstation holds the database: page 1 says that it waits.
    ChoisirReleve(principale, sources.filePath(u"tests/fixtures/pipeline_releve.qif"_s));
    auto verrou = Connexion::Ouvrir(Connexion::CheminBase(donnees), false);
    verrou->Executer("BEGIN EXCLUSIVE");
    auto *suivant = Controle<QPushButton>(principale, u"BoutonSuivant"_s);
    auto *aide = Controle<QLabel>(principale, u"AideVentilation"_s);
    if (suivant && aide) {
        suivant->click();
        Patienter(1500);
        suivant->click();
        Patienter(300);
        Capturer(principale, u"etat-options-attente"_s);
        if (!AttendreQue([&] { return aide->text().contains(u"Nouvelle lecture"_s); }, 60000))
            Echec(u"l'échec de la lecture des règles n'est pas montré"_s);
        Capturer(principale, u"etat-options-attente-echec"_s);
    }
    verrou->Executer("COMMIT");
    verrou.reset();
    if (!AttendreQue(
            [&] { return !principale->TraitementEnCours() && !principale->LectureEnCours(); }, 60000))
        Echec(u"le traitement attendu ne s'est pas terminé"_s);
    Patienter(500);
    principale->close();
}

// The copy window whose source is a client file without rules.
void CapturerCopieSansRegles()
{
    Dossier vide;
    vide.RaisonSociale = u"Atelier Roux"_s;
    vide.CompteAttente = u"471000"_s;
    DossierRepository dossiers(Environnement::Base);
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
    auto capturer = [](const QString &nom) {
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
    verrou->Executer("COMMIT");
}

// The data folder's questions at start-up, each as its message box.
void CapturerQuestionsDemarrage(DialoguesCaptures &dialogues, const QDir &maison, const QString &donnees)
{
    using namespace Demarrage::Interne;
    dialogues.Montrer = true;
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
    resoudre(u"etat-demarrage-introuvable"_s, maison.filePath(u"PARTAGE/QUILLMARE/DATA"_s));
    const QString vide = maison.filePath(u"VIDE"_s);
    QDir().mkpath(vide);
    resoudre(u"etat-demarrage-sans-base"_s, vide);
    // The demo database, given the firm's identity and its folder as a start does, copied by hand into another
    // folder.
    {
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
    QFile::copy(Connexion::CheminBase(donnees), Connexion::CheminBase(copie));
    resoudre(u"etat-demarrage-copie"_s, copie);
    const QString ini = EcrireFichier(maison.filePath(u"vide.ini"_s), QByteArray());
    SurModal(
        u"etat-demarrage-ini-sans-donnees"_s, [&] { DemanderIniSansDonnees(ini); },
        [](QWidget *boite) { Capturer(boite, u"etat-demarrage-ini-sans-donnees"_s); });
    dialogues.Montrer = false;
}

// A dark palette, as a desktop in dark mode hands it to the toolkit's own style.
QPalette PaletteSombre()
{
    QPalette palette;
    const QColor fenetre(0x35, 0x35, 0x35), base(0x2a, 0x2a, 0x2a), texte(0xee, 0xee, 0xee),
        inactif(0x80, 0x80, 0x80), accent(0x2a, 0x82, 0xda);
    palette.setColor(QPalette::Window, fenetre);
    palette.setColor(QPalette::WindowText, texte);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, QColor(0x42, 0x42, 0x42));
    palette.setColor(QPalette::ToolTipBase, QColor(0x20, 0x20, 0x20));
    palette.setColor(QPalette::ToolTipText, texte);
    palette.setColor(QPalette::PlaceholderText, inactif);
    palette.setColor(QPalette::Text, texte);
    palette.setColor(QPalette::Button, fenetre);
    palette.setColor(QPalette::ButtonText, texte);
    palette.setColor(QPalette::BrightText, Qt::red);
    palette.setColor(QPalette::Link, accent);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, Qt::black);
    palette.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
    palette.setColor(QPalette::Midlight, QColor(0x45, 0x45, 0x45));
    palette.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x30));
    palette.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x20));
    palette.setColor(QPalette::Shadow, Qt::black);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, inactif);
    palette.setColor(QPalette::Disabled, QPalette::Base, fenetre);
    return palette;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    application.setApplicationName(u"Quillmare"_s);
    application.setQuitOnLastWindowClosed(false);
    // Qt's own texts in French, as the program shows them.
    TraductionsQt::Installer();
    // The program's own drawing of check boxes and radio buttons.
    StyleCases::Installer();
    // Two runs give the same pictures: the text caret does not blink (it shows in the focused field), and the
    // batch's reference and the preview's date come from a fixed moment.
    QApplication::setCursorFlashTime(0);
    Horloge::Remplacer(QDateTime(QDate(2024, 3, 4), QTime(9, 30)));
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3) {
        Dire(
            u"usage : captures_fenetres <dossier de sortie> <dossier des sources du projet> [--sombre] [--etats]"_s);
        return 2;
    }
    const bool etats = arguments.contains(u"--etats"_s);
    if (arguments.contains(u"--sombre"_s))
        QApplication::setPalette(PaletteSombre());
    gSortie = arguments.at(1);
    QDir().mkpath(gSortie);

    // The folders shown in the windows are those of a fixed demo home, so that two runs give the same pictures.
    QDir maison(QDir::temp().filePath(u"demo"_s));
    maison.removeRecursively();
    if (!maison.mkpath(u"."_s)) {
        Dire(u"dossier temporaire impossible : "_s + maison.path());
        return 1;
    }
    const QString donnees = maison.filePath(u"MARBELOT/QUILLMARE/DATA"_s);
    QDir().mkpath(donnees);
    gReleve = maison.filePath(u"Relevé février 2024.qif"_s);
    const QDir sources(arguments.at(2));
    if (!QFile::copy(sources.filePath(u"tests/fixtures/pipeline_releve.qif"_s), gReleve)) {
        Dire(u"relevé de test introuvable dans "_s + sources.path());
        return 1;
    }
    // The picture of the Coala help is read from the executable's folder.
    QFile::copy(sources.filePath(u"resources/ImportCOALA.png"_s), maison.filePath(u"ImportCOALA.png"_s));

    // The program's environment, as the start-up builds it, in the temporary folder.
    DossierExecutable::Remplacer(maison.path());
    OuvreurSysteme::Remplacer([](const QUrl &cible) {
        Dire(u"ouverture : "_s + cible.toString());
        return true;
    });
    // No update site: the opening of the main window checks nothing.
    MiseAJour::RemplacerSiteConstruction(QString());
    Environnement::Configuration = std::make_shared<IniFile>(maison.filePath(u"quillmare.ini"_s));
    Environnement::RepertoireDonnees = donnees;
    Environnement::Journal = std::make_shared<Logger>(donnees, u"quillmare"_s);
    Environnement::Base = Connexion::OuvrirBase(donnees);
    MigrationRunner migration(Environnement::Base);
    if (!migration.Appliquer()) {
        Dire(u"migration : "_s + migration.DerniereErreur());
        return 1;
    }
    const auto dialogues = std::make_shared<DialoguesCaptures>(maison.path());
    Dialogues::Installer(dialogues);
    FabriqueFenetres::Installer(std::make_shared<FabriqueFenetresQt>());

    // Stops a capture that waits for ever (a window that did not close).
    QTimer::singleShot(etats ? 480000 : 180000, [] {
        Dire(u"ÉCHEC : les captures n'ont pas abouti dans le temps imparti"_s);
        std::_Exit(3);
    });

    const Demo demo = RemplirBase();
    CapturerAssistant();
    CapturerListesEtSaisies(demo);
    CapturerFenetrePrincipale();
    if (etats) {
        CapturerEtatsPrincipale(sources, maison, donnees);
        CapturerCopieSansRegles();
        CapturerSousVerrou(donnees, demo);
        CapturerQuestionsDemarrage(*dialogues, maison, donnees);
    }

    FabriqueFenetres::Installer(nullptr);
    Dialogues::Installer(nullptr);
    Environnement::Base.reset();
    Environnement::Journal.reset();
    maison.removeRecursively();
    Dire(gEchecs ? u"%1 échec(s)."_s.arg(gEchecs) : u"Toutes les captures sont écrites."_s);
    return gEchecs ? 1 : 0;
}
