#include "ui/settings/ConclusionAssistant.h"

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
#include "ui/common/attente/AttenteFenetre.h"
#include "ui/settings/OutilsParametres.h"
#include "ui/settings/ProgressionDeplacement.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <memory>
#include <optional>
#include <utility>

using namespace Qt::Literals::StringLiterals;
using CheminsDonnees::Natif;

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

// Writes the data path into quillmare.ini (`baseVide`: a folder without a database, where the next start creates
// one); false (with a warning in the log, and the reason in `raison` when given) when it could not.
bool EcrireCheminDonnees(
    const QString &chemin, QString *raison = nullptr, bool baseVide = false, const QString &quitte = {})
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

// Why the program stays on its first data folder: quillmare.ini did not take the chosen one (`raison`, when known).
QString TexteCheminNonEcrit(const QString &cheminInitial, const QString &raison)
{
    return u"Le chemin des données n'a pas pu être écrit dans quillmare.ini."_s + u"\n\n"_s
        + u"Quillmare reste sur le répertoire "_s + OutilsDonnees::CheminAffiche(cheminInitial)
        + u", où la configuration est enregistrée."_s
        + (raison.isEmpty() ? QString() : u"\n\n"_s + OutilsDonnees::PhraseComplete(raison));
}

} // namespace

ConclusionAssistant::ConclusionAssistant(QWidget *fenetre, QString cheminInitial)
    : mFenetre(fenetre)
    , mCheminInitial(std::move(cheminInitial))
{
}

ConclusionAssistant::Issue ConclusionAssistant::Terminer(ConfigurationAssistant configuration)
{
    mEchec.clear();
    // A close asked during the save is done only once the configuration is stored; after a failure the wizard
    // stays, says why and keeps what was typed.
    AttenteFenetre::Enregistrement enregistrement(mFenetre);
    QString echec;
    AttenteFenetre::AttendreSurFil(
        mFenetre, [&configuration, &echec, base = Environnement::Base, journal = Environnement::Journal] {
            echec = EnregistrerConfiguration(base, journal, configuration);
        });
    if (!echec.isEmpty()) {
        Environnement::JournaliserErreur(u"Premier lancement non enregistré : "_s + echec);
        mEchec = enregistrement.TexteEchec(OutilsDonnees::PhraseComplete(echec));
        return Issue::Echec;
    }
    enregistrement.Reussi();

    const QString &chemin = configuration.Donnees;
    const bool change = !OutilsDonnees::MemeChemin(chemin, mCheminInitial);
    // Another folder without a database: the records just stored go there with the database itself.
    const bool transporter = change && !mCheminInitial.isEmpty() && !DossierDonnees::ContientBase(chemin)
        && DossierDonnees::ContientBase(mCheminInitial);
    // Read for their proof off the window's thread, which keeps painting.
    if (change && !transporter)
        AttenteFenetre::AttendreSurFil(mFenetre, [&chemin] { ActesDonnees::RetirerRestes(chemin); });
    QString raisonConfiguration;
    const bool configurationEcrite = !transporter
        && EcrireCheminDonnees(chemin, &raisonConfiguration, change && !DossierDonnees::ContientBase(chemin));
    if (Environnement::Journal)
        Environnement::Journal->Info(u"Premier lancement configuré : dossier et journal créés."_s);

    if (!change)
        return Issue::Enregistree;
    if (transporter)
        return DeplacerPuisRelancer(chemin);
    if (!configurationEcrite) {
        Dialogues::Courant().Message(mFenetre, TexteCheminNonEcrit(mCheminInitial, raisonConfiguration));
        return Issue::Fermee;
    }
    return ProposerRelance(chemin);
}

