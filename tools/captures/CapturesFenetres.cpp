// Screenshots of every window of the application for the user manual: a temporary database is filled with demo
// client files, journals and rules, a statement is processed through the main window, and each window is rendered
// to a PNG at the size it opens with.
//
// Usage: captures_fenetres <output folder> <source folder of the project> [--sombre] [--etats]
//   --sombre  renders every window in a dark palette, as a desktop in dark mode gives it;
//   --etats   also renders the states the manual does not show (CapturesEtats).
// Run it on a real display (captures.sh starts it under xvfb-run). Exits non-zero when a window did not open.

#include "CapturesEtats.h"
#include "DialoguesCaptures.h"
#include "app/FabriqueFenetresQt.h"
#include "app/TraductionsQt.h"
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
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

using namespace OutilsCaptures;

namespace {

// Fills the freshly migrated base with three client files, four journals and ten rules. It returns
// the client file and journal that the later edit windows open. A refused save is counted through
// Echec, but the filling goes on.
Demo RemplirBase()
{
    Demo demo;
    const auto &base = Environnement::Base;
    // The UPDATE has no WHERE clause, so every parameter row gets the assistant flag set and the
    // firm name that the windows show.
    base->Executer(
        "UPDATE parametre SET assistant_termine = 1, raison_sociale = ?", u"Cabinet Lemoine Expertise"_s);

    DossierRepository dossiers(base);
    JournalBanqueRepository journaux(base);
    VentilationRepository regles(base);
    // Each helper saves a new record through its repository. The journals and rules read d.Id
    // after that save, so Enregistrer has to set the identifier through the pointer it receives.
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
        // ProchainOrdre is asked before each save, so the rules of one client file are ranked in
        // the order of the calls below.
        r.Ordre = regles.ProchainOrdre(d.Id);
        if (!regles.Enregistrer(&r))
            Echec(regles.DerniereErreur());
    };

    // Only the first client file and its first journal are kept in Demo; the other records only
    // fill the lists.
    demo.Martin = dossier(u"Boulangerie Martin et Fils"_s, u"471000"_s);
    const Dossier durand = dossier(u"SARL Durand Menuiserie"_s, u"471000"_s);
    const Dossier petit = dossier(u"Cabinet médical Petit-Lefèvre"_s, u"471100"_s);
    demo.JournalMartin = journal(demo.Martin, u"Crédit Agricole compte courant"_s, u"CA"_s, u"512100"_s);
    journal(demo.Martin, u"Banque Populaire"_s, u"BP"_s, u"512200"_s);
    journal(durand, u"Société Générale"_s, u"SG"_s, u"512000"_s);
    journal(petit, u"La Banque Postale"_s, u"LBP"_s, u"512000"_s);

    // Seven rules go to the first client file, two to the second and one to the third, so the
    // rules window and the copy window have several rows to show.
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

// Walks the first-run assistant page by page with its Next button and captures each page. The list
// of names sets both the picture files and the number of pages visited. SurModal closes the
// assistant after the last picture.
void CapturerAssistant()
{
    SurModal(
        u"L'assistant de premier lancement"_s,
        [] { FabriqueFenetres::Courante().OuvrirPremierLancement(nullptr); },
        [](QWidget *fenetre) {
            const QStringList noms = {u"assistant-donnees"_s, u"assistant-mot-de-passe"_s,
                u"assistant-dossier"_s, u"assistant-journal"_s, u"assistant-recapitulatif"_s};
            // A missing button is counted as a failure by Controle; the loop still writes every
            // picture, but each one then shows the same page.
            auto *suivant = Controle<QPushButton>(fenetre, u"BoutonSuivant"_s);
            auto saisir = [&](const QString &nom, const QString &texte) {
                if (auto *champ = Controle<QLineEdit>(fenetre, nom))
                    champ->setText(texte);
            };
            for (int i = 0; i < noms.size(); ++i) {
                // Indexes 2 and 3 are the client-file and journal pages in the order of `noms`, so
                // reordering that list means moving these blocks. The fields are filled before
                // Capturer so that the pictures show the values.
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
                // The last page is captured without a click. The 200 ms pause lets the next page
                // lay out before its picture is taken.
                if (i + 1 < noms.size() && suivant)
                    suivant->click();
                Patienter(200);
            }
        });
}

// Opens each list window and each edit window through the window factory, one after another. Each
// window is captured once it has settled, then SurModal rejects it. The edit windows open the
// records returned by RemplirBase.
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
    // The rules window opens with client file id 0. The first demo client file is then picked by
    // name in its combo, so the picture lists that file's rules rather than whichever file the
    // window starts on.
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

