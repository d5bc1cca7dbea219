#include "ui/settings/PageMotDePasse.h"

#include "records/Parametre.h"
#include "security/MotDePasse.h"
#include "storage/Environnement.h"
#include "storage/Logger.h"
#include "storage/ParametreRepository.h"
#include "ui/common/Dialogues.h"
#include "ui/common/ToucheEntree.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/common/apparence/StylesControles.h"
#include "ui/common/apparence/TexteAbrege.h"
#include "ui/common/apparence/Theme.h"
#include "ui/common/attente/AttenteFenetre.h"
#include "ui/settings/ControlesFenetre.h"
#include "ui/settings/OutilsParametres.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// An error of the password page. Its label shows two lines of text: a longer reason (the database held by another
// workstation) is shown cut with "…" there, and whole in a message box.
// Writes the message under the fields; one too long for them is shown whole in a message box, which a reader
// says as it opens. Answers whether it is shown whole under the fields, where it is only painted.
bool EcrireErreurMdp(QLabel *libelle, const QString &message)
{
    const QRect place = libelle->contentsRect();
    const QString montre
        = TexteAbrege::CouperLignes(message, libelle->fontMetrics(), place.width(), place.height());
    ControlesFenetre::Ecrire(libelle, montre, Theme::CouleurErreur());
    if (montre == message)
        return true;
    Dialogues::Courant().Message(libelle->window(), message);
    return false;
}

} // namespace

PageMotDePasse::PageMotDePasse(QWidget *parent)
    : PageParametres(u"PageMotDePasse"_s, 446, u"TitreSecurite"_s, u"Sécurité"_s, parent)
{
    using namespace ControlesFenetre;
    using OutilsParametres::Empiler;
    QVBoxLayout *colonne = Colonne();
    // The wrapped texts are taller than first drawn (the state 52 rather than 44, the help 88 rather than 80):
    // two and four lines of Noto Sans, the interface font of many desktops, need that much.
    mEtat = CreerLibelle(this, u"EtatMotDePasse"_s, QString(), 0, 0, 446, 52, true);
    Empiler(colonne, mEtat, 2);
    mLibelleNouveau = CreerLibelle(this, u"LibelleNouveauMdp"_s, u"Nouveau mot de passe"_s, 0, 0, 446, 24);
    Empiler(colonne, mLibelleNouveau);
    mNouveau = Accessibilite::Lier(mLibelleNouveau, CreerChamp(this, u"ChampNouveauMdp"_s, 0, 0, 446, 30));
    mNouveau->setEchoMode(QLineEdit::Password);
    Empiler(colonne, mNouveau);
    mLibelleConfirmation = CreerLibelle(this, u"LibelleConfirmationMdp"_s, u"Confirmation"_s, 0, 0, 446, 24);
    Empiler(colonne, mLibelleConfirmation, 4);
    mConfirmation = Accessibilite::Lier(
        mLibelleConfirmation, CreerChamp(this, u"ChampConfirmationMdp"_s, 0, 0, 446, 30));
    mConfirmation->setEchoMode(QLineEdit::Password);
    Empiler(colonne, mConfirmation);
    mErreur = CreerLibelle(this, u"ErreurMdp"_s, QString(), 0, 0, 446, 46, true);
    Empiler(colonne, mErreur, 4);
    mAppliquer = CreerBouton(this, u"BoutonAppliquerMdp"_s, u"Appliquer le mot de passe"_s, 0, 0, 300, 34);
    Empiler(colonne, mAppliquer, 4);
    mSupprimer = CreerBouton(this, u"BoutonSupprimerMdp"_s, u"Supprimer le mot de passe"_s, 0, 0, 300, 34);
    Empiler(colonne, mSupprimer, 6);
    mAide = CreerLibelle(this, u"AideMdp"_s, QString(), 0, 0, 446, 88, true);
    Empiler(colonne, mAide, 8);
    // The desktop's reader reads the text of every label tied to no control each time the window is activated
    // again (after a folder's choice, a message): each line is tied to the control it speaks of, and read with it.
    mEtat->setBuddy(mAppliquer);
    mErreur->setBuddy(mNouveau);
    mAide->setBuddy(mNouveau);
    colonne->addStretch(1);

    connect(mAppliquer, &QPushButton::clicked, this, [this] { BoutonAppliquerMdp_Pressed(mAppliquer); });
    connect(mSupprimer, &QPushButton::clicked, this, [this] { BoutonSupprimerMdp_Pressed(mSupprimer); });
    for (QLineEdit *champ : {mNouveau, mConfirmation}) {
        champ->installEventFilter(this);
        // The password line speaks of the last attempt: as soon as the user types again it no longer applies.
        connect(champ, &QLineEdit::textEdited, mErreur, &QLabel::clear);
        connect(champ, &QLineEdit::textChanged, this, &PageMotDePasse::Modifie);
    }
}

void PageMotDePasse::AppliquerTheme()
{
    PageParametres::AppliquerTheme();
    for (QLabel *libelle : {mLibelleNouveau, mLibelleConfirmation})
        OutilsParametres::AppliquerLibelle(libelle);
    for (QLineEdit *champ : {mNouveau, mConfirmation})
        ControlesFenetre::AppliquerChamp(champ);
    for (QPushButton *bouton : {mAppliquer, mSupprimer})
        StylesControles::AppliquerBouton(bouton);
    ControlesFenetre::AppliquerPolice(mEtat, 14);
    StylesControles::AppliquerErreur12(mErreur);
    StylesControles::AppliquerAide12(mAide);
    mAide->setText(QString::number(MotDePasse::LongueurMinimale) + u" caractères minimum. Il n'est jamais "_s
        + u"enregistré en clair et ne peut pas être retrouvé."_s + u"\n"_s
        + u"Sans mot de passe, ces paramètres restent accessibles à tout utilisateur du poste."_s);
}

