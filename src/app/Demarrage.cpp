#include "app/Demarrage.h"

#include "app/ProgressionVerification.h"
#include "platform/DossiersSysteme.h"
#include "platform/OutilsDonnees.h"
#include "records/Erreurs.h"
#include "records/NormalisationTexte.h"
#include "storage/ActesDonnees.h"
#include "storage/ConfigurationDonnees.h"
#include "storage/Connexion.h"
#include "storage/DecisionDonnees.h"
#include "storage/DeplacementBase.h"
#include "storage/DossierDonnees.h"
#include "storage/Environnement.h"
#include "storage/IdentiteBase.h"
#include "storage/IniFile.h"
#include "storage/Logger.h"
#include "storage/LotRepository.h"
#include "storage/MarqueDeplacement.h"
#include "storage/MigrationRunner.h"
#include "storage/ParametreRepository.h"
#include "storage/VerrouDeplacement.h"
#include "ui/common/Dialogues.h"
#include "ui/common/FabriqueFenetres.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cxxabi.h>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>
#include <typeinfo>

using namespace Qt::Literals::StringLiterals;

namespace Demarrage {

QString ErreurDemarrage;
bool CheminAMemoriser = false;
QString AvisFenetrePrincipale;

namespace {

const QString kSection = ConfigurationDonnees::Section();
const QString kCle = ConfigurationDonnees::CleDonnees();
const QString kNomConfiguration = u"quillmare.ini"_s;

// The worker of the purge of old entry lines; joined by AttendrePurgeHistorique.
std::thread gPurge;
std::atomic<bool> gPurgeEnCours = false;
// Set by ArreterPurgeHistorique: the purge stops after its current slice.
std::atomic<bool> gArretPurge = false;

QString Natif(const QString &chemin)
{
    return QDir::toNativeSeparators(chemin);
}

// A path the user wrote in the configuration file, as a folder of this system: an absolute path without a NUL
// character. A relative path would depend on the folder the program happens to be started from.
std::optional<QString> CheminConfigure(const QString &texte)
{
    if (texte.contains(QChar(u'\0')))
        return std::nullopt;
    const QString chemin = QDir::fromNativeSeparators(texte.trimmed());
    if (!QDir::isAbsolutePath(chemin))
        return std::nullopt;
    return QDir::cleanPath(chemin);
}

// Where the message on an unwritable data directory suggests to look: the shared application-data folder of
// this system.
QString DossierSuggere()
{
    const QString partage = DossiersSysteme::Courant().DonneesApplicationPartagees();
    return partage.isEmpty() ? u"~/.local/share"_s : Natif(partage);
}

bool MemeDossier(const QString &a, const QString &b)
{
    const std::optional<QString> x = CheminConfigure(a);
    const std::optional<QString> y = CheminConfigure(b);
    return x && y && *x == *y;
}

// Log lines written before the log exists, kept for it.
struct LigneDiffere
{
    bool Erreur = false;
    QString Texte;
    bool Avertissement = false;
};

// Names the folder in the configuration for the next starts; on failure the user is told that the folder serves
// this time only.
void NommerDonnees(const QString &dossier, QList<LigneDiffere> &lignes)
{
    try {
        ConfigurationDonnees::NommerDonnees(*Environnement::Configuration, Natif(dossier), false);
        lignes.append({false, u"Chemin des données mémorisé dans quillmare.ini : "_s + Natif(dossier)});
    } catch (const ErreurEntreeSortie &e) {
        lignes.append({true, u"Échec de l'écriture du chemin dans quillmare.ini : "_s + e.Message()});
        Dialogues::Courant().Message(nullptr,
            u"Quillmare travaillera cette fois dans « "_s + OutilsDonnees::CheminAffiche(dossier)
                + u" », mais quillmare.ini n'a pas pu être écrit : "_s + e.Message() + u"\n\n"_s
                + u"La même question reviendra au prochain démarrage."_s);
    }
}

// Another folder chosen by the user when the configured one has lost its database. One that holds a database, or
// anything a move left there, becomes the folder the start-up decides on; an empty one only once the creation of
// an empty database is confirmed (`creationAccordee`). False when nothing was chosen.
bool ChoisirAutreDossier(QString &dossier, bool &creationAccordee, QList<LigneDiffere> &lignes)
{
    const QString choisi
        = Dialogues::Courant().ChoisirDossier(nullptr, u"Répertoire des données de Quillmare"_s);
    if (choisi.isEmpty())
        return false;
    creationAccordee = false;
    const DecisionDonnees::EtatDossier etat = DossierDonnees::Relever(choisi, false);
    if (!etat.Base && DecisionDonnees::RaisonNePasCreer(etat, {}).isEmpty()) {
        Dialogues::MessageDialogue question;
        question.Message = u"Ce répertoire ne contient pas de base Quillmare."_s;
        question.Explication
            = OutilsDonnees::CheminAffiche(choisi) + u"\n\n"_s + u"Une base vide y sera créée."_s;
        question.Symbole = Dialogues::Icone::Attention;
        question.TexteAction = u"Créer une base vide"_s;
        question.TexteAnnuler = u"Revenir"_s;
        question.ParDefaut = Dialogues::Bouton::Annuler;
        if (Dialogues::Courant().Demander(nullptr, question) != Dialogues::Bouton::Action)
            return false;
        creationAccordee = true;
        lignes.append({false, u"Base vide créée à la demande dans "_s + Natif(choisi)});
    }
    NommerDonnees(choisi, lignes);
    dossier = QDir::cleanPath(choisi);
    return true;
}

// The folder that this workstation's configuration named before (DONNEES_PRECEDENTES), as a folder of this system;
// empty when none.
QString DossierPrecedent(IniFile &configuration)
{
    return CheminConfigure(ConfigurationDonnees::DonneesPrecedentes(configuration)).value_or(QString());
}

// "vers « B » le 13/12/2026 à 21:10 depuis le poste « W1 »": the move a plan's question speaks of, as the marker
// the decision read describes it; the folder alone when the plan names none.
QString DecrireDeplacement(const DecisionDonnees::Plan &plan)
{
    if (!plan.Deplacement)
        return u"vers « "_s + OutilsDonnees::CheminAffiche(plan.DossierDonnees) + u" »"_s;
    MarqueDeplacement marque;
    marque.Vers = plan.Deplacement->Vers;
    marque.Le = plan.Deplacement->Le;
    marque.Poste = plan.Deplacement->Poste;
    return marque.Description();
}

// What the user answered about a configuration file that exists but names no data folder.
enum class ReponseIni { Reessayer, Habituel, Quitter };

// Asks about the configuration file `fichier`, which exists but names no data folder: empty, cut short (no DONNEES
// in [CHEMINS]), or a link whose target cannot be found. Nothing is chosen in its place without the user's word:
// try again (the file put right, the share connected), work in the usual folder as on a first start (not offered
// for a link, which that start's write would replace), or quit.
ReponseIni DemanderIniSansDonnees(const QString &fichier)
{
    const QFileInfo info(fichier);
    const bool lien = info.isSymLink() && !info.exists();
    const QString habituel = Environnement::RepertoireDonneesHabituel();
    Dialogues::MessageDialogue question;
    question.Symbole = Dialogues::Icone::Attention;
    question.ParDefaut = Dialogues::Bouton::Action;
    question.Message = u"Le fichier de configuration n'indique aucun répertoire de données."_s;
    question.Explication
        = u"Le fichier de configuration « "_s + OutilsDonnees::CheminAffiche(fichier) + u" » "_s;
    if (lien)
        question.Explication += u"est un lien vers « "_s + OutilsDonnees::CheminAffiche(info.symLinkTarget())
            + u" », qui est introuvable : s'il se trouve sur un partage réseau, celui-ci n'est peut-être pas "_s
            + u"encore connecté."_s;
    else if (info.size() == 0)
        question.Explication += u"est vide."_s;
    else
        question.Explication += u"ne contient pas la clé "_s + kCle + u" de la section ["_s + kSection
            + u"] : il a pu être tronqué."_s;
    question.Explication += u"\n\n"_s
        + u"Quillmare ne choisit pas de répertoire à sa place : les données de ce poste peuvent se trouver "_s
        + u"ailleurs, sur un partage notamment."_s + u"\n\n"_s;
    question.TexteAction = u"Réessayer"_s;
    question.TexteAnnuler = u"Quitter"_s;
    if (lien) {
        question.Explication += u"Réessayez une fois le partage connecté, ou quittez."_s;
    } else {
        question.Explication += u"Réessayez une fois le fichier corrigé, travaillez dans le répertoire "_s
            + u"habituel"_s
            + (habituel.isEmpty() ? QString() : u", « "_s + OutilsDonnees::CheminAffiche(habituel) + u" »,"_s)
            + u" comme au premier démarrage, ou quittez."_s;
        question.TexteAlternative = u"Utiliser le répertoire habituel"_s;
    }
    switch (Dialogues::Courant().Demander(nullptr, question)) {
    case Dialogues::Bouton::Action:
        return ReponseIni::Reessayer;
    case Dialogues::Bouton::Alternative:
        return lien ? ReponseIni::Quitter : ReponseIni::Habituel;
    case Dialogues::Bouton::Annuler:
        break;
    }
    return ReponseIni::Quitter;
}

// What the user answered to a start-up question.
enum class Reponse { Reessayer, Creer, Suivre, Choisir, Remettre, Utiliser, Revenir, Quitter };

// "vers « B », commencé le 13/12/2026 à 21:10 depuis le poste « W1 »": the move at work, as the user reads it.
QString DecrireEnCours(const DecisionDonnees::DeplacementEnCours &enCours)
{
    QString texte = u"vers « "_s + OutilsDonnees::CheminAffiche(enCours.Vers) + u" »"_s;
    if (enCours.Depuis.isValid())
        texte += u", commencé le "_s + enCours.Depuis.toString(u"dd/MM/yyyy"_s) + u" à "_s
            + enCours.Depuis.toString(u"HH:mm"_s);
    if (!enCours.Poste.isEmpty())
        texte += u" depuis le poste « "_s + NormalisationTexte::TexteAffichable(enCours.Poste) + u" »"_s;
    return texte;
}

// Asks the plan's question about `dossier`. `iniPresent`: quillmare.ini exists (else the folder is the usual one,
// which the start-up chose itself).
Reponse Demander(const DecisionDonnees::Plan &plan, const QString &dossier, bool iniPresent)
{
    using DecisionDonnees::Question;
    Dialogues::MessageDialogue question;
    question.Symbole = Dialogues::Icone::Attention;
    question.ParDefaut = Dialogues::Bouton::Action;
    question.TexteAnnuler = u"Quitter"_s;
    const QString nom = OutilsDonnees::CheminAffiche(dossier);
    const QString ceDossier = iniPresent
        ? u"Le répertoire de données de ce poste, « "_s + nom + u" »"_s
        : u"Aucun fichier quillmare.ini n'indique le répertoire de données de ce poste. Le répertoire habituel, « "_s
            + nom + u" »"_s;
    Reponse alternative = Reponse::Creer;
    Reponse action = Reponse::Reessayer;

    // The folder whose database the move's receipt shows is not its copy: named, never offered.
    const QString dementie = plan.BaseDementie.isEmpty()
        ? QString()
        : u"\n\n"_s + u"La base qui se trouve dans « "_s + OutilsDonnees::CheminAffiche(plan.BaseDementie)
            + u" » n'est pas la copie que ce déplacement y a faite : son contenu n'est pas celui que sa provenance "_s
            + u"décrit. Elle n'est pas proposée comme base de ce poste."_s;
    // A file under the database's name that is not the folder's database: what it is, named, left alone.
    QString nonBase;
    if (!plan.NonBase.isEmpty()) {
        nonBase = u"\n\n"_s + u"Le fichier « quillmare.sqlite » qui se trouve dans « "_s
            + OutilsDonnees::CheminAffiche(plan.NonBase) + u" » "_s;
        switch (plan.NatureNonBase) {
        case DecisionDonnees::Nature::PasUneBase:
            nonBase += u"n'est pas une base de données (il est vide ou d'un autre format)"_s;
            break;
        case DecisionDonnees::Nature::Illisible:
            nonBase += u"est une base de données illisible (incomplète ou endommagée)"_s;
            break;
        case DecisionDonnees::Nature::SansTables:
            nonBase += u"est une base de données sans aucune table"_s;
            break;
        case DecisionDonnees::Nature::AutreProgramme:
            nonBase += u"est la base de données d'un autre programme"_s;
            break;
        case DecisionDonnees::Nature::QuillmareVide:
            nonBase += u"est une base Quillmare vide, sans aucun dossier client"_s;
            break;
        case DecisionDonnees::Nature::Quillmare:
            nonBase += u"est une base Quillmare que rien ne relie aux données déplacées"_s;
            break;
        }
        nonBase += u" : Quillmare ne l'ouvre pas et n'y touche pas."_s;
        if (plan.Demande == Question::SansBase && !plan.FichierDonnees.isEmpty()
            && plan.FichierDonnees != u"quillmare.sqlite"_s && MemeDossier(plan.NonBase, plan.DossierDonnees))
            nonBase += u" Tant qu'il porte ce nom, la base de « "_s + plan.FichierDonnees
                + u" » ne peut pas reprendre sa place : retirez-le ou renommez-le, puis réessayez."_s;
    }
    if (plan.Demande == Question::Suivre || plan.Demande == Question::SuivreIntrouvable) {
        question.Message = u"La base de données a été déplacée."_s;
        const QString debut = ceDossier + u", ne contient plus la base : elle a été déplacée "_s
            + DecrireDeplacement(plan) + u"."_s + nonBase;
        if (plan.Demande == Question::Suivre) {
            question.Explication
                = debut + u"\n\n"_s + u"Travailler désormais sur ce nouvel emplacement depuis ce poste ?"_s;
            question.TexteAction = u"Utiliser le nouvel emplacement"_s;
            action = Reponse::Suivre;
        } else {
            if (dementie.isEmpty())
                question.Explication = debut + u"\n\n"_s
                    + u"Ce répertoire ne contient pas de base Quillmare : "_s
                    + u"s'il se trouve sur un partage réseau, celui-ci n'est peut-être pas encore connecté. "_s
                    + u"Réessayez une fois le partage connecté, choisissez le répertoire où se trouve désormais la "_s
                    + u"base, ou quittez."_s;
            else
                question.Explication = debut + dementie
                    + u" Choisissez le répertoire où se trouve la base de ce poste, réessayez, ou quittez."_s;
            question.TexteAction = u"Réessayer"_s;
            question.TexteAlternative = u"Choisir un répertoire…"_s;
            alternative = Reponse::Choisir;
        }
    } else if (plan.Demande == Question::DeplacementEnCours) {
        question.Message = u"Un déplacement de la base est en cours."_s;
        question.Explication = ceDossier + u", attend la fin d'un déplacement de la base"_s
            + (plan.EnCours ? u" "_s + DecrireEnCours(*plan.EnCours) : QString()) + u"."_s + u"\n\n"_s
            + u"Ce poste ne touche à aucun de ses fichiers tant qu'il n'est pas terminé. Réessayez une fois le "_s
            + u"déplacement terminé, ou quittez."_s;
        question.TexteAction = u"Réessayer"_s;
    } else if (plan.Demande == Question::Introuvable) {
        question.Message = u"Le répertoire de données est introuvable."_s;
        question.Explication = ceDossier + u", n'existe pas ou n'est pas accessible. S'il se trouve sur un "_s
            + u"partage réseau, celui-ci n'est peut-être pas encore connecté."_s + u"\n\n"_s
            + u"Réessayez une fois le partage connecté, créez ce répertoire avec une base vide, ou quittez."_s;
        question.TexteAction = u"Réessayer"_s;
        question.TexteAlternative = u"Créer une base vide"_s;
    } else {
        question.Message = u"Aucune base de données dans le répertoire configuré."_s;
        question.Explication = ceDossier + u", ne contient pas de base Quillmare (quillmare.sqlite)."_s;
        question.TexteAction = u"Réessayer"_s;
        if (!plan.FichierDonnees.isEmpty()) {
            // The data is somewhere: the question says where, and never offers an empty database instead.
            question.Explication += u"\n\n"_s + u"Les données de la base se trouvent dans « "_s
                + OutilsDonnees::CheminAffiche(plan.DossierDonnees) + u" », sous le nom « "_s
                + plan.FichierDonnees + u" » : un déplacement de la base s'y est interrompu."_s;
        }
        if (plan.Deplacement && plan.Demande == Question::SansBase)
            question.Explication += u" Ce déplacement menait "_s + DecrireDeplacement(plan) + u"."_s;
        question.Explication += dementie + nonBase;
        if (plan.Revenir) {
            // A live database elsewhere holds the data: going back to it is the only offer that makes no second one.
            const QString vivant = OutilsDonnees::CheminAffiche(plan.DossierVivant);
            question.Explication += u"\n\n"_s + u"Une base Quillmare est en service dans « "_s + vivant
                + u" », où se trouvaient les données : un déplacement de la base vers ce répertoire n'a pas "_s
                + u"abouti ou a été annulé."_s + u"\n\n"_s
                + u"Réessayez une fois le déplacement terminé, revenez "_s + u"travailler dans « "_s + vivant
                + u" » depuis ce poste, ou quittez."_s;
            question.TexteAlternative = u"Revenir à l'emplacement précédent"_s;
            alternative = Reponse::Revenir;
        } else if (!plan.FichierDonnees.isEmpty()) {
            if (plan.Remettre) {
                question.Explication += u"\n\n"_s
                    + u"Réessayez, remettez cette base à sa place d'origine et "_s
                    + u"travaillez-y depuis ce poste, ou quittez."_s;
                question.TexteAlternative = u"Remettre la base d'origine"_s;
                alternative = Reponse::Remettre;
            } else if (!plan.BaseDementie.isEmpty()) {
                // The copy's own file changed there: another program's doing, or another workstation's work.
                question.Explication += u"\n\n"_s
                    + u"Rien ne dit lequel, de cette base mise de côté ou du fichier "_s + u"de « "_s
                    + OutilsDonnees::CheminAffiche(plan.BaseDementie)
                    + u" », porte le dernier travail du cabinet : Quillmare ne choisit pas à votre place. "_s
                    + u"Réessayez, choisissez le répertoire où se trouve la base de ce poste, ou quittez."_s;
                question.TexteAlternative = u"Choisir un répertoire…"_s;
                alternative = Reponse::Choisir;
            } else if (plan.Utiliser) {
                question.Explication += u"\n\n"_s
                    + u"Rien ne prouve que cette copie soit la seule à jour, mais le répertoire d'où elle vient ne "_s
                    + u"contient plus de base. "_s
                    + u"Réessayez, utilisez cette copie non prouvée comme base de ce répertoire, ou quittez."_s;
                question.TexteAlternative = u"Utiliser la copie non prouvée"_s;
                alternative = Reponse::Utiliser;
            } else {
                question.Explication += u"\n\n"_s
                    + u"Rien ne prouve que cette copie soit la seule à jour : "_s
                    + u"elle n'est pas utilisée d'office. Réessayez une fois le déplacement terminé, ou quittez."_s;
            }
        } else {
            question.Explication += u" S'il se trouve sur un partage réseau, celui-ci n'est peut-être pas "_s
                + u"encore connecté."_s + u"\n\n"_s
                + u"Réessayez une fois le partage connecté, créez une base vide dans ce répertoire, ou quittez."_s;
            question.TexteAlternative = u"Créer une base vide"_s;
        }
    }
    switch (Dialogues::Courant().Demander(nullptr, question)) {
    case Dialogues::Bouton::Action:
        return action;
    case Dialogues::Bouton::Alternative:
        return alternative;
    case Dialogues::Bouton::Annuler:
        break;
    }
    return Reponse::Quitter;
}

// Decides where the data is and asks until nothing is left to ask: the question of the plan, then the snapshot
// again. May change `dossier` (and then names it in the configuration); `plan` is the last one, carried out by the
// caller. False when the user chose to quit.
bool ResoudreDossier(QString &dossier, QString &precedent, bool &choisi, bool baseVideVoulue,
    DecisionDonnees::Plan &plan, QList<LigneDiffere> &lignes)
{
    const bool iniPresent = Environnement::Configuration->Existe();
    bool creationAccordee = false;
    // This workstation works in `nouveau` from now on, its configuration naming it; `avant`: the folder it leaves
    // whose leftovers the next snapshot still looks at (empty when none).
    const auto travaillerDans = [&](const QString &nouveau, const QString &avant) {
        NommerDonnees(nouveau, lignes);
        precedent = avant;
        dossier = QDir::cleanPath(nouveau);
        choisi = false;
        CheminAMemoriser = false;
        creationAccordee = false;
    };
    for (;;) {
        const DecisionDonnees::Instantane instantane = DossierDonnees::ReleverInstantane(dossier,
            MemeDossier(precedent, dossier) ? QString() : precedent, iniPresent, choisi,
            baseVideVoulue || creationAccordee);
        plan = DecisionDonnees::Decider(instantane);
        if (plan.Demande == DecisionDonnees::Question::Aucune)
            return true;
        switch (Demander(plan, dossier, iniPresent || !choisi)) {
        case Reponse::Reessayer:
            continue;
        case Reponse::Quitter:
            return false;
        case Reponse::Creer:
            if (!QFileInfo::exists(dossier)) {
                QString raison;
                if (!DossierDonnees::CreerDossier(dossier, raison)) {
                    Dialogues::Courant().Message(nullptr,
                        u"Le répertoire de données n'a pas pu être créé :"_s + u"\n"_s
                            + OutilsDonnees::CheminAffiche(dossier) + u"\n\n"_s + u"Détail : "_s + raison);
                    continue;
                }
                lignes.append({false, u"Répertoire de données créé à la demande : "_s + Natif(dossier)});
            }
            creationAccordee = true;
            lignes.append({false, u"Base vide créée à la demande dans le répertoire configuré."_s});
            continue;
        case Reponse::Suivre: {
            lignes.append(
                {false, u"Base déplacée "_s + DecrireDeplacement(plan) + u" : ce poste la suit."_s});
            travaillerDans(plan.DossierDonnees, dossier);
            continue;
        }
        case Reponse::Choisir:
            if (ChoisirAutreDossier(dossier, creationAccordee, lignes)) {
                choisi = false;
                CheminAMemoriser = false;
            }
            continue;
        case Reponse::Utiliser:
            if (!ActesDonnees::Reprendre(plan.DossierDonnees, true)) {
                Dialogues::Courant().Message(nullptr,
                    u"La copie n'a pas pu devenir la base dans « "_s
                        + OutilsDonnees::CheminAffiche(plan.DossierDonnees) + u" »."_s);
                continue;
            }
            lignes.append({false,
                u"Copie vérifiée non prouvée utilisée à la demande comme base dans "_s
                    + Natif(plan.DossierDonnees)});
            continue;
        case Reponse::Revenir:
            lignes.append({false,
                u"Retour à la base en service dans "_s + Natif(plan.DossierVivant) + u" à la demande : "_s
                    + Natif(dossier) + u" n'en contient pas."_s});
            travaillerDans(plan.DossierVivant, QString());
            continue;
        case Reponse::Remettre:
            if (QString pourquoi; !ActesDonnees::RemettreSource(plan.DossierDonnees, &pourquoi)) {
                Dialogues::Courant().Message(nullptr,
                    u"La base d'origine n'a pas pu être remise en place dans « "_s
                        + OutilsDonnees::CheminAffiche(plan.DossierDonnees) + u" »."_s
                        + (pourquoi.isEmpty() ? QString() : u"\n\n"_s + u"Détail : "_s + pourquoi + u"."_s));
                continue;
            }
            lignes.append(
                {false, u"Base d'origine remise en place à la demande dans "_s + Natif(plan.DossierDonnees)});
            travaillerDans(plan.DossierDonnees, QString());
            continue;
        }
    }
}

} // namespace

void SignalerEchecDemarrage(const QString &message)
{
    if (Environnement::Journal)
        Environnement::Journal->Erreur(message);
    Dialogues::Courant().Message(nullptr, u"Quillmare ne peut pas démarrer."_s + u"\n\n"_s + message);
}

bool TesterEcriture(const QString &dossier)
{
    if (dossier.isEmpty() || !QFileInfo(dossier).isDir())
        return false;
    QFile sonde(QDir(dossier).filePath(u".quillmare_ecriture"_s));
    if (!sonde.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    if (sonde.write("quillmare") != 9)
        return false;
    sonde.close();
    if (sonde.error() != QFileDevice::NoError)
        return false;
    if (sonde.exists() && !sonde.remove())
        return false;
    return true;
}

QString PreparerDossierDonnees(const QString &candidat)
{
    if (candidat.isEmpty())
        return {};
    if (!QFileInfo::exists(candidat)) {
        try {
            Environnement::CreerDossierRecursif(candidat);
        } catch (const ErreurEntreeSortie &) {
            return {};
        }
    }
    if (QFileInfo(candidat).isDir() && TesterEcriture(candidat))
        return candidat;
    return {};
}

QString ChoisirRepertoireDonnees()
{
    const QString habituel = PreparerDossierDonnees(Environnement::RepertoireDonneesHabituel());
    if (!habituel.isEmpty())
        return habituel;
    return PreparerDossierDonnees(Environnement::RepertoireDonneesSecours());
}

void MemoriserCheminDonnees(const QString &dossier)
{
    const std::shared_ptr<IniFile> configuration = Environnement::Configuration;
    if (!configuration || dossier.isEmpty())
        return;
    // A configuration file that exists but could not be read is left as it is: rewriting it from the empty
    // configuration would lose whatever it holds.
    if (!ErreurDemarrage.isEmpty()) {
        if (Environnement::Journal)
            Environnement::Journal->Avertissement(
                u"Chemin retenu non mémorisé : le fichier de configuration n'a pas pu être lu."_s);
        return;
    }
    if (!configuration->EstAccessibleEnEcriture()) {
        if (Environnement::Journal)
            Environnement::Journal->Avertissement(
                u"Chemin retenu non mémorisé : le fichier de configuration est en lecture seule."_s);
        return;
    }
    try {
        configuration->Ecrire(kSection, kCle, Natif(dossier));
        configuration->Enregistrer();
        if (Environnement::Journal)
            Environnement::Journal->Info(
                u"Chemin des données mémorisé dans quillmare.ini : "_s + Natif(dossier));
    } catch (const ErreurEntreeSortie &e) {
        if (Environnement::Journal)
            Environnement::Journal->Erreur(
                u"Échec de l'écriture du chemin dans quillmare.ini : "_s + e.Message());
    }
}

bool BaseOuverteEstLaBaseVue(const DecisionDonnees::Plan &plan, const QString &dossier)
{
    if (!plan.BaseVue || !Environnement::Base)
        return true;
    const IdentiteBase::Identite ouverte = IdentiteBase::Lire(*Environnement::Base);
    const DecisionDonnees::IdentiteFichier &vue = *plan.BaseVue;
    if (ouverte.Firme == vue.Firme && (vue.Firme.isEmpty() || ouverte.Generation == vue.Generation))
        return true;
    Environnement::Base->Fermer();
    Environnement::Base.reset();
    SignalerEchecDemarrage(u"Le fichier quillmare.sqlite de « "_s + OutilsDonnees::CheminAffiche(dossier)
        + u" » a été remplacé entre sa vérification et son ouverture : il n'a été ni modifié ni utilisé."_s
        + u"\n\n"_s + u"Relancez Quillmare pour vérifier de nouveau où se trouvent les données."_s);
    return false;
}

void DonnerIdentite(Connexion &base, Logger &journal)
{
    if (IdentiteBase::Lire(base).Connue())
        return;
    QString raison;
    if (IdentiteBase::Donner(base, raison).Connue())
        journal.Info(u"Identité de la base enregistrée dans quillmare.sqlite."_s);
    else
        journal.Erreur(u"Identité de la base non enregistrée : "_s + raison);
}

bool OuvrirBase(const QString &dossier, bool creer)
{
    const QString fichier = Connexion::CheminBase(dossier);
    std::shared_ptr<Connexion> base;
    QString erreurPragma;
    try {
        base = Connexion::OuvrirBase(dossier, &erreurPragma, creer);
    } catch (const ErreurBaseDeDonnees &e) {
        SignalerEchecDemarrage(u"La base de données n'a pas pu être ouverte :"_s + u"\n"_s
            + OutilsDonnees::CheminAffiche(fichier) + u"\n\n"_s + u"Détail : "_s + e.Message());
        return false;
    }
    if (!erreurPragma.isEmpty() && Environnement::Journal)
        Environnement::Journal->Erreur(erreurPragma);
    Environnement::Base = std::move(base);
    return true;
}

void PurgerHistorique(const std::shared_ptr<Connexion> &base)
{
    const std::shared_ptr<Logger> journal = Environnement::Journal;
    ParametreRepository parametres(base);
    const std::optional<Parametre> parametre = parametres.Charger();
    if (!parametre) {
        if (journal)
            journal->Avertissement(u"Purge non effectuée : "_s + parametres.DerniereErreur());
        return;
    }
    if (parametre->ConservationIllimitee()) {
        if (journal)
            journal->Info(u"Purge non applicable : conservation sans limite de durée."_s);
        return;
    }
    // In slices sized to hold the write lock about 20 ms each (fewer lines when the machine is busy), each followed
    // by a pause as long as it took (5 to 200 ms): the window's connection, whose reads wait only while a slice
    // is committed, finds the lock free at least half the time and never waits long for it. Asked to stop (the
    // application ends), it stops after its slice; the next start goes on from there.
    LotRepository lots(base);
    QElapsedTimer tranche;
    tranche.start();
    const qint64 supprimees = lots.PurgerEcrituresAnciennes(
        parametre->RetentionEcrituresMois, LotRepository::TranchesAuTemps(), [&tranche] {
            if (gArretPurge)
                return false;
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::clamp<qint64>(tranche.elapsed(), 5, 200)));
            tranche.restart();
            return !gArretPurge;
        });
    if (!journal)
        return;
    if (supprimees < 0)
        journal->Erreur(u"Purge de l'historique : "_s + lots.DerniereErreur());
    else if (supprimees > 0)
        journal->Info(u"Purge de l'historique : "_s + QString::number(supprimees)
            + u" écritures supprimées au-delà de "_s + QString::number(parametre->RetentionEcrituresMois)
            + u" mois."_s);
}

