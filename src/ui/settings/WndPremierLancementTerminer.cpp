// The wizard's completion: the records stored all together, the data path written into quillmare.ini, the
// database carried to another folder and the restart there; and the completion without records ("Configurer plus
// tard").
#include "placement/Placement.h"
#include "platform/OutilsDonnees.h"
#include "platform/Relanceur.h"
#include "records/Dossier.h"
#include "records/Erreurs.h"
#include "records/JournalBanque.h"
#include "security/MotDePasse.h"
#include "storage/ConfigurationDonnees.h"
#include "storage/Connexion.h"
#include "storage/DossierRepository.h"
#include "storage/Environnement.h"
#include "storage/IniFile.h"
#include "storage/JournalBanqueRepository.h"
#include "storage/Logger.h"
#include "storage/ParametreRepository.h"
#include "storage/Transaction.h"
#include "ui/common/Dialogues.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/common/apparence/Theme.h"
#include "ui/common/attente/TacheFond.h"
#include "ui/settings/ConfigurationAssistant.h"
#include "ui/settings/EtapeDonnees.h"
#include "ui/settings/OutilsParametres.h"
#include "ui/settings/ProgressionDeplacement.h"
#include "ui/settings/WndPremierLancement.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;
using OutilsParametres::CheminNatif;

namespace {

// Marks the wizard as completed; a failure is only logged.
void MarquerAssistantTermine(const std::shared_ptr<Connexion> &base, const std::shared_ptr<Logger> &journal)
{
    ParametreRepository depot(base);
    if (!depot.MarquerAssistantTermine() && journal)
        journal->Avertissement(
            u"L'assistant n'a pas pu être marqué comme terminé : "_s + depot.DerniereErreur());
}

// The password, the client file, its journal and the completion flag are stored all together or not at all: a
// failure or a stop before the commit leaves no record, so a new attempt starts from a clean database. Answers
// the failure's text, empty once committed. Run off the window's thread, on its own copies: the password's key
// derivation alone takes a fifth of a second, and is done before the database is held.
QString EnregistrerConfiguration(const std::shared_ptr<Connexion> &base,
    const std::shared_ptr<Logger> &journal, ConfigurationAssistant &configuration)
{
    QString sel;
    QString hash;
    if (!configuration.MotDePasseSaisi.isEmpty()) {
        sel = MotDePasse::GenererSel();
        if (sel.isEmpty())
            return u"Le générateur aléatoire du système n'a pas répondu."_s;
        hash = MotDePasse::HacherMotDePasse(configuration.MotDePasseSaisi, sel);
        if (hash.isEmpty())
            return u"L'empreinte du mot de passe n'a pas pu être calculée."_s;
    }

    std::optional<Transaction> transaction;
    try {
        if (!base)
            throw ErreurBaseDeDonnees(u"la base de données est fermée"_s);
        transaction.emplace(*base);
    } catch (const ErreurBaseDeDonnees &e) {
        return u"L'enregistrement n'a pas pu commencer : "_s + e.Message();
    }
    if (!hash.isEmpty()) {
        ParametreRepository depot(base);
        if (!depot.EnregistrerMotDePasse(hash, sel))
            return depot.DerniereErreur();
    }

    Dossier &dossier = configuration.Client;
    DossierRepository depotDossiers(base);
    if (!depotDossiers.Enregistrer(&dossier))
        return u"Le dossier n'a pas pu être créé : "_s + depotDossiers.DerniereErreur();

    JournalBanque &journalBanque = configuration.Journal;
    journalBanque.DossierId = dossier.Id;
    JournalBanqueRepository depotJournaux(base);
    if (!depotJournaux.Enregistrer(&journalBanque))
        return u"Le journal n'a pas pu être créé : "_s + depotJournaux.DerniereErreur() + u"\n"_s
            + u"Le dossier « "_s + dossier.RaisonSociale + u" » n'a donc pas été enregistré non plus."_s;

    MarquerAssistantTermine(base, journal);
    try {
        transaction->Valider();
    } catch (const ErreurBaseDeDonnees &e) {
        return u"L'enregistrement n'a pas pu être validé : "_s + e.Message();
    }
    return {};
}

// Why the program stays on its first data folder: quillmare.ini did not take the chosen one (`raison`, when known).
QString TexteCheminNonEcrit(const QString &cheminInitial, const QString &raison)
{
    return u"Le chemin des données n'a pas pu être écrit dans quillmare.ini."_s + u"\n\n"_s
        + u"Quillmare reste sur le répertoire "_s + OutilsDonnees::CheminAffiche(cheminInitial)
        + u", où la configuration est enregistrée."_s
        + (raison.isEmpty() ? QString() : u"\n\n"_s + OutilsDonnees::PhraseComplete(raison));
}

} // namespace

void WndPremierLancement::EchecFinal(const QString &message)
{
    Echouer(OutilsDonnees::PhraseComplete(message));
    mBoutonSuivant->setEnabled(true);
}

