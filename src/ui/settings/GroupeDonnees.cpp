/*
 * Builds the data folder page and carries a database move from the choice of a folder to the
 * restart. Montrer and Choisir both fill the read-only field and hand the folder to Diagnostiquer,
 * which colours the diagnosis and is the only place that enables the move button. DeplacerBase
 * checks the target again, asks for confirmation, marks the move in quillmare.ini, then runs
 * DeplacementBase under ProgressionDeplacement. It reports each outcome by dialog, footer signal
 * or log. mRepertoireChoisi is shared by these steps: Montrer resets it to the folder in use,
 * Choisir replaces it, and CheminChoisi and DeplacerBase read it.
 */
#include "ui/settings/GroupeDonnees.h"

#include "placement/Placement.h"
#include "platform/OutilsDonnees.h"
#include "platform/Relanceur.h"
#include "records/Erreurs.h"
#include "storage/ConfigurationDonnees.h"
#include "storage/Connexion.h"
#include "storage/Environnement.h"
#include "storage/Logger.h"
#include "ui/common/Dialogues.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/common/apparence/StylesControles.h"
#include "ui/common/apparence/Theme.h"
#include "ui/settings/ControlesFenetre.h"
#include "ui/settings/OutilsParametres.h"
#include "ui/settings/ProgressionDeplacement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// What the settings say of a move that stopped with nothing lost and the database not moved (or moved, when it
// could be neither finished nor undone), before the reason; empty for the other outcomes.
QString PhraseEchec(DeplacementBase::Resultat resultat, const QString &dossierCible)
{
    using Resultat = DeplacementBase::Resultat;
    // Only the outcomes that stop a move get a phrase. Interrompu is the one phrase that quotes a
    // path, because the database is then in the target folder rather than the one in use.
    switch (resultat) {
    case Resultat::CibleExistante:
        return u"Une base existe déjà dans ce répertoire. Le déplacement l'écraserait."_s + u"\n\n"_s
            + u"Choisissez un autre répertoire, "_s + u"ou utilisez la base qui s'y trouve."_s;
    case Resultat::AncienDossierRefuse:
        return u"La base ne peut pas quitter ce répertoire : elle doit y laisser l'indication de son nouvel "
               u"emplacement pour les autres postes. Rien n'a été copié ni supprimé."_s;
    case Resultat::Occupee:
        return u"La base n'a pas pu être réservée pour le déplacement. Rien n'a été copié ni supprimé."_s;
    case Resultat::DeplacementEnCours:
        return u"La base est déjà en cours de déplacement. Rien n'a été copié ni supprimé."_s;
    case Resultat::EchecCopie:
        return u"La copie a échoué. Rien n'a été supprimé."_s;
    case Resultat::CopieIncomplete:
        return u"La copie n'a pas abouti. Rien n'a été supprimé."_s;
    case Resultat::EchecMarque:
        return u"La base a été copiée, mais l'ancien répertoire n'a pas pu recevoir l'indication de son "
               u"nouvel "
               u"emplacement : la copie a été retirée et l'original est resté en place."_s;
    case Resultat::Interrompu:
        return u"Le déplacement n'a pu ni aboutir ni être annulé : la base se trouve désormais dans « "_s
            + OutilsDonnees::CheminAffiche(dossierCible)
            + u" ». Au prochain démarrage, Quillmare proposera de l'y retrouver."_s;
    case Resultat::EchecConfiguration:
        return u"La base a été copiée, mais quillmare.ini n'a pas pu être écrit : la copie a été retirée et "
               u"l'original est resté en place."_s;
    case Resultat::EchecRenommage:
        return u"Le déplacement n'a pas pu aboutir : la copie a été retirée et l'original est resté en "
               u"place. "
               u"Rien n'a été supprimé."_s;
    case Resultat::CibleEtrangere:
        return u"Le déplacement n'a pas pu aboutir : pendant le déplacement, un autre programme a placé ou "
               u"modifié le fichier quillmare.sqlite du nouveau répertoire. Ce fichier y reste ; l'original "
               u"est resté en place et Quillmare continue d'y travailler. Rien n'a été supprimé."_s;
    case Resultat::CibleAutreCabinet:
        return u"Ce répertoire porte la trace des données d'un autre cabinet : les postes qui le nomment les "
               u"confondraient avec celles-ci. Choisissez un autre répertoire. Rien n'a été copié ni supprimé."_s;
    case Resultat::SourceAbsente:
        // Another move took the database away while this one waited for it.
        return u"La base n'a pas été déplacée : elle n'est plus dans ce répertoire. Aucune copie n'a été "
               u"laissée et rien n'a été supprimé."_s;
    // Success, cancellation and the in-between states have no failure phrase; DeplacerBase handles
    // them before it ever asks for one.
    case Resultat::EnCours:
    case Resultat::CopieVerifiee:
    case Resultat::Annulee:
    case Resultat::Deplacee:
    case Resultat::SourceConservee:
        break;
    }
    return QString();
}