void LancerPurgeHistorique()
{
    if (!Environnement::Base || gPurge.joinable())
        return;
    const QString chemin = Environnement::Base->Chemin();
    const std::shared_ptr<Logger> journal = Environnement::Journal;
    gPurgeEnCours = true;
    // At the window's priority: what the window waits for during the purge is its commits, not the processor, and
    // lowered beside busy processors the purge took two to three times as long, holding the write lock the longer.
    gPurge = std::thread([chemin, journal] {
        // Nothing leaves the worker: a failure is logged like a failed purge, and the program goes on.
        try {
            // Never created here: should another workstation have moved the database meanwhile, the purge fails
            // instead of leaving an empty database where it was.
            std::shared_ptr<Connexion> base = Connexion::Ouvrir(chemin, false);
            base->ActiverClesEtrangeres();
            PurgerHistorique(base);
        } catch (const Erreur &e) {
            if (journal)
                journal->Erreur(u"Purge de l'historique : "_s + e.Message());
        } catch (const std::exception &e) {
            if (journal)
                journal->Erreur(u"Purge de l'historique : "_s + QString::fromUtf8(e.what()));
        }
        gPurgeEnCours = false;
    });
}

bool PurgeHistoriqueEnCours()
{
    return gPurgeEnCours;
}

void AttendrePurgeHistorique()
{
    if (gPurge.joinable())
        gPurge.join();
}