void WndPremierLancement::Terminer()
{
    // Disabled while the completion runs, the button hands its focus on to "Configurer plus tard": after a failure
    // it takes it back, so that Return tries again rather than offering to leave.
    const bool focusSurTerminer = mBoutonSuivant->hasFocus();
    mBoutonSuivant->setEnabled(false);

    ConfigurationAssistant configuration = Collecter();
    // A close asked during the save is done only once the configuration is stored; after a failure the wizard
    // stays, says why and keeps what was typed.
    TacheFond::Enregistrement enregistrement(this);
    QString echec;
    TacheFond::AttendreSurFil(
        this, [&configuration, &echec, base = Environnement::Base, journal = Environnement::Journal] {
            echec = EnregistrerConfiguration(base, journal, configuration);
        });
    if (!echec.isEmpty()) {
        Environnement::JournaliserErreur(u"Premier lancement non enregistré : "_s + echec);
        EchecFinal(enregistrement.TexteEchec(OutilsDonnees::PhraseComplete(echec)));
        DireEchecFinal(focusSurTerminer);
        return;
    }
    enregistrement.Reussi();

    const QString &chemin = configuration.Donnees;
    const QString &cheminInitial = mDonnees->CheminInitial();
    const bool change = !OutilsDonnees::MemeChemin(chemin, cheminInitial);
    // Another folder without a database: the records just stored go there with the database itself.
    const bool transporter = change && !cheminInitial.isEmpty() && !DossierDonnees::ContientBase(chemin)
        && DossierDonnees::ContientBase(cheminInitial);
    // Read for their proof off the window's thread, which keeps painting.
    if (change && !transporter)
        TacheFond::AttendreSurFil(this, [&chemin] { ActesDonnees::RetirerRestes(chemin); });
    QString raisonConfiguration;
    const bool configurationEcrite = !transporter
        && EcrireCheminDonnees(chemin, &raisonConfiguration, change && !DossierDonnees::ContientBase(chemin));
    if (Environnement::Journal)
        Environnement::Journal->Info(u"Premier lancement configuré : dossier et journal créés."_s);
    mTermine = true;

    if (!change) {
        DireEnregistrement(configuration.Client.RaisonSociale, configuration.Journal.NomJournal);
        accept();
        return;
    }
    if (transporter) {
        DeplacerPuisRelancer(chemin);
        return;
    }
    if (!configurationEcrite) {
        Dialogues::Courant().Message(this, TexteCheminNonEcrit(cheminInitial, raisonConfiguration));
        accept();
        return;
    }
    ProposerRelance(chemin);
}

void WndPremierLancement::DireEchecFinal(bool surTerminer)
{
    // Back on "Terminer" when it had the focus (Return then tries again), said there; else where the focus is.
    Accessibilite::Annoncer(surTerminer ? mBoutonSuivant : focusWidget(), mMessageErreur->text());
}

void WndPremierLancement::DireEnregistrement(const QString &dossier, const QString &journal)
{
    // The wizard closes at once: the text is said as it goes, and outlives it.
    QWidget *porteur = focusWidget() ? focusWidget() : mBoutonPlusTard;
    Accessibilite::Annoncer(porteur,
        u"La configuration est enregistrée : dossier « "_s + dossier + u" », journal « "_s + journal
            + u" »."_s);
}

void WndPremierLancement::DeplacerPuisRelancer(const QString &chemin)
{
    const QString &cheminInitial = mDonnees->CheminInitial();
    // The connection stays open: after a failure the program goes on with everything just stored, and after
    // success it works on the moved file until the relaunch.
    // Noted until the move names the folder or fails, so that a start after an interrupted move can say that the
    // chosen folder was not applied. A quillmare.ini that cannot take it could not name the new folder either: the
    // move is refused before a byte is copied, as the settings refuse it.
    if (Environnement::Configuration) {
        try {
            ConfigurationDonnees::CommencerDeplacement(
                *Environnement::Configuration, CheminNatif(cheminInitial), chemin);
            ConfigurationDonnees::NoterDeplacementDemande(*Environnement::Configuration, chemin);
        } catch (const ErreurEntreeSortie &e) {
            Dialogues::Courant().Message(this,
                u"quillmare.ini n'a pas pu être écrit : rien n'a été copié ni supprimé."_s + u"\n\n"_s
                    + u"Quillmare reste sur le répertoire "_s + OutilsDonnees::CheminAffiche(cheminInitial)
                    + u", où la configuration est enregistrée."_s + u"\n\n"_s
                    + OutilsDonnees::PhraseComplete(e.Message()));
            accept();
            return;
        }
    }
    const auto oublierDemande = [] {
        try {
            if (Environnement::Configuration)
                ConfigurationDonnees::OublierDeplacementDemande(*Environnement::Configuration);
        } catch (const ErreurEntreeSortie &) {
            // The next start says once that the folder was not applied, which is what happened.
        }
    };
    DeplacementBase deplacement(Connexion::CheminBase(cheminInitial), chemin);
    QString raisonConfiguration;
    ProgressionDeplacement::Deplacer(
        this, deplacement,
        [this, &raisonConfiguration, &cheminInitial](const QString &dossier, QString &raison) {
            if (EcrireCheminDonnees(
                    CheminNatif(dossier), &raisonConfiguration, false, CheminNatif(cheminInitial)))
                return true;
            raison = raisonConfiguration;
            return false;
        },
        Environnement::Base.get());
    switch (deplacement.Etat()) {
    case DeplacementBase::Resultat::Deplacee:
    case DeplacementBase::Resultat::SourceConservee:
        ProposerRelance(chemin);
        return;
    case DeplacementBase::Resultat::Interrompu:
        Dialogues::Courant().Message(this,
            u"Le déplacement n'a pu ni aboutir ni être annulé : la base se trouve désormais dans « "_s
                + OutilsDonnees::CheminAffiche(chemin)
                + u" ». Au prochain démarrage, Quillmare proposera de l'y retrouver."_s
                + (deplacement.Raison().isEmpty()
                        ? QString()
                        : u"\n\n"_s + OutilsDonnees::EnPhrase(deplacement.Raison())));
        accept();
        return;
    case DeplacementBase::Resultat::EchecConfiguration:
        oublierDemande();
        Dialogues::Courant().Message(this, TexteCheminNonEcrit(cheminInitial, raisonConfiguration));
        accept();
        return;
    default:
        oublierDemande();
        Dialogues::Courant().Message(this,
            u"La base n'a pas pu être copiée dans le nouveau répertoire : Quillmare reste sur le répertoire "_s
                + OutilsDonnees::CheminAffiche(cheminInitial) + u". Rien n'a été supprimé."_s
                + (deplacement.Raison().isEmpty()
                        ? QString()
                        : u"\n\n"_s + OutilsDonnees::EnPhrase(deplacement.Raison())));
        accept();
        return;
    }
}