    // The salt and hash of a sample password are built only in memory, to give the password window
    // a protected setting to check against. Nothing here writes them to the base.
    Parametre protege;
    protege.MotDePasseSel = MotDePasse::GenererSel();
    protege.MotDePasseHash = MotDePasse::HacherMotDePasse(u"Exemple-2024"_s, protege.MotDePasseSel);
    SurModal(
        u"La demande du mot de passe"_s, [&] { fabrique.DemanderMotDePasse(nullptr, protege); },
        [](QWidget *fenetre) { Capturer(fenetre, u"mot-de-passe"_s); });
    // The error report gets a fixed sample message and fixed details, so the picture does not
    // depend on a real failure.
    SurModal(
        u"Le rapport d'erreur"_s,
        [&] {
            fabrique.OuvrirRapportErreur(u"Une erreur inattendue s'est produite. Quillmare peut continuer."_s,
                u"Type : ErreurBaseDeDonnees\nMessage : database is locked\nVersion : Quillmare 2.0.0\n"_s);
        },
        [](QWidget *fenetre) { Capturer(fenetre, u"rapport-erreur"_s); });
}

// Drives the main window as a user would: the empty choice page, then the page with client file,
// journal and statement chosen, the options page after the statement is read, the processing page
// after the run, then two modal windows opened from its buttons, and finally the page captured as
// principale-gestion. The main window is not modal, so it is created and owned here through
// unique_ptr rather than opened through SurModal.
void CapturerFenetrePrincipale()
{
    std::unique_ptr<QWidget> fenetre = FabriqueFenetres::Courante().CreerFenetrePrincipale();
    auto *principale = qobject_cast<WndMain *>(fenetre.get());
    if (!principale) {
        Echec(u"la fenêtre principale ne s'est pas ouverte"_s);
        return;
    }
    // A title starting with the application name is taken as the sign that the window has finished
    // opening. After the timeout the failure is counted, but the captures go on.
    if (!AttendreQue([&] { return principale->windowTitle().startsWith(u"Quillmare"_s); }))
        Echec(u"la fenêtre principale n'a pas terminé son ouverture"_s);
    Patienter(500);
    Capturer(principale, u"principale-choix-vide"_s);

    // ChoisirDossierEtReleve sets Releve, which DialoguesCaptures returns for the open-file
    // request raised by the browse button.
    ChoisirDossierEtReleve(principale, Releve);
    Capturer(principale, u"principale-choix"_s);

    auto *suivant = Controle<QPushButton>(principale, u"BoutonSuivant"_s);
    if (!suivant)
        return;
    suivant->click();
    // The statement is counted on a worker: the page is captured once the count is shown.
    if (!AttendreQue([&] { return !principale->LectureEnCours(); }))
        Echec(u"la lecture du relevé ne s'est pas terminée"_s);
    Capturer(principale, u"principale-options"_s);
    // The second click starts the processing. The wait ends only when no processing runs and the
    // step label starts with "Traitement ", so a label still showing an earlier step keeps it
    // waiting.
    suivant->click();
    if (!AttendreQue([&] {
            auto *etape = principale->findChild<QLabel *>(u"EtapeTexte"_s);
            return !principale->TraitementEnCours() && etape && etape->text().startsWith(u"Traitement "_s);
        }))
        Echec(u"le traitement du relevé ne s'est pas terminé"_s);
    Capturer(principale, u"principale-traitement"_s);

    // SurModal's timer fires during AttendreQue's event passes as well as inside the preview's own
    // loop, so the preview is captured whichever of the two holds control when it opens.
    if (auto *apercu = Controle<QPushButton>(principale, u"BoutonApercuPdf"_s)) {
        SurModal(
            u"L'aperçu avant impression"_s,
            [&] {
                // The report is built on a worker; its window opens when the building ends.
                apercu->click();
                AttendreQue([&] { return !principale->ApercuEnCours(); });
            },
            [](QWidget *w) {
                // The extra second gives the preview's pages time to paint before the grab.
                Patienter(1000);
                Capturer(w, u"apercu-impression"_s);
            });
    }
    if (auto *aide = Controle<QPushButton>(principale, u"BoutonAideImport"_s)) {
        SurModal(
            u"L'aide à l'import Coala"_s, [&] { aide->click(); },
            [](QWidget *w) { Capturer(w, u"aide-coala"_s); });
    }

    // Page 3 is shown for its picture, then page 0 is restored before the window closes.
    principale->AllerA(3);
    Capturer(principale, u"principale-gestion"_s);
    principale->AllerA(0);
    principale->close();
}