ConclusionAssistant::Issue ConclusionAssistant::DeplacerPuisRelancer(const QString &chemin)
{
    const QString &cheminInitial = mCheminInitial;
    // The connection stays open: after a failure the program goes on with everything just stored, and after
    // success it works on the moved file until the relaunch.
    // Noted until the move names the folder or fails, so that a start after an interrupted move can say that the
    // chosen folder was not applied. A quillmare.ini that cannot take it could not name the new folder either: the
    // move is refused before a byte is copied, as the settings refuse it.
    if (Environnement::Configuration) {
        try {
            ConfigurationDonnees::CommencerDeplacement(
                *Environnement::Configuration, Natif(cheminInitial), chemin);
            ConfigurationDonnees::NoterDeplacementDemande(*Environnement::Configuration, chemin);
        } catch (const ErreurEntreeSortie &e) {
            Dialogues::Courant().Message(mFenetre,
                u"quillmare.ini n'a pas pu être écrit : rien n'a été copié ni supprimé."_s + u"\n\n"_s
                    + u"Quillmare reste sur le répertoire "_s + OutilsDonnees::CheminAffiche(cheminInitial)
                    + u", où la configuration est enregistrée."_s + u"\n\n"_s
                    + OutilsDonnees::PhraseComplete(e.Message()));
            return Issue::Fermee;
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
        mFenetre, deplacement,
        [&raisonConfiguration, &cheminInitial](const QString &dossier, QString &raison) {
            if (EcrireCheminDonnees(Natif(dossier), &raisonConfiguration, false, Natif(cheminInitial)))
                return true;
            raison = raisonConfiguration;
            return false;
        },
        Environnement::Base.get());
    switch (deplacement.Etat()) {
    case DeplacementBase::Resultat::Deplacee:
    case DeplacementBase::Resultat::SourceConservee:
        return ProposerRelance(chemin);
    case DeplacementBase::Resultat::Interrompu:
        Dialogues::Courant().Message(mFenetre,
            u"Le déplacement n'a pu ni aboutir ni être annulé : la base se trouve désormais dans « "_s
                + OutilsDonnees::CheminAffiche(chemin)
                + u" ». Au prochain démarrage, Quillmare proposera de l'y retrouver."_s
                + (deplacement.Raison().isEmpty()
                        ? QString()
                        : u"\n\n"_s + OutilsDonnees::EnPhrase(deplacement.Raison())));
        return Issue::Fermee;
    case DeplacementBase::Resultat::EchecConfiguration:
        oublierDemande();
        Dialogues::Courant().Message(mFenetre, TexteCheminNonEcrit(cheminInitial, raisonConfiguration));
        return Issue::Fermee;
    default:
        oublierDemande();
        Dialogues::Courant().Message(mFenetre,
            u"La base n'a pas pu être copiée dans le nouveau répertoire : Quillmare reste sur le répertoire "_s
                + OutilsDonnees::CheminAffiche(cheminInitial) + u". Rien n'a été supprimé."_s
                + (deplacement.Raison().isEmpty()
                        ? QString()
                        : u"\n\n"_s + OutilsDonnees::EnPhrase(deplacement.Raison())));
        return Issue::Fermee;
    }
}

ConclusionAssistant::Issue ConclusionAssistant::ProposerRelance(const QString &chemin)
{
    Dialogues::Courant().Message(mFenetre,
        u"La configuration est enregistrée."_s + u"\n\n"_s + u"Le répertoire des données a changé : "_s
            + OutilsDonnees::CheminAffiche(chemin) + u"\n\n"_s + u"Quillmare"_s
            + u" va se relancer pour en tenir compte."_s);
    const QString executable = QCoreApplication::applicationFilePath();
    if (executable.isEmpty() || !QFileInfo::exists(executable)) {
        Dialogues::Courant().Message(mFenetre,
            u"Le redémarrage automatique n'est pas possible depuis cet emplacement. Fermez puis rouvrez "
            u"Quillmare."_s);
        return Issue::Fermee;
    }
    if (Environnement::Base)
        Environnement::Base->Fermer();
    QString raison;
    if (!Relanceur::Relancer(raison)) {
        Dialogues::Courant().Message(
            mFenetre, u"Le redémarrage automatique a échoué. Fermez puis rouvrez Quillmare."_s);
        return Issue::Fermee;
    }
    return Issue::Relancee;
}

bool ConclusionAssistant::ConfigurerPlusTard()
{
    AttenteFenetre::AttendreSurFil(mFenetre, [base = Environnement::Base, journal = Environnement::Journal] {
        MarquerAssistantTermine(base, journal);
    });
    return EcrireCheminDonnees(mCheminInitial);
}
