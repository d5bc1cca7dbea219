#include "ui/settings/WndPremierLancement.h"

#include "security/MotDePasse.h"
#include "storage/Environnement.h"
#include "ui/common/Accessibilite.h"
#include "ui/common/Dialogues.h"
#include "ui/common/StylesControles.h"
#include "ui/common/Theme.h"
#include "ui/common/ToucheEntree.h"
#include "ui/settings/ControlesFenetre.h"
#include "ui/settings/OutilsParametres.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

using namespace Qt::Literals::StringLiterals;
using OutilsParametres::CheminNatif;

namespace {

constexpr qint64 NombreEtapes = 5;
// The pages lie on the panel, whose content starts at (16, 100) in the window.
constexpr int PanneauX = 16;
constexpr int PanneauY = 100;

struct TextesEtape
{
    QString Titre;
    QString SousTitre;
};

TextesEtape Textes(qint64 etape)
{
    switch (etape) {
    case 0:
        return {u"Où ranger les données ?"_s,
            u"Dossiers clients, journaux, règles de ventilation et historique des traitements seront rangés "
            u"à "
            u"cet endroit."_s};
    case 1:
        return {
            u"Protéger les paramètres"_s, u"Facultatif : laissez les champs vides pour vous en passer."_s};
    case 2:
        return {u"Premier dossier client"_s, u"Un dossier par client dont vous convertissez les relevés."_s};
    case 3:
        return {u"Premier journal de banque"_s, u"Un journal par compte bancaire du dossier."_s};
    default:
        return {u"Tout est prêt"_s, u"Vérifiez ce récapitulatif : rien n'est encore enregistré."_s};
    }
}

} // namespace

WndPremierLancement::WndPremierLancement(QWidget *parent)
    : QDialog(parent)
{
    _Layout();
    CreateControls();
}

void WndPremierLancement::_Layout()
{
    ControlesFenetre::PreparerCadre(this, 760, 560, u"Bienvenue"_s);
}

void WndPremierLancement::CreateControls()
{
    _CreateControls0();
    _CreateControls1();
}