void ArreterPurgeHistorique()
{
    gArretPurge = true;
    AttendrePurgeHistorique();
    gArretPurge = false;
}

bool Demarrer()
{
    ErreurDemarrage.clear();
    CheminAMemoriser = false;
    AvisFenetrePrincipale.clear();

    // The configuration file beside the executable.
    const QString fichierConfiguration = Environnement::FichierConfiguration();
    if (fichierConfiguration.isEmpty()) {
        SignalerEchecDemarrage(u"Impossible de déterminer le répertoire de l'application."_s + u"\n"_s
            + u"Le fichier de configuration ne peut pas être localisé."_s);
        return false;
    }
    auto configuration = std::make_shared<IniFile>(fichierConfiguration);
    Environnement::Configuration = configuration;
    // A configuration that exists but cannot be read may name a data folder elsewhere (a share): working in the
    // usual folder instead would split the firm's data in two. The start stops before anything is created. One that
    // exists but names no folder (empty, cut short, a link whose target is gone) is asked about, never taken for a
    // first start.
    QString avisIni;
    for (;;) {
        try {
            configuration->Charger();
        } catch (const ErreurEntreeSortie &e) {
            ErreurDemarrage = NormalisationTexte::TexteAffichable(e.Message());
            SignalerEchecDemarrage(u"Le fichier de configuration existe mais n'a pas pu être lu :"_s + u"\n"_s
                + OutilsDonnees::CheminAffiche(fichierConfiguration) + u"\n\n"_s + u"Détail : "_s
                + ErreurDemarrage + u"\n\n"_s
                + u"Ce fichier indique où se trouvent les données de ce poste ; sans lui, Quillmare risquerait de "_s
                + u"travailler sur une autre base. Vérifiez que ce compte peut le lire, puis relancez Quillmare."_s);
            return false;
        }
        if (!ConfigurationDonnees::Donnees(*configuration).trimmed().isEmpty() || !configuration->Present())
            break;
        const ReponseIni reponse = DemanderIniSansDonnees(fichierConfiguration);
        if (reponse == ReponseIni::Quitter)
            return false;
        if (reponse == ReponseIni::Habituel) {
            avisIni
                = u"quillmare.ini n'indique aucun répertoire de données : le répertoire habituel est utilisé "_s
                + u"à la demande."_s;
            break;
        }
    }

    // The data directory: the configured one, else one chosen here.
    const QString configure = ConfigurationDonnees::Donnees(*configuration);
    QString dossier;
    if (!configure.trimmed().isEmpty()) {
        const std::optional<QString> chemin = CheminConfigure(configure);
        if (!chemin) {
            SignalerEchecDemarrage(u"Le chemin du répertoire de données est invalide :"_s + u"\n"_s
                + OutilsDonnees::CheminAffiche(configure) + u"\n\n"_s + u"Corrigez la clé "_s + kCle
                + u" de la section ["_s + kSection + u"] dans "_s + kNomConfiguration + u"."_s);
            return false;
        }
        dossier = *chemin;
    } else {
        dossier = ChoisirRepertoireDonnees();
        if (dossier.isEmpty()) {
            SignalerEchecDemarrage(u"Aucun répertoire de données utilisable n'a pu être déterminé."_s
                + u"\n\n"_s + u"Ni l'emplacement habituel, ni l'emplacement de secours du système "_s
                + u"n'ont accepté la création de fichiers."_s + u"\n\n"_s
                + u"Renseignez un répertoire accessible dans la clé "_s + kCle + u" de la section ["_s
                + kSection + u"] du fichier "_s + kNomConfiguration + u"."_s);
            return false;
        }
        CheminAMemoriser = true;
    }

    // The directory is tested whichever way it was found; a configured one that is missing or out of reach (a share
    // not connected yet) is created only once the user has asked for it, below. The messages name the configured
    // text; a directory chosen here has none, so its path stands in for it. What they quote is shown as the lists
    // show names, on one line.
    const auto verifierDossier = [](const QString &candidat, const QString &nomAffiche) {
        if (!QFileInfo::exists(candidat)) {
            try {
                Environnement::CreerDossierRecursif(candidat);
            } catch (const ErreurEntreeSortie &e) {
                SignalerEchecDemarrage(u"Le répertoire de données n'existe pas et n'a pas pu être créé :"_s
                    + u"\n"_s + OutilsDonnees::CheminAffiche(nomAffiche) + u"\n\n"_s + u"Détail : "_s
                    + NormalisationTexte::TexteAffichable(e.Message()));
                return false;
            }
        }
        if (!QFileInfo(candidat).isDir()) {
            SignalerEchecDemarrage(u"Le chemin indiqué pour les données ne désigne pas un répertoire :"_s
                + u"\n"_s + OutilsDonnees::CheminAffiche(nomAffiche));
            return false;
        }
        if (!TesterEcriture(candidat)) {
            SignalerEchecDemarrage(u"Le répertoire de données n'autorise pas l'écriture :"_s + u"\n"_s
                + OutilsDonnees::CheminAffiche(candidat) + u"\n\n"_s
                + u"Quillmare ne peut pas fonctionner sans y écrire."_s + u"\n"_s
                + u"Choisissez un répertoire accessible, par exemple sous "_s + DossierSuggere()
                + u" ou dans vos documents, puis renseignez-le dans "_s + kNomConfiguration + u"."_s);
            return false;
        }
        return true;
    };
    const bool absent = !CheminAMemoriser && !QFileInfo::exists(dossier);
    if (!absent && !verifierDossier(dossier, configure.trimmed().isEmpty() ? Natif(dossier) : configure))
        return false;

    // Where the data is: one decision over a snapshot of the folders (DecisionDonnees), its question asked when it
    // has one, then the snapshot taken again, until nothing is left to ask. Nothing is created or removed before.
    QList<LigneDiffere> lignes;
    const QString configureNettoye = dossier;
    QString precedent = DossierPrecedent(*configuration);
    const QString baseVideVoulue = ConfigurationDonnees::BaseVideVoulue(*configuration);
    bool choisi = CheminAMemoriser;
    DecisionDonnees::Plan plan;
    // The proofs read data files whole: a long reading shows what it checks, until the start's acts are done.
    ProgressionVerification progression;
    if (!ResoudreDossier(dossier, precedent, choisi, MemeDossier(baseVideVoulue, dossier), plan, lignes))
        return false;
    if ((absent || dossier != configureNettoye)
        && !verifierDossier(dossier, dossier == configureNettoye ? configure : Natif(dossier)))
        return false;
    // A move into this folder that stopped before its checked copy took the database's name is finished, checked
    // again under the copy's lock; an empty database never takes its place.
    if (plan.Reprendre && !ActesDonnees::Reprendre(dossier)) {
        SignalerEchecDemarrage(u"Le déplacement de la base n'a pas pu être achevé dans « "_s
            + OutilsDonnees::CheminAffiche(dossier) + u" » : la copie vérifiée n'a pas pu devenir "_s
            + u"quillmare.sqlite."_s + u"\n\n"_s
            + u"Relancez Quillmare une fois le déplacement en cours terminé."_s);
        return false;
    }
    for (const DecisionDonnees::Ligne &ligne : std::as_const(plan.Journal))
        lignes.append({false, ligne.Texte, ligne.Avertissement});
    if (!avisIni.isEmpty())
        lignes.prepend({false, avisIni, true});

    // The log.
    Environnement::RepertoireDonnees = dossier;
    auto journal = std::make_shared<Logger>(dossier, u"quillmare"_s);
    Environnement::Journal = journal;
    journal->Info(u"Démarrage de Quillmare version "_s + Environnement::VersionConstruction() + u"."_s);
    journal->Info(u"Répertoire de données : "_s + Natif(dossier));
    for (const LigneDiffere &ligne : std::as_const(lignes)) {
        if (ligne.Erreur)
            journal->Erreur(ligne.Texte);
        else if (ligne.Avertissement)
            journal->Avertissement(ligne.Texte);
        else
            journal->Info(ligne.Texte);
    }

    // The configuration file.
    if (CheminAMemoriser)
        MemoriserCheminDonnees(dossier);
    if (!configuration->EstAccessibleEnEcriture()) {
        journal->Avertissement(
            u"Le fichier de configuration est en lecture seule : "_s + Natif(configuration->Fichier()));
        Dialogues::Courant().Message(nullptr,
            u"Le fichier de configuration quillmare.ini est en lecture seule."_s + u"\n\n"_s
                + u"Quillmare fonctionnera normalement, mais toute modification du chemin des "_s
                + u"données sera perdue à la fermeture."_s);
    }

    // The database and its schema; the purge of old entry lines follows once the main window is shown.
    if (!OuvrirBase(dossier, plan.Creer))
        return false;
    if (!BaseOuverteEstLaBaseVue(plan, dossier))
        return false;
    journal->Info(u"Base ouverte : quillmare.sqlite"_s);

    // What interrupted moves left, removed only as the plan allows, each checked again under its lock.
    for (const DecisionDonnees::Retrait &retrait : std::as_const(plan.Retraits)) {
        QString pourquoi;
        if (ActesDonnees::Executer(retrait, pourquoi))
            journal->Info(retrait.Journal);
        else
            journal->Avertissement(retrait.JournalGarde + u" ("_s + pourquoi + u")."_s);
    }
    // What killed moves left, in this folder, in the configured one this start left for it, and in the folders the
    // last moves out of them were copying into: removed only where its name proves it a move's own and nothing
    // holds it.
    QStringList nettoyes;
    for (const QString &vu : {dossier, configureNettoye}) {
        for (const QString &autre :
            {vu, VerrouDeplacement::Dernier(vu).value_or(DecisionDonnees::DeplacementEnCours {}).Vers}) {
            const QString propre = autre.isEmpty() ? QString() : QDir::cleanPath(autre);
            if (propre.isEmpty() || nettoyes.contains(propre))
                continue;
            nettoyes << propre;
            for (const QString &nom : ActesDonnees::RetirerTemporaires(propre)) {
                QString quoi = u"Copie laissée par un déplacement interrompu retirée : "_s;
                switch (ActesDonnees::Reste(nom)) {
                case ActesDonnees::GenreReste::NoteTemporaire:
                    quoi = u"Fichier temporaire laissé par un déplacement interrompu retiré : "_s;
                    break;
                case ActesDonnees::GenreReste::RecuPrepare:
                    quoi = u"Provenance laissée par un déplacement interrompu retirée : "_s;
                    break;
                case ActesDonnees::GenreReste::MarquePreparee:
                    quoi = u"Marque inachevée laissée par un déplacement interrompu retirée : "_s;
                    break;
                case ActesDonnees::GenreReste::Aucun:
                case ActesDonnees::GenreReste::Copie:
                case ActesDonnees::GenreReste::Essai:
                    break;
                }
                journal->Info(quoi + (propre == dossier ? nom : Natif(QDir(propre).filePath(nom))));
            }
        }
    }
    // The configuration's notes about this folder, now answered. The folder named before is forgotten once it has
    // been seen holding nothing of a move into this one; kept while it is out of reach or its source stays.
    if (configuration->EstAccessibleEnEcriture()) {
        try {
            if (const QString note = DossierPrecedent(*configuration); !note.isEmpty()) {
                const DecisionDonnees::EtatDossier vu = DossierDonnees::Relever(note, false);
                const bool sourceVers
                    = vu.SourceEcartee && vu.Marque && MemeDossier(vu.Marque->Vers, dossier);
                if (MemeDossier(note, dossier) || (vu.Accessible && !sourceVers))
                    ConfigurationDonnees::OublierDonneesPrecedentes(*configuration);
            }
            if (!baseVideVoulue.isEmpty())
                ConfigurationDonnees::OublierBaseVideVoulue(*configuration);
        } catch (const ErreurEntreeSortie &e) {
            journal->Erreur(u"Échec de l'écriture de quillmare.ini : "_s + e.Message());
        }
    }
    if (const QString demande = ConfigurationDonnees::DeplacementDemande(*configuration);
        !demande.isEmpty()) {
        if (!MemeDossier(demande, dossier)) {
            AvisFenetrePrincipale = u"Le répertoire choisi dans l'assistant de premier lancement, « "_s
                + OutilsDonnees::CheminAffiche(demande)
                + u" », n'a pas été appliqué : le déplacement de la base a été interrompu."_s + u"\n\n"_s
                + u"Quillmare travaille toujours dans « "_s + OutilsDonnees::CheminAffiche(dossier)
                + u" ». Pour déplacer la base, ouvrez « Options »."_s;
            journal->Avertissement(u"Déplacement demandé par l'assistant non appliqué : "_s + Natif(demande));
        }
        try {
            ConfigurationDonnees::OublierDeplacementDemande(*configuration);
        } catch (const ErreurEntreeSortie &e) {
            journal->Erreur(u"Échec de l'écriture de quillmare.ini : "_s + e.Message());
        }
    }

    MigrationRunner migration(Environnement::Base, journal);
    if (!migration.Appliquer()) {
        SignalerEchecDemarrage(
            u"La base de données n'a pas pu être mise à jour."_s + u"\n\n"_s + migration.DerniereErreur());
        return false;
    }
    // A database made by an earlier version, or just created, gets the firm's identity, unless a move is at work
    // on it (the move decides which file carries the firm on).
    if (!plan.EnCours)
        DonnerIdentite(*Environnement::Base, *journal);
    return true;
}

