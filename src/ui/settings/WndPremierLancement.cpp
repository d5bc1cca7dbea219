#include "ui/settings/WndPremierLancement.h"

#include "platform/OutilsDonnees.h"
#include "ui/common/Dialogues.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/common/apparence/StylesControles.h"
#include "ui/common/apparence/Theme.h"
#include "ui/settings/ConclusionAssistant.h"
#include "ui/settings/ConfigurationAssistant.h"
#include "ui/settings/ControlesFenetre.h"
#include "ui/settings/EtapeDonnees.h"
#include "ui/settings/EtapeDossier.h"
#include "ui/settings/EtapeJournal.h"
#include "ui/settings/EtapeMotDePasse.h"
#include "ui/settings/EtapeRecapitulatif.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

WndPremierLancement::WndPremierLancement(QWidget *parent)
    : DialogueOuvrant(parent)
{
    ControlesFenetre::PreparerCadre(this, 760, 560, u"Bienvenue"_s);
    _CreateControls0();
    _CreateControls1();
    // Only a press asks: the repeats of a held Escape would open the question again each time it closes, and
    // must not close the wizard either (the dialog's own Escape would).
    PasserEchapA(mBoutonPlusTard, true);
}

WndPremierLancement::~WndPremierLancement() = default;

void WndPremierLancement::_CreateControls0()
{
    using namespace ControlesFenetre;
    mTitreEcran = CreerLibelle(this, u"TitreEcran"_s, QString(), 0, 0, 578, 34);
    mCompteur = CreerLibelle(this, u"Compteur"_s, QString(), 0, 0, 150, 24);
    mCompteur->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The subtitle wraps: 44 pixels hold its two lines in Noto Sans, the interface font of many desktops.
    mSousTitre = CreerLibelle(this, u"SousTitre"_s, QString(), 0, 0, 728, 44, true);

    mPanneauEtapes = new QStackedWidget(this);
    mPanneauEtapes->setObjectName(u"PanneauEtapes"_s);
    mDonnees = new EtapeDonnees(mPanneauEtapes);
    mMotDePasse = new EtapeMotDePasse(mPanneauEtapes);
    mDossier = new EtapeDossier(mPanneauEtapes);
    mJournal = new EtapeJournal(mPanneauEtapes);
    mRecapitulatif = new EtapeRecapitulatif(mPanneauEtapes);
    for (QWidget *page :
        std::initializer_list<QWidget *> {mDonnees, mMotDePasse, mDossier, mJournal, mRecapitulatif})
        mPanneauEtapes->addWidget(page);
    mPanneauEtapes->setCurrentIndex(0);

    // Room upwards for the two- or three-line failures of the completion; a single line sits above the buttons.
    mMessageErreur = CreerLibelle(this, u"MessageErreur"_s, QString(), 0, 0, 728, 66, true);
    mMessageErreur->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    mBoutonPlusTard = CreerBouton(this, u"BoutonPlusTard"_s, u"Configurer plus tard"_s, 0, 0, 210, 34);
    connect(
        mBoutonPlusTard, &QPushButton::clicked, this, [this] { BoutonPlusTard_Pressed(mBoutonPlusTard); });
}