// The phrase, then the reason (a sentence) where it tells more: an existing database needs none.
QString TexteEchec(DeplacementBase::Resultat resultat, const QString &raison, const QString &dossierCible)
{
    const QString phrase = PhraseEchec(resultat, dossierCible);
    // The existing-database phrase already says what to do, so no reason is appended to it.
    // Example: EchecCopie with the reason "Disque plein." gives "La copie a échoué. Rien n'a été
    // supprimé.", a blank line, then "Disque plein.".
    if (raison.isEmpty() || resultat == DeplacementBase::Resultat::CibleExistante)
        return phrase;
    return phrase + u"\n\n"_s + raison;
}

} // namespace

GroupeDonnees::GroupeDonnees(QWidget *parent)
    : QWidget(parent)
{
    using namespace ControlesFenetre;
    using namespace OutilsParametres;
    // The page's column has no margins or spacing of its own; every gap below comes from the
    // `avant` argument of each Empiler call.
    QVBoxLayout *colonne
        = CommencerPage(this, u"PageDonnees"_s, 510, u"TitreDonnees"_s, u"Données"_s, &mTitre);
    mLibelle = CreerLibelle(this, u"LibelleRepertoireDonnees"_s, u"Répertoire des données"_s, 0, 0, 510, 24);
    EmpilerAuDessus(colonne, mLibelle, 8);
    mChamp = Accessibilite::Lier(mLibelle, CreerChamp(this, u"ChampRepertoireDonnees"_s, 0, 2, 392, 30));
    // Read-only: the path changes only through Choisir or Montrer, which keeps the field in step
    // with mRepertoireChoisi.
    mChamp->setReadOnly(true);
    // Placed at x 400, beside a field 392 wide at x 0: EmpilerChemin turns that into an 8-pixel
    // gap between them.
    mBoutonChoisir = CreerBouton(this, u"BoutonChoisirDonnees"_s, u"Choisir…"_s, 400, 0, 110, 34);
    // Two buttons show "Choisir…": a screen reader tells them apart by what each chooses.
    mBoutonChoisir->setAccessibleName(u"Choisir le répertoire des données"_s);
    EmpilerChemin(colonne, mChamp, mBoutonChoisir);
    // Taller than first drawn (66 rather than 58): three lines of Noto Sans, the interface font of many desktops.
    mDiagnostic = CreerLibelle(this, u"Diagnostic"_s, QString(), 0, 0, 510, 66, true);
    // The desktop's reader reads the text of every label tied to no control each time the window is activated
    // again (after a folder's choice, a message): the diagnosis is tied to the field it speaks of, and read with it.
    mDiagnostic->setBuddy(mChamp);
    Empiler(colonne, mDiagnostic);
    mBoutonDeplacer
        = CreerBouton(this, u"BoutonDeplacerBase"_s, u"Déplacer la base vers ce répertoire"_s, 0, 0, 370, 34);
    // Stays disabled until Diagnostiquer finds a folder the current database can be moved to.
    mBoutonDeplacer->setEnabled(false);
    Empiler(colonne, mBoutonDeplacer, 2);
    colonne->addStretch(1);
    connect(mBoutonChoisir, &QPushButton::clicked, this,
        [this] { BoutonChoisirDonnees_Pressed(mBoutonChoisir); });
    connect(mBoutonDeplacer, &QPushButton::clicked, this,
        [this] { BoutonDeplacerBase_Pressed(mBoutonDeplacer); });
    // Fires whenever Montrer or Choisir sets the field's text, not only on user edits.
    connect(mChamp, &QLineEdit::textChanged, this, &GroupeDonnees::Modifie);
}