void PageMotDePasse::Charger(const Parametre *parametrage)
{
    mLu = parametrage != nullptr;
    mDefini = mLu && parametrage->MotDePasseDefini();
    if (mLu)
        AfficherEtatMotDePasse();
}

void PageMotDePasse::MontrerLecture(bool enCours, const QString &texteLecture)
{
    mAppliquer->setEnabled(!enCours);
    mSupprimer->setEnabled(!enCours);
    if (enCours)
        ControlesFenetre::Ecrire(mEtat, texteLecture, Theme::CouleurTexteSecondaire());
    else if (mEtat->text() == texteLecture)
        mEtat->clear();
}

bool PageMotDePasse::MotDePasseSaisi() const
{
    return !mNouveau->text().isEmpty() || !mConfirmation->text().isEmpty();
}

void PageMotDePasse::Saisir()
{
    mNouveau->setFocus();
}

void PageMotDePasse::EffacerMessage()
{
    mErreur->clear();
}

bool PageMotDePasse::eventFilter(QObject *objet, QEvent *evenement)
{
    // Return would otherwise go to "Enregistrer", which never stores the password: the typed password would be
    // dropped while the footer reports the settings saved. With both fields empty nothing is lost.
    if (evenement->type() == QEvent::KeyPress && (objet == mNouveau || objet == mConfirmation)
        && ToucheEntree::EstEntree(static_cast<QKeyEvent *>(evenement)) && MotDePasseSaisi()) {
        mAppliquer->click();
        return true;
    }
    return QWidget::eventFilter(objet, evenement);
}

void PageMotDePasse::BoutonAppliquerMdp_Pressed(QPushButton *)
{
    AppliquerMotDePasse();
}

void PageMotDePasse::BoutonSupprimerMdp_Pressed(QPushButton *)
{
    SupprimerMotDePasse();
}

void PageMotDePasse::AfficherEtatMotDePasse()
{
    if (mDefini)
        ControlesFenetre::Ecrire(mEtat, u"Un mot de passe est défini."_s, Theme::CouleurSucces());
    else
        ControlesFenetre::Ecrire(mEtat, u"Aucun mot de passe : ces paramètres sont libres d'accès."_s,
            Theme::CouleurAvertissement());
    mSupprimer->setEnabled(mDefini);
    mSupprimer->setToolTip(mDefini ? QString() : u"Il n'y a pas de mot de passe à supprimer."_s);
}

void PageMotDePasse::EchecMotDePasse(const QString &message)
{
    const bool peint = EcrireErreurMdp(mErreur, message);
    mNouveau->clear();
    mConfirmation->clear();
    // The fields emptied, the focus goes back to the first, where the refusal is said.
    if (peint)
        Accessibilite::Annoncer(mNouveau, message);
    else
        mNouveau->setFocus();
}

void PageMotDePasse::Dire(const QString &texte)
{
    QWidget *focus = window()->focusWidget();
    Accessibilite::Annoncer(focus && isAncestorOf(focus) && focus->isEnabled() ? focus : mNouveau, texte);
}

void PageMotDePasse::AppliquerMotDePasse()
{
    mErreur->clear();
    const QString nouveau = mNouveau->text();
    const QString confirmation = mConfirmation->text();
    // Without the settings row the state shown could not follow the store: refuse before writing anything.
    if (!mLu) {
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
    AttenteFenetre::Enregistrement enregistrement(window());
    QString sel;
    QString hash;
    QString refus;
    QString erreur;
    const bool stocke = OutilsParametres::EcrireSurFil(
        window(), erreur, [nouveau, &sel, &hash, &refus](ParametreRepository &depot) {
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
        if (const QString texte = enregistrement.TexteEchec(erreur); EcrireErreurMdp(mErreur, texte))
            Dire(texte);
        return;
    }
    enregistrement.Reussi();
    Changer(hash, sel, u"Mot de passe enregistré."_s, Theme::CouleurSucces());
    if (Environnement::Journal)
        Environnement::Journal->Info(u"Mot de passe d'administration modifié."_s);
}

void PageMotDePasse::SupprimerMotDePasse()
{
    if (!mLu || !mDefini)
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
    if (Dialogues::Courant().Demander(window(), question) == Dialogues::Bouton::Annuler)
        return;
    AttenteFenetre::Enregistrement enregistrement(window());
    if (QString erreur; !OutilsParametres::EcrireSurFil(
            window(), erreur, [](ParametreRepository &depot) { return depot.SupprimerMotDePasse(); })) {
        if (const QString texte = enregistrement.TexteEchec(erreur); EcrireErreurMdp(mErreur, texte))
            Dire(texte);
        return;
    }
    enregistrement.Reussi();
    Changer(QString(), QString(), u"Mot de passe supprimé."_s, Theme::CouleurAvertissement());
    if (Environnement::Journal)
        Environnement::Journal->Avertissement(
            u"Mot de passe d'administration supprimé : les paramètres sont désormais libres d'accès."_s);
}

void PageMotDePasse::Changer(
    const QString &hash, const QString &sel, const QString &texte, const QColor &couleur)
{
    mDefini = !hash.isEmpty();
    Q_EMIT MotDePasseChange(hash, sel);
    mNouveau->clear();
    mConfirmation->clear();
    ControlesFenetre::Ecrire(mErreur, texte, couleur);
    AfficherEtatMotDePasse();
    Dire(mErreur->text());
}
