// The checks of the wizard's steps, the data folder's diagnosis and the recapitulation of what "Terminer" stores.
#include "placement/Placement.h"
#include "platform/OutilsDonnees.h"
#include "security/MotDePasse.h"
#include "ui/common/Accessibilite.h"
#include "ui/common/Theme.h"
#include "ui/settings/ControlesFenetre.h"
#include "ui/settings/OutilsParametres.h"
#include "ui/settings/WndPremierLancement.h"

#include <QLabel>
#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;
using OutilsParametres::CheminNatif;

// Shows the message in the error line, in the theme's error colour.
void WndPremierLancement::Echouer(const QString &message)
{
    ControlesFenetre::Ecrire(MessageErreur(), message, Theme::CouleurErreur());
}

// Checks only the current step, chosen by mEtape; a refusal shows its message, announces it and
// answers false, while the recapitulation step and any other index fall to the default and pass.
bool WndPremierLancement::EtapeValide()
{
    // Cleared first so that a refusal from an earlier press does not stay once the step passes.
    MessageErreur()->clear();
    // Said to a screen reader through the field to fill again, given the focus, else where the focus is.
    const auto refuser = [this](const QString &message, QLineEdit *champ) {
        Echouer(message);
        Accessibilite::Annoncer(champ ? champ : focusWidget(), message);
        return false;
    };
    switch (mEtape) {
    case 0:
        // With no folder chosen, nothing else is tested and no field gets the announcement.
        if (mRepertoireChoisi.isEmpty())
            return refuser(u"Choisissez un répertoire pour les données."_s, nullptr);
        // The check fills `erreur`; a full disk gets its own text, and every other write failure
        // gets the generic one.
        if (int erreur = 0; !OutilsDonnees::AccessibleEnEcriture(mRepertoireChoisi, true, &erreur))
            return refuser(OutilsDonnees::EstPlein(erreur)
                    ? DossierDonnees::TextePlein(erreur)
                    : u"Ce répertoire n'autorise pas l'écriture. Choisissez-en un autre."_s,
                nullptr);
        // Tested on the native form of the path; an empty reason means the path is allowed.
        if (const QString refus = DossierDonnees::RaisonCheminRefuse(CheminNatif(mRepertoireChoisi));
            !refus.isEmpty())
            return refuser(refus, nullptr);
        return true;
    case 1: {
        const QString mdp = ChampMdp()->text();
        const QString confirmation = ChampConfirmation()->text();
        // Both fields empty means no password, which this step accepts; if only one is filled, the
        // checks below run, so an empty password with a typed confirmation meets the password
        // rules.
        if (mdp.isEmpty() && confirmation.isEmpty())
            return true;
        if (const QString message = MotDePasse::ValiderNouveauMotDePasse(mdp); !message.isEmpty())
            return refuser(message, ChampMdp());
        // Compared exactly: the password stored is the one typed twice.
        if (mdp != confirmation) {
            // Both fields are emptied on a mismatch, so that both are typed again rather than one
            // being corrected against the other.
            ChampMdp()->clear();
            ChampConfirmation()->clear();
            return refuser(u"Les deux saisies ne correspondent pas."_s, ChampMdp());
        }
        return true;
    }
    case 2:
        // Trimmed, so a field holding only spaces counts as empty; each step's fields are checked
        // in order and the first empty one is refused.
        if (ChampRaisonSociale()->text().trimmed().isEmpty())
            return refuser(u"La raison sociale est obligatoire."_s, ChampRaisonSociale());
        if (ChampCompteAttente()->text().trimmed().isEmpty())
            return refuser(u"Le compte d'attente est obligatoire."_s, ChampCompteAttente());
        return true;
    case 3:
        if (ChampNomJournal()->text().trimmed().isEmpty())
            return refuser(u"Le nom du journal est obligatoire."_s, ChampNomJournal());
        if (ChampCodeJournal()->text().trimmed().isEmpty())
            return refuser(u"Le code journal est obligatoire."_s, ChampCodeJournal());
        if (ChampCompteBanque()->text().trimmed().isEmpty())
            return refuser(u"Le compte comptable de banque est obligatoire."_s, ChampCompteBanque());
        return true;
    default:
        return true;
    }
}