void GroupeDonnees::BoutonChoisirDonnees_Pressed(QPushButton *)
{
    Choisir();
}

void GroupeDonnees::BoutonDeplacerBase_Pressed(QPushButton *)
{
    DeplacerBase();
}

void GroupeDonnees::AppliquerTheme()
{
    OutilsParametres::AppliquerTitre(mTitre);
    OutilsParametres::AppliquerLibelle(mLibelle);
    ControlesFenetre::AppliquerChamp(mChamp);
    for (QPushButton *bouton : {mBoutonChoisir, mBoutonDeplacer})
        StylesControles::AppliquerBouton(bouton);
    StylesControles::AppliquerAide12(mDiagnostic);
}

void GroupeDonnees::Autoriser(bool autorise)
{
    // Only "Choisir…" follows the permission; the move button is left to Diagnostiquer.
    mBoutonChoisir->setEnabled(autorise);
}

void GroupeDonnees::Montrer()
{
    // With no folder in use, mCheminInitial keeps whatever it held before; an empty one is shown
    // as an empty field.
    if (!Environnement::RepertoireDonnees.isEmpty())
        mCheminInitial = CheminsDonnees::Natif(Environnement::RepertoireDonnees);
    mChamp->setText(mCheminInitial);
    // Reset to the folder in use, so CheminChoisi returns it until the user picks another folder.
    mRepertoireChoisi = Environnement::RepertoireDonnees;
    Diagnostiquer(Environnement::RepertoireDonnees);
}

QString GroupeDonnees::CheminChoisi() const
{
    // An empty choice falls back to the folder shown when the settings were read.
    return mRepertoireChoisi.isEmpty() ? mCheminInitial : CheminsDonnees::Natif(mRepertoireChoisi);
}

void GroupeDonnees::Choisir()
{
    // The dialog opens on the path currently in the field. An empty answer means it was cancelled,
    // and then the choice, the field and the diagnosis stay as they were.
    const QString dossier = Dialogues::Courant().ChoisirDossier(
        window(), u"Répertoire des données de Quillmare"_s, mChamp->text().trimmed());
    if (dossier.isEmpty())
        return;
    mRepertoireChoisi = dossier;
    mChamp->setText(CheminsDonnees::Natif(dossier));
    Diagnostiquer(dossier);
    // Tied to the field, the diagnosis is read with it only: what the choice leads to is said once now, where the
    // user goes on, as the window shows it.
    Accessibilite::Annoncer(mBoutonChoisir, mDiagnostic->text());
}

QString GroupeDonnees::FichierBaseCourant() const
{
    // Empty when no folder is in use; otherwise the folder joined with the database file name.
    if (Environnement::RepertoireDonnees.isEmpty())
        return {};
    return QDir(Environnement::RepertoireDonnees).filePath(Connexion::NomFichierBase());
}

bool GroupeDonnees::BaseCouranteExiste() const
{
    const QString fichier = FichierBaseCourant();
    return !fichier.isEmpty() && QFileInfo::exists(fichier);
}