void WndPremierLancement::_CreateControls0()
{
    using namespace ControlesFenetre;
    CreerLibelle(this, u"TitreEcran"_s, QString(), 16, 16, 578, 34);
    QLabel *compteur = CreerLibelle(this, u"Compteur"_s, QString(), 594, 22, 150, 24);
    compteur->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The wrapped texts are taller than first drawn (the subtitle 44 rather than 40, the diagnosis 80 rather than
    // 76, the password help 242 from 6 pixels higher rather than 236, the failure 66 from 6 pixels higher rather
    // than 60): their lines in Noto Sans, the interface font of many desktops, need that much.
    CreerLibelle(this, u"SousTitre"_s, QString(), 16, 50, 728, 44, true);

    auto *panneau = new QStackedWidget(this);
    panneau->setObjectName(u"PanneauEtapes"_s);
    panneau->setGeometry(PanneauX, PanneauY, 728, 376);
    QWidget *pages[NombreEtapes];
    for (qint64 i = 0; i < NombreEtapes; ++i) {
        pages[i] = new QWidget(panneau);
        pages[i]->setObjectName(u"Page"_s + QString::number(i));
        // A step without a field (the recapitulation) holds the focus itself: it is named by its title.
        pages[i]->setAccessibleName(Textes(i).Titre);
        panneau->addWidget(pages[i]);
    }
    // Positions below are the window's; each page starts at the panel's corner.
    const auto x = [](int gauche) { return gauche - PanneauX; };
    const auto y = [](int haut) { return haut - PanneauY; };

    QWidget *page = pages[0];
    QLabel *libelleChemin = CreerLibelle(page, u"LibelleChemin"_s,
        u"Répertoire où seront rangées les données du cabinet"_s, x(28), y(112), 704, 24);
    Accessibilite::Lier(libelleChemin, CreerChamp(page, u"ChampChemin"_s, x(28), y(136), 586, 30))
        ->setReadOnly(true);
    QPushButton *choisir
        = CreerBouton(page, u"BoutonChoisirChemin"_s, u"Choisir…"_s, x(622), y(134), 110, 34);
    connect(choisir, &QPushButton::clicked, this, [this, choisir] { BoutonChoisirChemin_Pressed(choisir); });
    CreerLibelle(page, u"Diagnostic"_s, QString(), x(28), y(174), 704, 80, true);
    CreerLibelle(page, u"AideDonnees"_s,
        u"Sur un poste unique, l'emplacement proposé convient. En cabinet à plusieurs postes, choisissez un "
        u"répertoire partagé du serveur : tous les postes travailleront alors sur les mêmes dossiers et les "
        u"mêmes règles de ventilation."_s,
        x(28), y(262), 704, 76, true);

    page = pages[1];
    QLabel *libelleMdp = CreerLibelle(
        page, u"LibelleMdp"_s, u"Mot de passe d'administration (facultatif)"_s, x(28), y(112), 704, 24);
    Accessibilite::Lier(libelleMdp, CreerChamp(page, u"ChampMdp"_s, x(28), y(136), 280, 30))
        ->setEchoMode(QLineEdit::Password);
    QLabel *libelleConfirmation
        = CreerLibelle(page, u"LibelleConfirmation"_s, u"Confirmation"_s, x(28), y(174), 704, 24);
    Accessibilite::Lier(libelleConfirmation, CreerChamp(page, u"ChampConfirmation"_s, x(28), y(198), 280, 30))
        ->setEchoMode(QLineEdit::Password);
    CreerLibelle(page, u"AideMdp"_s, QString(), x(28), y(234), 704, 242, true);

    page = pages[2];
    QLabel *libelleRaisonSociale = CreerLibelle(page, u"LibelleRaisonSociale"_s,
        u"Raison sociale du premier dossier client"_s, x(28), y(112), 704, 24);
    Accessibilite::Lier(
        libelleRaisonSociale, CreerChamp(page, u"ChampRaisonSociale"_s, x(28), y(136), 704, 30));
    QLabel *libelleCompteAttente
        = CreerLibelle(page, u"LibelleCompteAttente"_s, u"Compte d'attente"_s, x(28), y(178), 704, 24);
    Accessibilite::Lier(
        libelleCompteAttente, CreerChamp(page, u"ChampCompteAttente"_s, x(28), y(202), 160, 30));
    CreerLibelle(page, u"AideDossier"_s, QString(), x(28), y(244), 704, 96, true);

    page = pages[3];
    CreerLibelle(page, u"RappelDossier"_s, QString(), x(28), y(112), 704, 24);
    QLabel *libelleNomJournal
        = CreerLibelle(page, u"LibelleNomJournal"_s, u"Nom du journal de banque"_s, x(28), y(144), 704, 24);
    Accessibilite::Lier(libelleNomJournal, CreerChamp(page, u"ChampNomJournal"_s, x(28), y(168), 704, 30));
    QLabel *libelleCodeJournal
        = CreerLibelle(page, u"LibelleCodeJournal"_s, u"Code journal"_s, x(28), y(210), 704, 24);
    Accessibilite::Lier(libelleCodeJournal, CreerChamp(page, u"ChampCodeJournal"_s, x(28), y(234), 160, 30));
    QLabel *libelleCompteBanque = CreerLibelle(
        page, u"LibelleCompteBanque"_s, u"Compte comptable de banque"_s, x(28), y(276), 704, 24);
    Accessibilite::Lier(
        libelleCompteBanque, CreerChamp(page, u"ChampCompteBanque"_s, x(28), y(300), 160, 30));
    CreerLibelle(page, u"AideJournal"_s,
        u"Le code journal est celui de Coala : il figurera dans chaque écriture produite. Le compte de "
        u"banque "
        u"est la contrepartie de toutes les opérations du relevé."_s,
        x(28), y(342), 704, 76, true);

    page = pages[4];
    QLabel *recapitulatif = CreerLibelle(page, u"Recapitulatif"_s, QString(), x(28), y(112), 704, 330, true);
    // Once filled, a text the keyboard reaches, read whole by a screen reader as the focus lands on it: what
    // "Terminer" stores can be checked before it is (RemplirRecapitulatif).
    recapitulatif->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    recapitulatif->setFocusPolicy(Qt::NoFocus);
    // Return there presses "Terminer", as on every other step.
    ToucheEntree::PasserAuBoutonParDefaut(recapitulatif);

    panneau->setCurrentIndex(0);

    // Room upwards for the two- or three-line failures of the completion; a single line sits above the buttons.
    QLabel *erreur = CreerLibelle(this, u"MessageErreur"_s, QString(), 16, 440, 728, 66, true);
    erreur->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    QPushButton *plusTard
        = CreerBouton(this, u"BoutonPlusTard"_s, u"Configurer plus tard"_s, 16, 510, 210, 34);
    connect(plusTard, &QPushButton::clicked, this, [this, plusTard] { BoutonPlusTard_Pressed(plusTard); });
}

void WndPremierLancement::_CreateControls1()
{
    using namespace ControlesFenetre;
    QPushButton *precedent = CreerBouton(this, u"BoutonPrecedent"_s, u"Précédent"_s, 416, 510, 140, 34);
    connect(
        precedent, &QPushButton::clicked, this, [this, precedent] { BoutonPrecedent_Pressed(precedent); });
    QPushButton *suivant = CreerBouton(this, u"BoutonSuivant"_s, u"Suivant"_s, 564, 510, 180, 34);
    suivant->setDefault(true);
    connect(suivant, &QPushButton::clicked, this, [this, suivant] { BoutonSuivant_Pressed(suivant); });

    setTabOrder(ChampChemin(), BoutonChoisirChemin());
    setTabOrder(ChampMdp(), ChampConfirmation());
    setTabOrder(ChampRaisonSociale(), ChampCompteAttente());
    setTabOrder(ChampNomJournal(), ChampCodeJournal());
    setTabOrder(ChampCodeJournal(), ChampCompteBanque());
    setTabOrder(BoutonPlusTard(), BoutonPrecedent());
    setTabOrder(BoutonPrecedent(), BoutonSuivant());
}

QLabel *WndPremierLancement::TitreEcran() const
{
    return findChild<QLabel *>(u"TitreEcran"_s);
}
QLabel *WndPremierLancement::Compteur() const
{
    return findChild<QLabel *>(u"Compteur"_s);
}
QLabel *WndPremierLancement::SousTitre() const
{
    return findChild<QLabel *>(u"SousTitre"_s);
}
QStackedWidget *WndPremierLancement::PanneauEtapes() const
{
    return findChild<QStackedWidget *>(u"PanneauEtapes"_s);
}
QLabel *WndPremierLancement::LibelleChemin() const
{
    return findChild<QLabel *>(u"LibelleChemin"_s);
}
QLineEdit *WndPremierLancement::ChampChemin() const
{
    return findChild<QLineEdit *>(u"ChampChemin"_s);
}
QPushButton *WndPremierLancement::BoutonChoisirChemin() const
{
    return findChild<QPushButton *>(u"BoutonChoisirChemin"_s);
}
QLabel *WndPremierLancement::Diagnostic() const
{
    return findChild<QLabel *>(u"Diagnostic"_s);
}
QLabel *WndPremierLancement::AideDonnees() const
{
    return findChild<QLabel *>(u"AideDonnees"_s);
}
QLabel *WndPremierLancement::LibelleMdp() const
{
    return findChild<QLabel *>(u"LibelleMdp"_s);
}
QLineEdit *WndPremierLancement::ChampMdp() const
{
    return findChild<QLineEdit *>(u"ChampMdp"_s);
}
QLabel *WndPremierLancement::LibelleConfirmation() const
{
    return findChild<QLabel *>(u"LibelleConfirmation"_s);
}
QLineEdit *WndPremierLancement::ChampConfirmation() const
{
    return findChild<QLineEdit *>(u"ChampConfirmation"_s);
}
QLabel *WndPremierLancement::AideMdp() const
{
    return findChild<QLabel *>(u"AideMdp"_s);
}
QLabel *WndPremierLancement::LibelleRaisonSociale() const
{
    return findChild<QLabel *>(u"LibelleRaisonSociale"_s);
}
QLineEdit *WndPremierLancement::ChampRaisonSociale() const
{
    return findChild<QLineEdit *>(u"ChampRaisonSociale"_s);
}
QLabel *WndPremierLancement::LibelleCompteAttente() const
{
    return findChild<QLabel *>(u"LibelleCompteAttente"_s);
}
QLineEdit *WndPremierLancement::ChampCompteAttente() const
{
    return findChild<QLineEdit *>(u"ChampCompteAttente"_s);
}
QLabel *WndPremierLancement::AideDossier() const
{
    return findChild<QLabel *>(u"AideDossier"_s);
}
QLabel *WndPremierLancement::RappelDossier() const
{
    return findChild<QLabel *>(u"RappelDossier"_s);
}
QLabel *WndPremierLancement::LibelleNomJournal() const
{
    return findChild<QLabel *>(u"LibelleNomJournal"_s);
}
QLineEdit *WndPremierLancement::ChampNomJournal() const
{
    return findChild<QLineEdit *>(u"ChampNomJournal"_s);
}
QLabel *WndPremierLancement::LibelleCodeJournal() const
{
    return findChild<QLabel *>(u"LibelleCodeJournal"_s);
}
QLineEdit *WndPremierLancement::ChampCodeJournal() const
{
    return findChild<QLineEdit *>(u"ChampCodeJournal"_s);
}
QLabel *WndPremierLancement::LibelleCompteBanque() const
{
    return findChild<QLabel *>(u"LibelleCompteBanque"_s);
}
QLineEdit *WndPremierLancement::ChampCompteBanque() const
{
    return findChild<QLineEdit *>(u"ChampCompteBanque"_s);
}
QLabel *WndPremierLancement::AideJournal() const
{
    return findChild<QLabel *>(u"AideJournal"_s);
}
QLabel *WndPremierLancement::Recapitulatif() const
{
    return findChild<QLabel *>(u"Recapitulatif"_s);
}
QLabel *WndPremierLancement::MessageErreur() const
{
    return findChild<QLabel *>(u"MessageErreur"_s);
}
QPushButton *WndPremierLancement::BoutonPlusTard() const
{
    return findChild<QPushButton *>(u"BoutonPlusTard"_s);
}
QPushButton *WndPremierLancement::BoutonPrecedent() const
{
    return findChild<QPushButton *>(u"BoutonPrecedent"_s);
}
QPushButton *WndPremierLancement::BoutonSuivant() const
{
    return findChild<QPushButton *>(u"BoutonSuivant"_s);
}

void WndPremierLancement::showEvent(QShowEvent *evenement)
{
    if (!mOuverte) {
        mOuverte = true;
        ControlesFenetre::Centrer(this);
        Event_Opening();
    }
    QDialog::showEvent(evenement);
}

void WndPremierLancement::keyPressEvent(QKeyEvent *evenement)
{
    if (evenement->key() == Qt::Key_Escape && evenement->modifiers() == Qt::NoModifier) {
        // Only a press asks: the repeats of a held Escape would open the question again each time it closes, and
        // must not close the wizard either (the dialog's own Escape would).
        if (!evenement->isAutoRepeat())
            BoutonPlusTard()->click();
        return;
    }
    QDialog::keyPressEvent(evenement);
}

void WndPremierLancement::Event_Opening()
{
    setWindowTitle(u"Bienvenue dans Quillmare"_s);
    StylesControles::DefinirCouleurFond(this, Theme::CouleurFond());
    mEtape = 0;
    mTermine = false;
    AppliquerTheme();
    PreparerTextes();
    AllerA(0);
}

void WndPremierLancement::AppliquerLibelle(QLabel *libelle)
{
    StylesControles::AppliquerAide12(libelle);
}

void WndPremierLancement::AppliquerAide(QLabel *libelle)
{
    StylesControles::AppliquerAide12(libelle);
}

void WndPremierLancement::AppliquerBouton(QPushButton *bouton)
{
    StylesControles::AppliquerBouton(bouton);
}

void WndPremierLancement::AppliquerTheme()
{
    using ControlesFenetre::AppliquerPolice;
    using StylesControles::DefinirCouleurTexte;
    AppliquerPolice(TitreEcran(), 18, true);
    DefinirCouleurTexte(TitreEcran(), Theme::CouleurTexte());
    AppliquerPolice(Compteur(), 14);
    DefinirCouleurTexte(Compteur(), Theme::CouleurAccent());
    AppliquerPolice(SousTitre(), 12);
    DefinirCouleurTexte(SousTitre(), Theme::CouleurTexteSecondaire());
    for (QLabel *libelle : {LibelleChemin(), LibelleMdp(), LibelleConfirmation(), LibelleRaisonSociale(),
             LibelleCompteAttente(), LibelleNomJournal(), LibelleCodeJournal(), LibelleCompteBanque()})
        AppliquerLibelle(libelle);
    for (QLabel *aide : {AideDonnees(), AideMdp(), AideDossier(), AideJournal()})
        AppliquerAide(aide);
    for (QLineEdit *champ : {ChampChemin(), ChampMdp(), ChampConfirmation(), ChampRaisonSociale(),
             ChampCompteAttente(), ChampNomJournal(), ChampCodeJournal(), ChampCompteBanque()})
        ControlesFenetre::AppliquerChamp(champ);
    for (QPushButton *bouton : {BoutonChoisirChemin(), BoutonPlusTard(), BoutonPrecedent(), BoutonSuivant()})
        AppliquerBouton(bouton);
    AppliquerPolice(Diagnostic(), 14);
    DefinirCouleurTexte(Diagnostic(), Theme::CouleurTexteSecondaire());
    AppliquerPolice(RappelDossier(), 14);
    DefinirCouleurTexte(RappelDossier(), Theme::CouleurAccent());
    AppliquerPolice(MessageErreur(), 12);
    DefinirCouleurTexte(MessageErreur(), Theme::CouleurErreur());
    Recapitulatif()->setFont(Theme::FonteChasseFixe(14));
    DefinirCouleurTexte(Recapitulatif(), Theme::CouleurTexte());
}

void WndPremierLancement::PreparerTextes()
{
    const QString paragraphe = u"\n\n"_s;
    AideMdp()->setText(
        u"LAISSEZ LES DEUX CHAMPS VIDES pour n'en mettre aucun : sur un poste unique, c'est un "
        u"choix raisonnable. Vous pourrez en poser un, ou le retirer, à tout moment par le bouton "
        u"« Options »."_s
        + paragraphe + QString::number(MotDePasse::LongueurMinimale)
        + u" caractères minimum si vous en définissez un. Ce mot de passe "_s
        + u"protège les seuls paramètres : emplacement des données, durée de conservation, "_s
        + u"règles de traitement. La conversion des relevés et la gestion des dossiers "_s
        + u"restent libres d'accès dans tous les cas."_s + paragraphe
        + u"Il n'est jamais enregistré en clair et ne peut pas être retrouvé à partir de "_s
        + u"la base — par nous pas davantage que par quiconque. Notez-le dans le coffre "_s
        + u"du cabinet, pas sur un papier collé à l'écran."_s);
    AideDossier()->setText(u"Le compte d'attente reçoit les opérations qu'aucune règle de ventilation ne "
                           u"reconnaît. Il n'est jamais vide : mieux vaut une écriture en attente qu'une "
                           u"opération perdue."_s
        + paragraphe + u"D'autres dossiers pourront être créés ensuite par le bouton « Bases »."_s);
    ChampCompteAttente()->setText(u"471000"_s);
    ChampCompteBanque()->setText(u"512000"_s);
    if (!Environnement::RepertoireDonnees.isEmpty()) {
        mRepertoireChoisi = Environnement::RepertoireDonnees;
        mCheminInitial = CheminNatif(Environnement::RepertoireDonnees);
        ChampChemin()->setText(mCheminInitial);
    }
    Diagnostiquer();
}

void WndPremierLancement::AllerA(qint64 etape)
{
    mEtape = etape;
    MessageErreur()->clear();
    Compteur()->setText(
        u"Étape "_s + QString::number(etape + 1) + u" sur "_s + QString::number(PanneauEtapes()->count()));
    const TextesEtape textes = Textes(etape);
    TitreEcran()->setText(textes.Titre);
    SousTitre()->setText(textes.SousTitre);
    if (etape == 3)
        RappelerDossier();
    else if (etape == 4)
        RemplirRecapitulatif();
    BoutonPrecedent()->setEnabled(etape > 0);
    BoutonSuivant()->setText(etape == PanneauEtapes()->count() - 1 ? u"Terminer"_s : u"Suivant"_s);
    // The new step is shown, and its first control given the focus, before the step it replaces is hidden: the
    // toolkit would otherwise hand the focus on to the next control of the window on the way ("Configurer plus
    // tard"). On the last step that control is the recapitulation itself, said with the step.
    QWidget *page = PanneauEtapes()->widget(static_cast<int>(etape));
    page->show();
    QWidget *champ = page;
    for (QWidget *suivant = page->nextInFocusChain(); suivant != page;
         suivant = suivant->nextInFocusChain()) {
        if (page->isAncestorOf(suivant) && (suivant->focusPolicy() & Qt::TabFocus) && suivant->isEnabled()
            && suivant->isVisibleTo(page)) {
            champ = suivant;
            break;
        }
    }
    // The step's title, counter and help are only painted: they are said to a screen reader with that control as
    // the focus reaches it. As the window opens, a reader says its texts with it: the step is not said twice.
    if (isActiveWindow())
        Accessibilite::Annoncer(
            champ, Compteur()->text() + u" : "_s + textes.Titre + u". "_s + textes.SousTitre);
    else
        champ->setFocus(Qt::OtherFocusReason);
    PanneauEtapes()->setCurrentIndex(static_cast<int>(etape));
}

void WndPremierLancement::BoutonChoisirChemin_Pressed(QPushButton *)
{
    const QString dossier = Dialogues::Courant().ChoisirDossier(
        this, u"Répertoire des données de Quillmare"_s, ChampChemin()->text().trimmed());
    if (dossier.isEmpty())
        return;
    mRepertoireChoisi = dossier;
    ChampChemin()->setText(CheminNatif(dossier));
    Diagnostiquer();
}

void WndPremierLancement::BoutonPlusTard_Pressed(QPushButton *)
{
    ConfigurerPlusTard();
}

void WndPremierLancement::BoutonPrecedent_Pressed(QPushButton *)
{
    if (mEtape > 0)
        AllerA(mEtape - 1);
}

void WndPremierLancement::BoutonSuivant_Pressed(QPushButton *)
{
    if (!EtapeValide())
        return;
    if (mEtape >= PanneauEtapes()->count() - 1)
        Terminer();
    else
        AllerA(mEtape + 1);
}