void WndPremierLancement::_CreateControls1()
{
    using namespace ControlesFenetre;
    mBoutonPrecedent = CreerBouton(this, u"BoutonPrecedent"_s, u"Précédent"_s, 0, 0, 140, 34);
    connect(
        mBoutonPrecedent, &QPushButton::clicked, this, [this] { BoutonPrecedent_Pressed(mBoutonPrecedent); });
    mBoutonSuivant = CreerBouton(this, u"BoutonSuivant"_s, u"Suivant"_s, 0, 0, 180, 34);
    mBoutonSuivant->setDefault(true);
    connect(mBoutonSuivant, &QPushButton::clicked, this, [this] { BoutonSuivant_Pressed(mBoutonSuivant); });

    // Rows from the top: the title and the counter, the subtitle, the panel, whose last 36 pixels the error line
    // shares (its text stands at its bottom, above the buttons), then the buttons.
    mTitreEcran->setFixedHeight(34);
    mCompteur->setFixedSize(150, 24);
    mSousTitre->setFixedHeight(44);
    mPanneauEtapes->setFixedHeight(376);
    mMessageErreur->setFixedHeight(66);
    mBoutonPlusTard->setFixedSize(210, 34);
    mBoutonPrecedent->setFixedSize(140, 34);
    mBoutonSuivant->setFixedSize(180, 34);

    auto *grille = new QGridLayout(this);
    grille->setContentsMargins(16, 16, 16, 16);
    grille->setSpacing(0);
    auto *titre = new QHBoxLayout;
    titre->setSpacing(0);
    titre->addWidget(mTitreEcran, 1);
    // The counter stands 6 pixels below the title's top, on the title's text line.
    auto *compteur = new QVBoxLayout;
    compteur->setSpacing(0);
    compteur->addSpacing(6);
    compteur->addWidget(mCompteur);
    compteur->addStretch();
    titre->addLayout(compteur);
    grille->addLayout(titre, 0, 0);
    grille->addWidget(mSousTitre, 1, 0);
    grille->setRowMinimumHeight(2, 6);
    grille->addWidget(mPanneauEtapes, 3, 0, 2, 1, Qt::AlignTop);
    grille->setRowMinimumHeight(3, 340);
    grille->addWidget(mMessageErreur, 4, 0);
    grille->setRowMinimumHeight(5, 4);
    auto *boutons = new QHBoxLayout;
    boutons->setSpacing(8);
    boutons->addWidget(mBoutonPlusTard);
    boutons->addStretch();
    boutons->addWidget(mBoutonPrecedent);
    boutons->addWidget(mBoutonSuivant);
    grille->addLayout(boutons, 6, 0);
    grille->setRowStretch(3, 1);

    setTabOrder(mBoutonPlusTard, mBoutonPrecedent);
    setTabOrder(mBoutonPrecedent, mBoutonSuivant);
}

QLineEdit *WndPremierLancement::ChampChemin() const
{
    return mDonnees->ChampChemin();
}
QPushButton *WndPremierLancement::BoutonChoisirChemin() const
{
    return mDonnees->BoutonChoisirChemin();
}
QLabel *WndPremierLancement::Diagnostic() const
{
    return mDonnees->Diagnostic();
}
QLineEdit *WndPremierLancement::ChampMdp() const
{
    return mMotDePasse->ChampMdp();
}
QLineEdit *WndPremierLancement::ChampConfirmation() const
{
    return mMotDePasse->ChampConfirmation();
}
QLabel *WndPremierLancement::AideMdp() const
{
    return mMotDePasse->AideMdp();
}
QLineEdit *WndPremierLancement::ChampRaisonSociale() const
{
    return mDossier->ChampRaisonSociale();
}
QLineEdit *WndPremierLancement::ChampCompteAttente() const
{
    return mDossier->ChampCompteAttente();
}
QLabel *WndPremierLancement::RappelDossier() const
{
    return mJournal->RappelDossier();
}
QLineEdit *WndPremierLancement::ChampNomJournal() const
{
    return mJournal->ChampNomJournal();
}
QLineEdit *WndPremierLancement::ChampCodeJournal() const
{
    return mJournal->ChampCodeJournal();
}
QLineEdit *WndPremierLancement::ChampCompteBanque() const
{
    return mJournal->ChampCompteBanque();
}
QLabel *WndPremierLancement::Recapitulatif() const
{
    return mRecapitulatif->Recapitulatif();
}

void WndPremierLancement::Event_Opening()
{
    ControlesFenetre::Centrer(this);
    setWindowTitle(u"Bienvenue dans Quillmare"_s);
    StylesControles::DefinirCouleurFond(this, Theme::CouleurFond());
    mEtape = 0;
    mTermine = false;
    AppliquerTheme();
    for (int i = 0; i < mPanneauEtapes->count(); ++i)
        Etape(i)->PreparerTextes();
    AllerA(0);
}

void WndPremierLancement::AppliquerBouton(QPushButton *bouton)
{
    StylesControles::AppliquerBouton(bouton);
}

void WndPremierLancement::AppliquerTheme()
{
    using ControlesFenetre::AppliquerPolice;
    using StylesControles::DefinirCouleurTexte;
    AppliquerPolice(mTitreEcran, 18, true);
    DefinirCouleurTexte(mTitreEcran, Theme::CouleurTexte());
    AppliquerPolice(mCompteur, 14);
    DefinirCouleurTexte(mCompteur, Theme::CouleurAccent());
    AppliquerPolice(mSousTitre, 12);
    DefinirCouleurTexte(mSousTitre, Theme::CouleurTexteSecondaire());
    for (QPushButton *bouton : {mBoutonPlusTard, mBoutonPrecedent, mBoutonSuivant})
        AppliquerBouton(bouton);
    AppliquerPolice(mMessageErreur, 12);
    DefinirCouleurTexte(mMessageErreur, Theme::CouleurErreur());
    for (int i = 0; i < mPanneauEtapes->count(); ++i)
        Etape(i)->AppliquerTheme();
}