bool GroupeDonnees::MemeRepertoire(const QString &dossier) const
{
    // An empty path never counts as the same folder here, unlike MemeChemin, which treats two
    // empty paths as equal.
    if (dossier.isEmpty() || Environnement::RepertoireDonnees.isEmpty())
        return false;
    return OutilsDonnees::MemeChemin(dossier, Environnement::RepertoireDonnees);
}

void GroupeDonnees::Diagnostiquer(const QString &dossier)
{
    // Disabled first, so every early return below leaves the move unavailable.
    mBoutonDeplacer->setEnabled(false);
    if (dossier.isEmpty()) {
        ControlesFenetre::Ecrire(mDiagnostic, u"Aucun répertoire choisi."_s, Theme::CouleurTexteSecondaire());
        return;
    }
    const QFileInfo info(dossier);
    // A missing path and a path to a file get the same diagnosis.
    if (!info.exists() || !info.isDir()) {
        ControlesFenetre::Ecrire(mDiagnostic, OutilsParametres::TexteInexistant, Theme::CouleurErreur());
        return;
    }
    // The probe fills `erreur` with its errno; TexteRefus then picks the full-folder text or the
    // generic refusal.
    if (int erreur = 0; !OutilsDonnees::AccessibleEnEcriture(dossier, false, &erreur)) {
        ControlesFenetre::Ecrire(mDiagnostic, OutilsParametres::TexteRefus(erreur), Theme::CouleurErreur());
        return;
    }
    // A folder that already holds a database is reported in the success colour and never offered a
    // move, which would overwrite that database.
    if (DossierDonnees::ContientBase(dossier)) {
        ControlesFenetre::Ecrire(mDiagnostic,
            u"Une base Quillmare existe déjà ici. Elle sera utilisée telle quelle au prochain démarrage."_s,
            Theme::CouleurSucces());
        return;
    }
    QString texte = u"Répertoire accessible, sans base Quillmare."_s;
    // The move is offered only when the current database file exists and the chosen folder is a
    // different one; otherwise the text stops at its first sentence.
    if (BaseCouranteExiste() && !MemeRepertoire(dossier)) {
        texte += u" Le bouton ci-dessous y déplace la base actuelle avec tout "_s
            + u"son contenu ; sans cela, une base vide y sera créée."_s;
        mBoutonDeplacer->setEnabled(true);
    }
    ControlesFenetre::Ecrire(mDiagnostic, texte, Theme::CouleurAvertissement());
}