// ---- Errors that no code caught ----

namespace {

QString NomDuType(const std::type_info *type)
{
    if (!type)
        return u"exception inconnue"_s;
    int etat = 0;
    std::unique_ptr<char, decltype(&std::free)> nom(
        abi::__cxa_demangle(type->name(), nullptr, nullptr, &etat), &std::free);
    return QString::fromUtf8(etat == 0 && nom ? nom.get() : type->name());
}

struct Genre
{
    QStringList Types;
    QString Message;
};

// The kinds recognised by the exact name of the error's own class, in the order they are tried.
const QList<Genre> &Genres()
{
    static const QList<Genre> genres {
        {{u"ErreurHorsLimites"_s, u"std::out_of_range"_s},
            u"Le traitement en cours a été interrompu : une donnée attendue est absente."_s},
        {{u"ErreurObjetNul"_s},
            u"Le traitement en cours a été interrompu : un élément nécessaire n'était pas disponible."_s},
        {{u"ErreurEntreeSortie"_s},
            u"Un fichier n'a pas pu être lu ou écrit. Vérifiez que le fichier existe, qu'il n'est pas ouvert "
            u"dans un autre programme, et que vous avez les droits nécessaires."_s},
        {{u"ErreurBaseDeDonnees"_s},
            u"La base de données a refusé l'opération. Aucune modification n'a été enregistrée."_s},
        {{u"ErreurOperationNonSupportee"_s},
            u"Une opération non autorisée a été tentée. Le traitement est interrompu."_s},
        {{u"std::bad_alloc"_s},
            u"La mémoire disponible est insuffisante pour poursuivre. Fermez d'autres applications, puis "
            u"recommencez."_s},
    };
    return genres;
}

// True while the error-report window is being created or shown: an error raised meanwhile (through the window's
// own event loop) is only logged.
bool RapportEnCours = false;

class MarqueRapport
{
public:
    MarqueRapport() { RapportEnCours = true; }
    ~MarqueRapport() { RapportEnCours = false; }
    MarqueRapport(const MarqueRapport &) = delete;
    MarqueRapport &operator=(const MarqueRapport &) = delete;
};

} // namespace