void WndPremierLancement::Diagnostiquer()
{
    // Checks run in order and the first that matches writes the diagnosis: nothing chosen, not
    // writable (full disk or otherwise), an existing base elsewhere, then success.
    if (mRepertoireChoisi.isEmpty()) {
        ControlesFenetre::Ecrire(
            Diagnostic(), u"Aucun répertoire choisi."_s, Theme::CouleurTexteSecondaire());
        return;
    }
    if (int erreur = 0; !OutilsDonnees::AccessibleEnEcriture(mRepertoireChoisi, true, &erreur)) {
        if (OutilsDonnees::EstPlein(erreur)) {
            ControlesFenetre::Ecrire(
                Diagnostic(), DossierDonnees::TextePlein(erreur), Theme::CouleurErreur());
            return;
        }
        ControlesFenetre::Ecrire(Diagnostic(),
            u"Ce répertoire n'autorise pas l'écriture. C'est le cas des dossiers système (/usr, /opt) : "
            u"choisissez un emplacement sous ~/.local/share, vos documents, ou un partage réseau."_s,
            Theme::CouleurErreur());
        return;
    }
    // A base found in the wizard's initial folder is not warned about, and that case falls through
    // to the success line.
    if (DossierDonnees::ContientBase(mRepertoireChoisi)
        && !OutilsDonnees::MemeChemin(CheminNatif(mRepertoireChoisi), mCheminInitial)) {
        ControlesFenetre::Ecrire(Diagnostic(),
            u"Une base Quillmare existe déjà ici. Elle sera utilisée telle quelle, et cet assistant n'aura "
            u"plus "
            u"lieu d'être."_s,
            Theme::CouleurAvertissement());
        return;
    }
    ControlesFenetre::Ecrire(Diagnostic(), u"Répertoire accessible en écriture."_s, Theme::CouleurSucces());
}

void WndPremierLancement::RappelerDossier()
{
    ControlesFenetre::Ecrire(
        RappelDossier(), u"Dossier : "_s + ChampRaisonSociale()->text().trimmed(), Theme::CouleurAccent());
}

QString WndPremierLancement::Ligne(const QString &libelle, const QString &valeur)
{
    QString ligne = libelle;
    // Pads the label to 18 characters so the colons line up: "Données" (7 characters) gets 11
    // spaces before " : "; longer labels are left as they are.
    while (ligne.size() < 18)
        ligne += u' ';
    return ligne + u" : "_s + valeur + u"\n"_s;
}

QString WndPremierLancement::CheminPropose() const
{
    // With no folder chosen, the recapitulation and the completion keep the initial path.
    return mRepertoireChoisi.isEmpty() ? mCheminInitial : CheminNatif(mRepertoireChoisi);
}

void WndPremierLancement::RemplirRecapitulatif()
{
    // The password itself is never shown, only whether the field holds one; the journal code is
    // shown in upper case, and blank lines separate the data, client-file and journal groups.
    const QString texte = Ligne(u"Données"_s, CheminPropose())
        + Ligne(u"Mot de passe"_s,
            ChampMdp()->text().isEmpty() ? u"aucun — paramètres libres d'accès"_s : u"défini"_s)
        + u"\n"_s + Ligne(u"Dossier"_s, ChampRaisonSociale()->text().trimmed())
        + Ligne(u"Compte d'attente"_s, ChampCompteAttente()->text().trimmed()) + u"\n"_s
        + Ligne(u"Journal"_s, ChampNomJournal()->text().trimmed())
        + Ligne(u"Code journal"_s, ChampCodeJournal()->text().trimmed().toUpper())
        + Ligne(u"Compte de banque"_s, ChampCompteBanque()->text().trimmed());
    Recapitulatif()->setText(texte);
    // A label takes no focus by default; this lets the recapitulation receive the keyboard focus
    // like a field.
    Recapitulatif()->setFocusPolicy(Qt::StrongFocus);
}