void GroupeDonnees::DeplacerBase()
{
    // Without a chosen folder or an existing current database, the click does nothing and says
    // nothing.
    if (mRepertoireChoisi.isEmpty())
        return;
    const QString source = FichierBaseCourant();
    if (source.isEmpty() || !QFileInfo::exists(source))
        return;
    const QString cible = QDir(mRepertoireChoisi).filePath(Connexion::NomFichierBase());
    // Checked again at click time, since the diagnosis may be older than the folder's contents.
    // The reason is left empty, so the message is the phrase alone.
    if (QFileInfo::exists(cible)) {
        Dialogues::Courant().Message(
            window(), TexteEchec(DeplacementBase::Resultat::CibleExistante, QString(), mRepertoireChoisi));
        return;
    }
    const QString cheminCible = CheminsDonnees::Natif(mRepertoireChoisi);
    // A path that quillmare.ini cannot hold is refused before any question or any write.
    if (const QString refus = DossierDonnees::RaisonCheminRefuse(cheminCible); !refus.isEmpty()) {
        Dialogues::Courant().Message(window(), refus);
        return;
    }
    Dialogues::MessageDialogue question;
    question.Message = u"Déplacer la base de données ?"_s;
    question.Explication = u"De : "_s + OutilsDonnees::CheminAffiche(source) + u"\n"_s + u"Vers : "_s
        + OutilsDonnees::CheminAffiche(cible) + u"\n\n"_s
        + u"La copie est faite d'abord ; l'original n'est supprimé qu'une fois la "_s + u"copie vérifiée."_s;
    question.TexteAction = u"Déplacer"_s;
    question.TexteAnnuler = u"Annuler"_s;
    // Cancelling here returns before the configuration or any file is touched.
    if (Dialogues::Courant().Demander(window(), question) == Dialogues::Bouton::Annuler)
        return;

    // Until the move names the new folder, quillmare.ini names the one that holds the data, never a folder saved
    // earlier for an empty database: a start after a move stopped at any step finds every record.
    const QString quitte = CheminsDonnees::Natif(QFileInfo(source).absolutePath());
    // With no configuration open, the move starts without this mark.
    if (Environnement::Configuration) {
        try {
            // If the mark cannot be written, the function returns before DeplacementBase is built,
            // so nothing is copied.
            ConfigurationDonnees::CommencerDeplacement(*Environnement::Configuration, quitte, cheminCible);
        } catch (const ErreurEntreeSortie &e) {
            Dialogues::Courant().Message(window(),
                u"quillmare.ini n'a pas pu être écrit : rien n'a été copié ni supprimé."_s + u"\n\n"_s
                    + OutilsDonnees::PhraseComplete(e.Message()));
            return;
        }
    }

    // The connection stays open throughout: the move holds the write lock on its own connection, and on success
    // switches this one to the moved file, so every window keeps working on all the data whatever the outcome.
    DeplacementBase deplacement(source, mRepertoireChoisi);
    // The callback names the target folder in quillmare.ini, as a folder holding a database,
    // together with the folder being left. Its boolean answers the move, and `raison` carries the
    // failure text back to it.
    ProgressionDeplacement::Deplacer(
        window(), deplacement,
        [this, quitte](const QString &dossier, QString &raison) {
            return EcrireConfiguration(CheminsDonnees::Natif(dossier), &raison, false, quitte);
        },
        Environnement::Base.get());
    const DeplacementBase::Resultat etat = deplacement.Etat();
    switch (etat) {
    // A cancelled move is logged with both folders and reported in the footer, not in a dialog.
    case DeplacementBase::Resultat::Annulee:
        Environnement::JournaliserInfo(u"Déplacement de la base vers « "_s
            + CheminsDonnees::Natif(mRepertoireChoisi)
            + u" » annulé : rien n'a été copié ni supprimé, la base reste dans « "_s
            + CheminsDonnees::Natif(Environnement::RepertoireDonnees) + u" »."_s);
        Q_EMIT Pied(u"Déplacement annulé : rien n'a été copié ni supprimé."_s, Theme::CouleurAvertissement());
        return;
    // These states get no message from this page.
    case DeplacementBase::Resultat::EnCours:
    case DeplacementBase::Resultat::CopieVerifiee:
        return;
    case DeplacementBase::Resultat::Deplacee:
        break;
    // The copy succeeded, so the flow joins the success path below after warning that the
    // set-aside original remains in the old folder.
    case DeplacementBase::Resultat::SourceConservee:
        Dialogues::Courant().Message(window(),
            u"La base a bien été copiée, mais l'original n'a pas pu être supprimé :"_s + u"\n"_s
                + OutilsDonnees::CheminAffiche(
                    QDir(Environnement::RepertoireDonnees).filePath(DeplacementBase::NomSourceEcartee()))
                + u"\n\n"_s + u"Supprimez-le à la main pour éviter toute confusion."_s);
        break;
    default: {
        // Logged once, with what stayed where (the phrase says it), on one line.
        const QString texte
            = TexteEchec(etat, OutilsDonnees::EnPhrase(deplacement.Raison()), mRepertoireChoisi);
        // The newlines are replaced in a copy, so the dialog below still shows its paragraph
        // breaks.
        Environnement::JournaliserErreur(u"Déplacement de la base vers « "_s
            + CheminsDonnees::Natif(mRepertoireChoisi) + u" » non abouti : "_s
            + QString(texte).replace(u"\n\n"_s, u" "_s));
        Dialogues::Courant().Message(window(), texte);
        return;
    }
    }
    // The journal may be absent, so it is tested before use.
    if (Environnement::Journal)
        Environnement::Journal->Info(u"Base déplacée vers "_s + CheminsDonnees::Natif(cible));
    // From here the move counts as done: the button is disabled, the diagnosis asks for a restart,
    // and the restart is offered on the target folder.
    mBoutonDeplacer->setEnabled(false);
    ControlesFenetre::Ecrire(
        mDiagnostic, u"Base déplacée. Quillmare doit redémarrer pour l'utiliser."_s, Theme::CouleurSucces());
    ProposerRelance(
        cheminCible, u"Base déplacée. Le nouveau répertoire prendra effet au prochain démarrage."_s);
}