// A dark palette, as a desktop in dark mode hands it to the toolkit's own style.
QPalette PaletteSombre()
{
    // Fixed colours, so dark pictures match from one run to the next. The disabled text roles
    // share the grey used for placeholders, and a disabled base takes the window colour so that
    // disabled fields blend into the background.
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

// Builds a fixed environment in a temporary demo home, then runs the capture groups in order:
// filling the base, the assistant, the lists and edit windows, the main window, and the extra
// states with --etats. Exit codes: 2 for bad usage, 1 for a setup failure or any counted failure,
// 3 from the watchdog.
int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    application.setApplicationName(u"Quillmare"_s);
    // Capture windows open and close one after another, and this keeps the closing of one of them
    // from asking the application to quit.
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
    // The program name plus two required arguments gives a size of at least 3; anything shorter is
    // a usage error with code 2.
    if (arguments.size() < 3) {
        Dire(
            u"usage : captures_fenetres <dossier de sortie> <dossier des sources du projet> [--sombre] [--etats]"_s);
        return 2;
    }
    // Flags are looked up anywhere in the argument list, so they may come in any order after the
    // two folders.
    const bool etats = arguments.contains(u"--etats"_s);
    if (arguments.contains(u"--sombre"_s))
        QApplication::setPalette(PaletteSombre());
    Sortie = arguments.at(1);
    QDir().mkpath(Sortie);

    // The folders shown in the windows are those of a fixed demo home, so that two runs give the same pictures.
    QDir maison(QDir::temp().filePath(u"demo"_s));
    // Leftovers from an earlier run are removed, so the home starts empty.
    maison.removeRecursively();
    if (!maison.mkpath(u"."_s)) {
        Dire(u"dossier temporaire impossible : "_s + maison.path());
        return 1;
    }
    // The log, the base and the data folder the windows show all live under this path.
    const QString donnees = maison.filePath(u"MARBELOT/QUILLMARE/DATA"_s);
    QDir().mkpath(donnees);
    // The statement is copied to a fixed name in the home, and Releve points at it from here on.
    Releve = maison.filePath(u"Relevé février 2024.qif"_s);
    const QDir sources(arguments.at(2));
    if (!QFile::copy(sources.filePath(u"tests/fixtures/pipeline_releve.qif"_s), Releve)) {
        Dire(u"relevé de test introuvable dans "_s + sources.path());
        return 1;
    }
    // The picture of the Coala help is read from the executable's folder.
    QFile::copy(sources.filePath(u"resources/ImportCOALA.png"_s), maison.filePath(u"ImportCOALA.png"_s));

    // The program's environment, as the start-up builds it, in the temporary folder.
    DossierExecutable::Remplacer(maison.path());
    // A request to open a link or a file outside the program is only written to standard error and
    // reported as done.
    OuvreurSysteme::Remplacer([](const QUrl &cible) {
        Dire(u"ouverture : "_s + cible.toString());
        return true;
    });
    // No update site: the opening of the main window checks nothing.
    MiseAJour::RemplacerSiteConstruction(QString());
    Environnement::Configuration = std::make_shared<IniFile>(maison.filePath(u"quillmare.ini"_s));
    Environnement::RepertoireDonnees = donnees;
    Environnement::Journal = std::make_shared<Logger>(donnees, u"quillmare"_s);
    // The migration has to succeed before RemplirBase writes to the base; a failure stops the run
    // with code 1.
    Environnement::Base = Connexion::OuvrirBase(donnees);
    MigrationRunner migration(Environnement::Base);
    if (!migration.Appliquer()) {
        Dire(u"migration : "_s + migration.DerniereErreur());
        return 1;
    }
    // The capture dialogs are kept as a shared pointer so that CapturesEtats can later switch
    // Montrer on them. Their save and folder choices point into the demo home.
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
        CapturesEtats::Capturer(sources, maison, donnees, *dialogues, demo);
    }

    // Teardown runs in reverse: the factory and dialogs are uninstalled, and the base and log are
    // released before the folder that holds them is deleted.
    FabriqueFenetres::Installer(nullptr);
    Dialogues::Installer(nullptr);
    Environnement::Base.reset();
    Environnement::Journal.reset();
    maison.removeRecursively();
    // Any failure counted by Echec, including a missing control or a window that did not open,
    // turns the exit code into 1.
    const int echecs = NombreEchecs();
    Dire(echecs ? u"%1 échec(s)."_s.arg(echecs) : u"Toutes les captures sont écrites."_s);
    return echecs ? 1 : 0;
}
