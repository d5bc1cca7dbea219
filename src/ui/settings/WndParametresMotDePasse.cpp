// The password group of the settings window: its state, setting a password and removing it.
#include "security/MotDePasse.h"
#include "storage/Environnement.h"
#include "storage/Logger.h"
#include "storage/ParametreRepository.h"
#include "ui/common/Dialogues.h"
#include "ui/common/TacheFond.h"
#include "ui/common/TexteAbrege.h"
#include "ui/common/Theme.h"
#include "ui/settings/ControlesFenetre.h"
#include "ui/settings/OutilsParametres.h"
#include "ui/settings/WndParametres.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>

using namespace Qt::Literals::StringLiterals;

namespace {

// An error of the password group. Its label shows two lines of text: a longer reason (the database held by another
// workstation) is also shown whole in a message box.
void EcrireErreurMdp(QLabel *libelle, const QString &message)
{
    // A reason longer than the label's lines shows cut with "…" there, and whole in a message.
    const QRect place = libelle->contentsRect();
    const QString montre
        = TexteAbrege::CouperLignes(message, libelle->fontMetrics(), place.width(), place.height());
    ControlesFenetre::Ecrire(libelle, montre, Theme::CouleurErreur());
    if (montre != message)
        Dialogues::Courant().Message(libelle->window(), message);
}

} // namespace

void WndParametres::AfficherEtatMotDePasse()
{
    const bool defini = mParametrage && mParametrage->MotDePasseDefini();
    if (defini)
        Ecrire(EtatMotDePasse(), u"Un mot de passe est défini."_s, Theme::CouleurSucces());
    else
        Ecrire(EtatMotDePasse(), u"Aucun mot de passe : ces paramètres sont libres d'accès."_s,
            Theme::CouleurAvertissement());
    BoutonSupprimerMdp()->setEnabled(defini);
    BoutonSupprimerMdp()->setToolTip(defini ? QString() : u"Il n'y a pas de mot de passe à supprimer."_s);
}

void WndParametres::EchecMotDePasse(const QString &message)
{
    EcrireErreurMdp(ErreurMdp(), message);
    ChampNouveauMdp()->clear();
    ChampConfirmationMdp()->clear();
    ChampNouveauMdp()->setFocus();
}

void WndParametres::AppliquerMotDePasse()
{
    ErreurMdp()->clear();
    const QString nouveau = ChampNouveauMdp()->text();
    const QString confirmation = ChampConfirmationMdp()->text();
    // Without the settings row the state shown could not follow the store: refuse before writing anything.
    if (!mParametrage) {
        EchecMotDePasse(u"Le paramétrage n'a pas pu être lu : le mot de passe n'a pas été modifié."_s);
        return;
    }
    if (const QString message = MotDePasse::ValiderNouveauMotDePasse(nouveau); !message.isEmpty()) {
        EchecMotDePasse(message);
        return;
    }
    // Compared exactly: a confirmation typed with Caps Lock on must not store a password typed only once.
    if (nouveau != confirmation) {
        EchecMotDePasse(u"Les deux saisies ne correspondent pas."_s);
        return;
    }
    // The salt and the key derivation (a fifth of a second) are made off the window's thread with the store. A
    // close asked meanwhile is done only once the password is stored.
    TacheFond::Enregistrement enregistrement(this);
    QString sel;
    QString hash;
    QString refus;
    QString erreur;
    const bool stocke = OutilsParametres::EcrireSurFil(
        this, erreur, [nouveau, &sel, &hash, &refus](ParametreRepository &depot) {
            sel = MotDePasse::GenererSel();
            if (sel.isEmpty()) {
                refus = u"Le générateur aléatoire du système n'a pas répondu."_s;
                return false;
            }
            hash = MotDePasse::HacherMotDePasse(nouveau, sel);
            if (hash.isEmpty()) {
                refus = u"L'empreinte n'a pas pu être calculée."_s;
                return false;
            }
            return depot.EnregistrerMotDePasse(hash, sel);
        });
    if (!refus.isEmpty()) {
        EchecMotDePasse(enregistrement.TexteEchec(refus));
        return;
    }
    if (!stocke) {
        // Nothing typed was wrong (another workstation held the database past the wait, or it failed): the entry
        // stays for another try, and "Enregistrer" meanwhile says that it is not applied.
        EcrireErreurMdp(ErreurMdp(), enregistrement.TexteEchec(erreur));
        return;
    }
    enregistrement.Reussi();
    mParametrage->MotDePasseHash = hash;
    mParametrage->MotDePasseSel = sel;
    ChampNouveauMdp()->clear();
    ChampConfirmationMdp()->clear();
    Ecrire(ErreurMdp(), u"Mot de passe enregistré."_s, Theme::CouleurSucces());
    AfficherEtatMotDePasse();
    if (Environnement::Journal)
        Environnement::Journal->Info(u"Mot de passe d'administration modifié."_s);
}

void WndParametres::SupprimerMotDePasse()
{
    if (!mParametrage || !mParametrage->MotDePasseDefini())
        return;
    Dialogues::MessageDialogue question;
    question.Message = u"Supprimer le mot de passe ?"_s;
    question.Explication
        = u"Les paramètres de Quillmare seront ensuite accessibles à tout utilisateur de ce "
          u"poste, sans rien saisir : emplacement des données, durée de conservation, règles "
          u"de traitement."_s
        + u"\n\n"_s + u"Vous pourrez en remettre un à tout moment."_s;
    question.TexteAction = u"Supprimer le mot de passe"_s;
    question.TexteAnnuler = u"Conserver"_s;
    if (Dialogues::Courant().Demander(this, question) == Dialogues::Bouton::Annuler)
        return;
    TacheFond::Enregistrement enregistrement(this);
    if (QString erreur; !OutilsParametres::EcrireSurFil(
            this, erreur, [](ParametreRepository &depot) { return depot.SupprimerMotDePasse(); })) {
        EcrireErreurMdp(ErreurMdp(), enregistrement.TexteEchec(erreur));
        return;
    }
    enregistrement.Reussi();
    mParametrage->MotDePasseHash.clear();
    mParametrage->MotDePasseSel.clear();
    ChampNouveauMdp()->clear();
    ChampConfirmationMdp()->clear();
    Ecrire(ErreurMdp(), u"Mot de passe supprimé."_s, Theme::CouleurAvertissement());
    AfficherEtatMotDePasse();
    if (Environnement::Journal)
        Environnement::Journal->Avertissement(
            u"Mot de passe d'administration supprimé : les paramètres sont désormais libres d'accès."_s);
}