bool WndPremierLancement::MarquerAssistantFait(const QString &chemin)
{
    TacheFond::AttendreSurFil(this, [base = Environnement::Base, journal = Environnement::Journal] {
        MarquerAssistantTermine(base, journal);
    });
    return EcrireCheminDonnees(chemin);
}

bool WndPremierLancement::EcrireCheminDonnees(
    const QString &chemin, QString *raison, bool baseVide, const QString &quitte)
{
    if (!Environnement::Configuration || chemin.trimmed().isEmpty())
        return false;
    const auto avertir = [raison](const QString &motif) {
        if (raison)
            *raison = motif;
        if (Environnement::Journal)
            Environnement::Journal->Avertissement(
                u"Le chemin des données n'a pas pu être écrit dans quillmare.ini."_s
                + (motif.isEmpty() ? QString() : u" "_s + motif));
        return false;
    };
    if (const QString refus = DossierDonnees::RaisonCheminRefuse(chemin); !refus.isEmpty())
        return avertir(refus);
    try {
        ConfigurationDonnees::NommerDonnees(*Environnement::Configuration, chemin, baseVide, quitte);
    } catch (const ErreurEntreeSortie &e) {
        return avertir(e.Message());
    }
    return true;
}

void WndPremierLancement::ProposerRelance(const QString &chemin)
{
    Dialogues::Courant().Message(this,
        u"La configuration est enregistrée."_s + u"\n\n"_s + u"Le répertoire des données a changé : "_s
            + OutilsDonnees::CheminAffiche(chemin) + u"\n\n"_s + u"Quillmare"_s
            + u" va se relancer pour en tenir compte."_s);
    const QString executable = QCoreApplication::applicationFilePath();
    if (executable.isEmpty() || !QFileInfo::exists(executable)) {
        Dialogues::Courant().Message(this,
            u"Le redémarrage automatique n'est pas possible depuis cet emplacement. Fermez puis rouvrez "
            u"Quillmare."_s);
        accept();
        return;
    }
    if (Environnement::Base)
        Environnement::Base->Fermer();
    QString raison;
    if (!Relanceur::Relancer(raison)) {
        Dialogues::Courant().Message(
            this, u"Le redémarrage automatique a échoué. Fermez puis rouvrez Quillmare."_s);
        accept();
        return;
    }
    accept();
    QCoreApplication::quit();
}

void WndPremierLancement::ConfigurerPlusTard()
{
    Dialogues::MessageDialogue question;
    question.Message = u"Configurer plus tard ?"_s;
    question.Explication = u"Vous pourrez tout régler par les boutons « Bases » et « Options »."_s + u"\n\n"_s
        + u"Tant qu'aucun mot de passe n'est "_s
        + u"défini, les paramètres restent accessibles à tout utilisateur du poste."_s;
    question.TexteAction = u"Configurer plus tard"_s;
    question.TexteAnnuler = u"Revenir à l'assistant"_s;
    // Return keeps what was typed: a key meant for the wizard (or still held) that reaches the question must not
    // drop the entries.
    question.ParDefaut = Dialogues::Bouton::Annuler;
    if (Dialogues::Courant().Demander(this, question) == Dialogues::Bouton::Annuler)
        return;
    MarquerAssistantFait(mDonnees->CheminInitial());
    reject();
}