bool GroupeDonnees::EcrireConfiguration(
    const QString &chemin, QString *raison, bool baseVide, const QString &quitte)
{
    // Without an open configuration there is nothing to write, and the caller gets the reason as
    // text.
    if (!Environnement::Configuration) {
        if (raison)
            *raison = u"aucun fichier de configuration n'est ouvert"_s;
        return false;
    }
    try {
        // The only failure this function turns into `false` is the exception raised by
        // NommerDonnees; its message becomes the reason.
        ConfigurationDonnees::NommerDonnees(*Environnement::Configuration, chemin, baseVide, quitte);
    } catch (const ErreurEntreeSortie &erreur) {
        if (raison)
            *raison = erreur.Message();
        return false;
    }
    return true;
}

void GroupeDonnees::ProposerRelance(const QString &chemin, const QString &texteSiPlusTard)
{
    Dialogues::MessageDialogue question;
    question.Message = u"Le répertoire des données a changé."_s;
    question.Explication = OutilsDonnees::CheminAffiche(chemin) + u"\n\n"_s + u"Quillmare"_s
        + u" doit repartir sur ce répertoire pour en tenir "_s
        + u"compte. Le redémarrage est immédiat et ne demande rien d'autre."_s;
    question.TexteAction = u"Redémarrer maintenant"_s;
    question.TexteAnnuler = u"Plus tard"_s;
    // "Plus tard" leaves the given text in the footer, and the new folder waits for the next
    // start.
    if (Dialogues::Courant().Demander(window(), question) == Dialogues::Bouton::Annuler) {
        Q_EMIT Pied(texteSiPlusTard, Theme::CouleurAvertissement());
        return;
    }
    Relancer();
}

void GroupeDonnees::Relancer()
{
    const QString executable = QCoreApplication::applicationFilePath();
    // When the running executable cannot be found, the user is asked to restart by hand and
    // nothing is closed.
    if (executable.isEmpty() || !QFileInfo::exists(executable)) {
        Dialogues::Courant().Message(window(),
            u"Le redémarrage automatique n'est pas possible depuis cet emplacement."_s + u"\n\n"_s
                + u"Fermez puis rouvrez "_s + u"Quillmare"_s + u" pour utiliser le nouveau répertoire."_s);
        return;
    }
    if (Environnement::Journal)
        Environnement::Journal->Info(u"Redémarrage demandé après changement de répertoire."_s);
    // The database is closed before Relanceur starts the new process. If the relaunch then fails,
    // the message below asks for a manual restart and the database stays closed.
    if (Environnement::Base)
        Environnement::Base->Fermer();
    QString raison;
    if (!Relanceur::Relancer(raison)) {
        Dialogues::Courant().Message(window(),
            u"Le redémarrage automatique a échoué."_s + u"\n\n"_s + u"Fermez puis rouvrez "_s + u"Quillmare"_s
                + u"."_s);
        return;
    }
    // Relance is emitted before quit, so the window reacts while the event loop is still running.
    Q_EMIT Relance();
    QCoreApplication::quit();
}