EtapeAssistant *WndPremierLancement::Etape(qint64 etape) const
{
    return static_cast<EtapeAssistant *>(mPanneauEtapes->widget(static_cast<int>(etape)));
}

ConfigurationAssistant WndPremierLancement::Collecter() const
{
    return {mDonnees->CheminPropose(), mMotDePasse->MotDePasseSaisi(), mDossier->DossierSaisi(),
        mJournal->JournalSaisi()};
}

void WndPremierLancement::AllerA(qint64 etape)
{
    mEtape = etape;
    mMessageErreur->clear();
    mCompteur->setText(
        u"Étape "_s + QString::number(etape + 1) + u" sur "_s + QString::number(mPanneauEtapes->count()));
    EtapeAssistant *page = Etape(etape);
    mTitreEcran->setText(page->Titre());
    mSousTitre->setText(page->SousTitre());
    if (page == mJournal)
        mJournal->RappelerDossier(mDossier->DossierSaisi().RaisonSociale);
    else if (page == mRecapitulatif)
        mRecapitulatif->RemplirRecapitulatif(Collecter());
    mBoutonPrecedent->setEnabled(etape > 0);
    mBoutonSuivant->setText(etape == mPanneauEtapes->count() - 1 ? u"Terminer"_s : u"Suivant"_s);
    // The new step is shown, and its first control given the focus, before the step it replaces is hidden: the
    // toolkit would otherwise hand the focus on to the next control of the window on the way ("Configurer plus
    // tard"). On the last step that control is the recapitulation itself, said with the step.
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
            champ, mCompteur->text() + u" : "_s + page->Titre() + u". "_s + page->SousTitre());
    else
        champ->setFocus(Qt::OtherFocusReason);
    mPanneauEtapes->setCurrentIndex(static_cast<int>(etape));
}

bool WndPremierLancement::EtapeValide()
{
    mMessageErreur->clear();
    const RefusEtape refus = Etape(mEtape)->Refus();
    if (refus.Accepte())
        return true;
    Echouer(refus.Message);
    // Said to a screen reader through the field to fill again, given the focus, else where the focus is.
    Accessibilite::Annoncer(refus.Champ ? refus.Champ : focusWidget(), refus.Message);
    return false;
}

void WndPremierLancement::Echouer(const QString &message)
{
    ControlesFenetre::Ecrire(mMessageErreur, message, Theme::CouleurErreur());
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
    if (mEtape >= mPanneauEtapes->count() - 1)
        Terminer();
    else
        AllerA(mEtape + 1);
}

void WndPremierLancement::Terminer()
{
    // Disabled while the completion runs, the button hands its focus on to "Configurer plus tard": after a failure
    // it takes it back, so that Return tries again rather than offering to leave.
    const bool focusSurTerminer = mBoutonSuivant->hasFocus();
    mBoutonSuivant->setEnabled(false);

    const ConfigurationAssistant configuration = Collecter();
    ConclusionAssistant conclusion(this, mDonnees->CheminInitial());
    const ConclusionAssistant::Issue issue = conclusion.Terminer(configuration);
    if (issue == ConclusionAssistant::Issue::Echec) {
        EchecFinal(conclusion.Echec());
        DireEchecFinal(focusSurTerminer);
        return;
    }
    mTermine = true;
    if (issue == ConclusionAssistant::Issue::Enregistree)
        DireEnregistrement(configuration.Client.RaisonSociale, configuration.Journal.NomJournal);
    accept();
    if (issue == ConclusionAssistant::Issue::Relancee)
        QCoreApplication::quit();
}

void WndPremierLancement::EchecFinal(const QString &message)
{
    Echouer(OutilsDonnees::PhraseComplete(message));
    mBoutonSuivant->setEnabled(true);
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
    ConclusionAssistant(this, mDonnees->CheminInitial()).ConfigurerPlusTard();
    reject();
}
