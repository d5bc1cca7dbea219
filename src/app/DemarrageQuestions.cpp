/*
 * Asks the user at start-up what to do about the data folder whenever the placement decision
 * raises a question, and carries out the answer. ResoudreDossier loops as follows:
 * Placement::Decider builds a plan over the current folder, Demander turns that plan's question
 * into one dialog and maps the pressed button to a Reponse, and each answer changes the folder,
 * the permission to create, or the files before the next decision. The loop ends when a plan has
 * no question or the user quits. NommerDonnees, ChoisirAutreDossier and the travaillerDans lambda
 * record a newly adopted folder in the configuration, and log text is gathered in `lignes` rather
 * than written.
 */
#include "app/Demarrage.h"
#include "app/DemarrageInterne.h"
#include "placement/Placement.h"
#include "platform/OutilsDonnees.h"
#include "records/Erreurs.h"
#include "records/NormalisationTexte.h"
#include "storage/ConfigurationDonnees.h"
#include "storage/Environnement.h"
#include "storage/IniFile.h"
#include "ui/common/Dialogues.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

// The start-up's questions about where the data is, and the loop that asks them until the plan has none.
namespace Demarrage::Interne {

using CheminsDonnees::MemeDossier;
using CheminsDonnees::Natif;

namespace {

// Section and key names, read once at static initialisation and used in the message about a
// configuration file that lacks the data key.
const QString kSection = ConfigurationDonnees::Section();
const QString kCle = ConfigurationDonnees::CleDonnees();

// Names the folder in the configuration for the next starts; on failure the user is told that the folder serves
// this time only.
void NommerDonnees(const QString &dossier, QList<LigneDiffere> &lignes)
{
    // Only ErreurEntreeSortie is caught here. The success line is appended only after the write
    // has returned, so the log never says a path was stored when it was not.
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
    // An empty path means the folder dialog was cancelled; nothing changes and the caller asks its
    // question again.
    if (choisi.isEmpty())
        return false;
    // Reset before the check, so a creation granted for an earlier folder never carries over to
    // the newly chosen one.
    creationAccordee = false;
    const DecisionDonnees::EtatDossier etat = DossierDonnees::Relever(choisi, false);
    // The creation question is asked only when the snapshot finds no database and RaisonNePasCreer
    // gives no reason against creating one. A folder that holds a database, or that has such a
    // reason, is adopted without this question and left to the next decision.
    if (!etat.Base && DecisionDonnees::RaisonNePasCreer(etat, {}).isEmpty()) {
        Dialogues::MessageDialogue question;
        question.Message = u"Ce répertoire ne contient pas de base Quillmare."_s;
        question.Explication
            = OutilsDonnees::CheminAffiche(choisi) + u"\n\n"_s + u"Une base vide y sera créée."_s;
        question.Symbole = Dialogues::Icone::Attention;
        question.TexteAction = u"Créer une base vide"_s;
        question.TexteAnnuler = u"Revenir"_s;
        // Cancel is the default, so pressing Enter alone never agrees to an empty database.
        question.ParDefaut = Dialogues::Bouton::Annuler;
        if (Dialogues::Courant().Demander(nullptr, question) != Dialogues::Bouton::Action)
            return false;
        creationAccordee = true;
        lignes.append({false, u"Base vide créée à la demande dans "_s + Natif(choisi)});
    }
    // The configuration is written before `dossier` changes. If that write fails, the folder is
    // still adopted, for this run only.
    NommerDonnees(choisi, lignes);
    // Cleaned with QDir::cleanPath, so that later comparisons and snapshots see one form of the
    // path. For example, C:/a/./b/ becomes C:/a/b.
    dossier = QDir::cleanPath(choisi);
    return true;
}

// "vers « B » le 13/12/2026 à 21:10 depuis le poste « W1 »": the move a plan's question speaks of, as the marker
// the decision read describes it; the folder alone when the plan names none.
QString DecrireDeplacement(const DecisionDonnees::Plan &plan)
{
    // Without a move record, only the destination folder can be named.
    if (!plan.Deplacement)
        return u"vers « "_s + OutilsDonnees::CheminAffiche(plan.DossierDonnees) + u" »"_s;
    // The plan's move is copied into a MarqueDeplacement so that its Description gives the same
    // wording as the marker itself.
    MarqueDeplacement marque;
    marque.Vers = plan.Deplacement->Vers;
    marque.Le = plan.Deplacement->Le;
    marque.Poste = plan.Deplacement->Poste;
    return marque.Description();
}

// What the user answered to a start-up question.
enum class Reponse {
    Reessayer,
    Creer,
    Suivre,
    Choisir,
    Remettre,
    Utiliser,
    Revenir,
    // MemeCabinet and SecondCabinet answer only the CopieDuCabinet question; Remettre, Utiliser
    // and Revenir answer only the no-database question.
    MemeCabinet,
    SecondCabinet,
    Quitter
};

// "vers « B », commencé le 13/12/2026 à 21:10 depuis le poste « W1 »": the move at work, as the user reads it.
QString DecrireEnCours(const DecisionDonnees::DeplacementEnCours &enCours)
{
    QString texte = u"vers « "_s + OutilsDonnees::CheminAffiche(enCours.Vers) + u" »"_s;
    // The date and time are added only when the recorded start is valid, and the workstation only
    // when it is named. With neither, the text is just the destination.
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
    // One dialog is built for the plan's question. `action` and `alternative` hold what the Action
    // and Alternative buttons mean for that question. They default to Reessayer and Creer, which
    // the Introuvable case and the empty-database offer rely on without setting them.
    Dialogues::MessageDialogue question;
    question.Symbole = Dialogues::Icone::Attention;
    question.ParDefaut = Dialogues::Bouton::Action;
    question.TexteAnnuler = u"Quitter"_s;
    const QString nom = OutilsDonnees::CheminAffiche(dossier);
    // Both openings end with a closing quotation mark, so every case below carries on with ", …"
    // as the rest of the same sentence.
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
            + u" » n'est pas la copie que ce déplacement y a faite : ni sa provenance ni l'identité qu'elle porte "_s
            + u"ne la relient aux données déplacées (ce peut être la base d'un autre cabinet ou une copie remise à "_s
            + u"la main). Elle n'est pas proposée comme base de ce poste."_s;
    // A file under the database's name that is not the folder's database: what it is, named, left alone.
    QString nonBase;
    // Built once and inserted into whichever question applies: the Suivre family appends it to its
    // opening, and the no-database question appends it after the disproved-database note.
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
            nonBase
                += u"est une base Quillmare que rien ne relie aux données déplacées (une copie remise à la "_s
                + u"main, une sauvegarde restaurée ou la base d'un autre cabinet)"_s;
            break;
        }
        nonBase += u" : Quillmare ne l'ouvre pas et n'y touche pas."_s;
        // The renaming hint is added only for a SansBase question whose stray file lies in the
        // same folder where an interrupted move's data waits under another file name. Only in that
        // case does the stray file's name stand in the data's way.
        if (plan.Demande == Question::SansBase && !plan.FichierDonnees.isEmpty()
            && plan.FichierDonnees != u"quillmare.sqlite"_s && MemeDossier(plan.NonBase, plan.DossierDonnees))
            nonBase += u" Tant qu'il porte ce nom, la base de « "_s + plan.FichierDonnees
                + u" » ne peut pas reprendre sa place : retirez-le ou renommez-le, puis réessayez."_s;
    }
    // Suivre and SuivreIntrouvable share the opening sentence; they differ in whether the
    // destination can be offered.
    if (plan.Demande == Question::Suivre || plan.Demande == Question::SuivreIntrouvable) {
        question.Message = u"La base de données a été déplacée."_s;
        const QString debut = ceDossier + u", ne contient plus la base : elle a été déplacée "_s
            + DecrireDeplacement(plan) + u"."_s + nonBase;
        if (plan.Demande == Question::Suivre) {
            question.Explication = debut + u"\n\n"_s;
            if (plan.AutreCabinet) {
                // The workstation's own data is here, another firm's went there: never followed by default.
                question.Explication
                    += u"Ce déplacement est celui des données d'un autre cabinet que la base "_s
                    + u"qui se trouve dans ce répertoire : ne travaillez sur ce nouvel emplacement que s'il "_s
                    + u"contient bien les données de ce poste."_s + u"\n\n"_s;
                // For another firm's move, Quit becomes the default, so Enter alone never follows
                // it.
                question.ParDefaut = Dialogues::Bouton::Annuler;
            }
            question.Explication += u"Travailler désormais sur ce nouvel emplacement depuis ce poste ?"_s;
            question.TexteAction = u"Utiliser le nouvel emplacement"_s;
            action = Reponse::Suivre;
        } else {
            // When a disproved database sits at the destination, its explanation replaces the hint
            // about a network share that is not yet connected.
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
            // Here Action means Reessayer and Alternative means choosing a folder; following the
            // move is not offered.
            alternative = Reponse::Choisir;
        }
    } else if (plan.Demande == Question::CopieDuCabinet) {
        // Either answer is final: the question is not asked again for this folder.
        question.Message = u"Cette base Quillmare vient d'un autre répertoire."_s;
        question.Explication = ceDossier
            + u", contient une base Quillmare qui porte l'identité d'un cabinet enregistrée dans un autre "_s
            + u"répertoire, sans qu'aucun déplacement fait par Quillmare l'y ait amenée."_s
            + (plan.BaseVue && !plan.BaseVue->CheminDossier.isEmpty()
                    ? u" Elle a été enregistrée en dernier dans « "_s
                        + OutilsDonnees::CheminAffiche(plan.BaseVue->CheminDossier) + u" »."_s
                    : QString())
            + u"\n\n"_s
            + u"S'il s'agit du même cabinet (son répertoire recopié ou restauré à la main), Quillmare y travaille "_s
            + u"comme avant, et l'ancien répertoire, s'il est accessible, indique désormais aux postes qui y "_s
            + u"travaillent où se trouvent les données. S'il s'agit d'un second cabinet démarré à partir d'une copie du répertoire du "_s
            + u"premier, sa base reçoit une identité propre et ne sera jamais confondue avec celle du premier."_s
            + u"\n\n"_s + u"Cette question n'est posée qu'une fois."_s;
        question.TexteAction = u"Même cabinet"_s;
        question.TexteAlternative = u"Second cabinet"_s;
        // Quit is the default, so this once-only choice is never made by Enter alone.
        question.ParDefaut = Dialogues::Bouton::Annuler;
        action = Reponse::MemeCabinet;
        alternative = Reponse::SecondCabinet;
    } else if (plan.Demande == Question::DeplacementEnCours) {
        question.Message = u"Un déplacement de la base est en cours."_s;
        question.Explication = ceDossier + u", attend la fin d'un déplacement de la base"_s
            + (plan.EnCours ? u" "_s + DecrireEnCours(*plan.EnCours) : QString()) + u"."_s + u"\n\n"_s
            + u"Ce poste ne touche à aucun de ses fichiers tant qu'il n'est pas terminé. Réessayez une fois le "_s
            + u"déplacement terminé, ou quittez."_s;
        // No alternative text is set for this question, so only Retry and Quit are offered.
        question.TexteAction = u"Réessayer"_s;
    } else if (plan.Demande == Question::Introuvable) {
        question.Message = u"Le répertoire de données est introuvable."_s;
        question.Explication = ceDossier + u", n'existe pas ou n'est pas accessible. S'il se trouve sur un "_s
            + u"partage réseau, celui-ci n'est peut-être pas encore connecté."_s + u"\n\n"_s
            + u"Réessayez une fois le partage connecté, créez ce répertoire avec une base vide, ou quittez."_s;
        question.TexteAction = u"Réessayer"_s;
        // `alternative` keeps its initial value Creer, which creates the folder and grants an
        // empty database.
        question.TexteAlternative = u"Créer une base vide"_s;
    } else {
        // Every other question, SansBase included, lands here.
        question.Message = u"Aucune base de données dans le répertoire configuré."_s;
        question.Explication = ceDossier + u", ne contient pas de base Quillmare (quillmare.sqlite)."_s;
        question.TexteAction = u"Réessayer"_s;
        // When the plan knows the file holding the data, the message points to it. The offers
        // below then come from the data-file branch, never from the empty-database one.
        if (!plan.FichierDonnees.isEmpty()) {
            // The data is somewhere: the question says where, and never offers an empty database instead.
            question.Explication += u"\n\n"_s + u"Les données de la base se trouvent dans « "_s
                + OutilsDonnees::CheminAffiche(plan.DossierDonnees) + u" », sous le nom « "_s
                + plan.FichierDonnees + u" » : un déplacement de la base s'y est interrompu."_s;
        }
        if (plan.Deplacement && plan.Demande == Question::SansBase)
            question.Explication += u" Ce déplacement menait "_s + DecrireDeplacement(plan) + u"."_s;
        question.Explication += dementie + nonBase;
        // The offers are tried in this order: going back to a live database, then what to do with
        // a set-aside data file, then creating an empty database. Only the first that applies
        // gives the Alternative button its meaning.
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
        } else if (plan.Creation) {
            question.Explication += u" S'il se trouve sur un partage réseau, celui-ci n'est peut-être pas "_s
                + u"encore connecté."_s + u"\n\n"_s
                + u"Réessayez une fois le partage connecté, créez une base vide dans ce répertoire, ou quittez."_s;
            // `alternative` stays Creer.
            question.TexteAlternative = u"Créer une base vide"_s;
        } else {
            // The plan would not create it (a file there keeps the database's name, or what a move left): never
            // offered, as the button would do nothing.
            question.Explication += u"\n\n"_s
                + (plan.NonBase.isEmpty()
                        ? u"Ce qu'un déplacement a laissé dans ce répertoire empêche d'y créer une base vide."_s
                        : u"Aucune base vide n'est créée à la place de ce fichier."_s)
                + u" Réessayez, ou quittez."_s;
        }
    }
    // Cancel, and any value outside the three cases, end as Quitter.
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

} // namespace