std::optional<ErreurDecrite> DecrireErreur(const std::exception_ptr &erreur)
{
    if (!erreur)
        return std::nullopt;
    ErreurDecrite decrite;
    try {
        std::rethrow_exception(erreur);
    } catch (const Erreur &e) {
        decrite.NomType = NomDuType(&typeid(e));
        decrite.Message = e.Message();
        decrite.Pile = e.PileAppels();
    } catch (const std::exception &e) {
        decrite.NomType = NomDuType(&typeid(e));
        decrite.Message = QString::fromUtf8(e.what());
    } catch (...) {
        decrite.NomType = NomDuType(abi::__cxa_current_exception_type());
    }
    return decrite;
}

QString PremiereLigne(const QString &texte)
{
    const qsizetype fin = texte.indexOf(u'\n');
    return fin < 0 ? texte : texte.left(fin);
}

QString MessagePourUtilisateur(const std::optional<ErreurDecrite> &erreur)
{
    if (!erreur)
        return u"Une erreur inattendue est survenue."_s;
    for (const Genre &genre : Genres()) {
        if (genre.Types.contains(erreur->NomType))
            return genre.Message;
    }
    return u"Une erreur inattendue est survenue. Le traitement en cours a été interrompu."_s;
}

QString RapportTechnique(const std::optional<ErreurDecrite> &erreur)
{
    if (!erreur)
        return u"Exception non identifiée."_s;
    QStringList lignes;
    lignes << u"Type : "_s + erreur->NomType;
    if (!erreur->Message.isEmpty())
        lignes << u"Message : "_s + erreur->Message;
    lignes << u"Version : Quillmare "_s + Environnement::VersionCourte();
    lignes << QString();
    if (erreur->Pile.isEmpty()) {
        lignes << u"Pile d'appels : non disponible sur cette "_s + u"version de l'exécutable."_s;
    } else {
        lignes << u"Pile d'appels :"_s;
        for (const QString &entree : erreur->Pile)
            lignes << u"  "_s + entree;
    }
    return lignes.join(u'\n');
}

bool TraiterExceptionNonRattrapee(const std::exception_ptr &erreur)
{
    const std::optional<ErreurDecrite> decrite = DecrireErreur(erreur);
    const QString rapport = RapportTechnique(decrite);
    Environnement::JournaliserErreur(u"Exception non rattrapée | "_s + PremiereLigne(rapport));
    if (RapportEnCours)
        return true;

    MarqueRapport marque;
    const QString message = MessagePourUtilisateur(decrite);
    try {
        FabriqueFenetres::Courante().OuvrirRapportErreur(message, rapport);
    } catch (...) {
        Dialogues::Courant().Message(
            nullptr, u"Quillmare a rencontré une erreur inattendue."_s + u"\n\n"_s + message);
    }
    return true;
}

} // namespace Demarrage