ReponseIni DemanderIniSansDonnees(const QString &fichier)
{
    const QFileInfo info(fichier);
    // A dangling symbolic link: QFileInfo::exists follows the link, so it is false when the target
    // cannot be reached, while isSymLink is still true.
    const bool lien = info.isSymLink() && !info.exists();
    const QString habituel = Environnement::RepertoireDonneesHabituel();
    Dialogues::MessageDialogue question;
    question.Symbole = Dialogues::Icone::Attention;
    question.ParDefaut = Dialogues::Bouton::Action;
    question.Message = u"Le fichier de configuration n'indique aucun répertoire de données."_s;
    question.Explication
        = u"Le fichier de configuration « "_s + OutilsDonnees::CheminAffiche(fichier) + u" » "_s;
    // The cases are checked in this order: an unreachable link, then an empty file, then a file of
    // some size that lacks the key.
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
        // For a link no alternative text is set. Should Alternative come back anyway, it is mapped
        // to Quitter rather than to the usual folder.
        return lien ? ReponseIni::Quitter : ReponseIni::Habituel;
    case Dialogues::Bouton::Annuler:
        break;
    }
    return ReponseIni::Quitter;
}

bool ResoudreDossier(QString &dossier, QString &precedent, bool &choisi, bool baseVideVoulue,
    DecisionDonnees::Plan &plan, QList<LigneDiffere> &lignes)
{
    // Read once on entry: every plan in the loop sees the presence of the configuration file as it
    // was when the loop began.
    const bool iniPresent = Environnement::Configuration->Existe();
    // True once the user agreed to an empty database for the current folder. It is passed to each
    // decision together with baseVideVoulue, and is reset whenever the folder changes.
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
        // The previous folder is passed only when it differs from the current one. For example,
        // after following a move from A to B, `precedent` is A and `dossier` is B, so the next
        // plan still looks at what was left in A.
        plan = Placement::Decider(dossier, MemeDossier(precedent, dossier) ? QString() : precedent,
            iniPresent, choisi, baseVideVoulue || creationAccordee);
        if (plan.Demande == DecisionDonnees::Question::Aucune) {
            // A database that records no folder yet records this one, so that a later copy of the folder is told
            // apart; should it fail, the next start records it.
            if (QString raison; plan.NoterDossier && plan.BaseVue && !plan.Reprendre
                && !ActesDonnees::Situer(dossier, *plan.BaseVue, false, raison))
                lignes.append({false,
                    u"Répertoire de la base non enregistré dans quillmare.sqlite : "_s + raison, true});
            return true;
        }
        // `iniPresent || !choisi` is false only when no configuration file exists and the start-up
        // picked the usual folder itself. That case selects the wording that says no configuration
        // names the folder.
        const Reponse reponse = Demander(plan, dossier, iniPresent || !choisi);
        switch (reponse) {
        // A fresh decision over a new snapshot; nothing is changed.
        case Reponse::Reessayer:
            continue;
        case Reponse::Quitter:
            return false;
        case Reponse::Creer:
            // The folder is created only when it is missing. If that fails, the reason is shown
            // and the question comes back. No database is made here: creationAccordee is passed to
            // the next decision as the wish for an empty database.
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
            // The folder being left becomes `precedent`, so the next snapshot still considers it.
            travaillerDans(plan.DossierDonnees, dossier);
            continue;
        }
        case Reponse::Choisir:
            // On success, ChoisirAutreDossier has already written the configuration and replaced
            // `dossier`. Unlike travaillerDans, it leaves `precedent` unchanged.
            if (ChoisirAutreDossier(dossier, creationAccordee, lignes)) {
                choisi = false;
                CheminAMemoriser = false;
            }
            continue;
        case Reponse::Utiliser:
            // The folder is kept. After the copy has been taken over, the loop decides again over
            // the same folder.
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
            // No previous folder is kept, so the next decision looks only at the live database's
            // folder.
            travaillerDans(plan.DossierVivant, QString());
            continue;
        case Reponse::MemeCabinet:
        case Reponse::SecondCabinet: {
            const bool second = reponse == Reponse::SecondCabinet;
            // A new identity cuts this database off from the firm's: said before it is done.
            if (second) {
                Dialogues::MessageDialogue confirmation;
                confirmation.Message = u"Donner à cette base l'identité d'un second cabinet ?"_s;
                confirmation.Explication = u"La base de « "_s
                    + OutilsDonnees::CheminAffiche(plan.DossierDonnees)
                    + u" » recevra une identité propre : Quillmare ne la confondra plus jamais avec celle du "_s
                      u"cabinet dont elle est la copie. Si c'est en fait la base de ce même cabinet, ses "_s
                      u"déplacements ne la reconnaîtront plus et les postes qui la suivent seraient "_s
                      u"interrogés à chaque fois. Ce choix ne se défait pas."_s;
                confirmation.TexteAction = u"Second cabinet"_s;
                confirmation.TexteAnnuler = u"Revenir à la question"_s;
                confirmation.ParDefaut = Dialogues::Bouton::Annuler;
                // Any answer but the action returns to the loop, which decides again and asks the
                // same question.
                if (Dialogues::Courant().Demander(nullptr, confirmation) != Dialogues::Bouton::Action)
                    continue;
            }
            const QString copie = plan.DossierDonnees;
            const QString source = plan.BaseVue->CheminDossier;
            QString raison;
            // SecondCabinet calls Situer with its third argument true and maps success to
            // NonAverti, which takes the shared success path below. MemeCabinet asks
            // ReconnaitreRecopie to reconcile the copy with its source folder.
            const ActesDonnees::Recopie fait = second
                ? (ActesDonnees::Situer(copie, *plan.BaseVue, true, raison) ? ActesDonnees::Recopie::NonAverti
                                                                            : ActesDonnees::Recopie::Echec)
                : ActesDonnees::ReconnaitreRecopie(source, copie, *plan.BaseVue, raison);
            // Enregistree means the source received saves after the copy was made, so the copy is
            // refused and nothing is changed.
            if (fait == ActesDonnees::Recopie::Enregistree) {
                // Saves made in the old folder after the copy would be hidden: the copy is not the firm's data.
                lignes.append({false,
                    u"Base de "_s + Natif(copie)
                        + u" non reconnue comme celle du même cabinet : la base de "_s + Natif(source)
                        + u" a été modifiée depuis la copie."_s,
                    true});
                Dialogues::Courant().Message(nullptr,
                    u"La base de « "_s + OutilsDonnees::CheminAffiche(source)
                        + u" » a reçu des enregistrements depuis que « "_s
                        + OutilsDonnees::CheminAffiche(copie)
                        + u" » en a été copié : cette copie n'a pas le dernier travail du cabinet."_s
                        + u"\n\n"_s
                        + u"Rien n'a été changé dans l'un ni dans l'autre répertoire. Recopiez le répertoire « "_s
                        + OutilsDonnees::CheminAffiche(source)
                        + u" » une fois que plus aucun poste n'y travaille, ou déplacez la base depuis un poste "_s
                          u"qui y travaille (Paramètres), puis redémarrez Quillmare."_s);
                continue;
            }
            if (fait == ActesDonnees::Recopie::Echec) {
                Dialogues::Courant().Message(nullptr,
                    u"L'identité de la base n'a pas pu être enregistrée dans « "_s
                        + OutilsDonnees::CheminAffiche(copie) + u" »."_s + u"\n\n"_s + u"Détail : "_s + raison
                        + u"."_s);
                continue;
            }
            // From here on the answer took effect. SecondCabinet stops at this line; only
            // MemeCabinet goes on to report whether the source folder was told where the data now
            // is.
            lignes.append({false,
                u"Base de "_s + Natif(copie)
                    + (second ? u" reconnue à la demande comme celle d'un second cabinet : elle reçoit une "_s
                                u"identité propre."_s
                              : u" reconnue à la demande comme celle du même cabinet : son répertoire est "_s
                                u"enregistré."_s)});
            if (second)
                continue;
            // The folder it was copied from, told where the data now is, so that no workstation configured there
            // goes on working in the old file unawares.
            if (source.isEmpty())
                lignes.append({false,
                    u"Répertoire d'origine de la copie inconnu : la base ne l'a pas enregistré ; les postes qui "_s
                    u"y travaillent encore doivent être réglés sur "_s
                        + Natif(copie) + u"."_s,
                    true});
            else if (fait == ActesDonnees::Recopie::Retiree)
                lignes.append({!raison.isEmpty(),
                    u"Répertoire d'origine de la copie averti : une marque de "_s + Natif(source)
                        + u" indique désormais "_s + Natif(copie)
                        + (raison.isEmpty() ? u" et son ancienne base est mise de côté"_s
                                            : u" ; "_s + raison)});
            else if (!CheminsDonnees::MemeDossier(source, copie))
                lignes.append({false,
                    u"Répertoire d'origine de la copie non averti : "_s + Natif(source) + u" ("_s + raison
                        + u") ; les postes qui y travaillent encore doivent être réglés sur "_s + Natif(copie)
                        + u"."_s,
                    true});
            // Every outcome loops back, so the next decision checks the folder as it now stands.
            continue;
        }
        case Reponse::Remettre:
            // `pourquoi` may come back empty, in which case the message gives no detail.
            if (QString pourquoi; !ActesDonnees::RemettreSource(plan.DossierDonnees, &pourquoi)) {
                Dialogues::Courant().Message(nullptr,
                    u"La base d'origine n'a pas pu être remise en place dans « "_s
                        + OutilsDonnees::CheminAffiche(plan.DossierDonnees) + u" »."_s
                        + (pourquoi.isEmpty() ? QString() : u"\n\n"_s + u"Détail : "_s + pourquoi + u"."_s));
                continue;
            }
            lignes.append(
                {false, u"Base d'origine remise en place à la demande dans "_s + Natif(plan.DossierDonnees)});
            // The configuration is pointed at the restored folder, with no previous folder kept.
            travaillerDans(plan.DossierDonnees, QString());
            continue;
        }
    }
}

} // namespace Demarrage::Interne
