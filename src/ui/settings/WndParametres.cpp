#include "ui/settings/WndParametres.h"

#include "placement/Placement.h"
#include "platform/OutilsDonnees.h"
#include "storage/Environnement.h"
#include "storage/Logger.h"
#include "storage/ParametreRepository.h"
#include "ui/common/apparence/StylesControles.h"
#include "ui/common/apparence/Theme.h"
#include "ui/common/attente/AttenteFenetre.h"
#include "ui/common/attente/LectureSansAttente.h"
#include "ui/settings/ControlesFenetre.h"
#include "ui/settings/GroupeDonnees.h"
#include "ui/settings/OutilsParametres.h"
#include "ui/settings/PageCabinet.h"
#include "ui/settings/PageMotDePasse.h"
#include "ui/settings/PageTraitement.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <initializer_list>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString TexteEnregistres = u"Paramètres enregistrés."_s;

const QString TexteLecture = u"Lecture du paramétrage…"_s;

} // namespace

WndParametres::WndParametres(QWidget *parent)
    : DialogueOuvrant(parent)
    , mLecture(std::make_unique<LectureSansAttente>(this))
{
    ControlesFenetre::PreparerCadre(this, 1000, 660, u"Paramètres"_s);
    CreateControls();
    PasserEchapA(mFermer);
    // A failed read leaves the fields as they were, read-only, and says why until it is read again by itself.
    mLecture->DefinirSuivi([this](LectureSansAttente::Etat etat, const QString &erreur) {
        if (etat == LectureSansAttente::Etat::Echec)
            MontrerEchecLecture(erreur);
    });
}

WndParametres::~WndParametres() = default;

void WndParametres::CreateControls()
{
    _CreateControls0();
    _CreateControls1();
    // Placed at once, the window then each page, so that the controls stand where they are seen before the window
    // is first shown.
    layout()->activate();
    for (QWidget *page : std::initializer_list<QWidget *> {mCabinet, mMotDePasse, mDonnees, mTraitement})
        page->layout()->activate();
}

void WndParametres::_CreateControls0()
{
    // Created down the left column, then down the right one: the Tab order.
    mCabinet = new PageCabinet(this);
    mMotDePasse = new PageMotDePasse(this);
    mDonnees = new GroupeDonnees(this);
    mTraitement = new PageTraitement(this);
    // Several lines above the buttons, so that the longer outcomes of a save are read whole.
    mPied = ControlesFenetre::CreerLibelle(this, u"MessagePied"_s, QString(), 0, 0, 628, 108, true);
    mPied->setAlignment(Qt::AlignLeft | Qt::AlignBottom);

    connect(mMotDePasse, &PageMotDePasse::MotDePasseChange, this,
        [this](const QString &hash, const QString &sel) {
            if (!mParametrage)
                return;
            mParametrage->MotDePasseHash = hash;
            mParametrage->MotDePasseSel = sel;
        });
    connect(mDonnees, &GroupeDonnees::Pied, this,
        [this](const QString &texte, const QColor &couleur) { Ecrire(mPied, texte, couleur); });
    connect(mDonnees, &GroupeDonnees::Relance, this, &QDialog::accept);
    // "Paramètres enregistrés." speaks of the values as they were saved: beside a field changed since, it would
    // pass unsaved edits for saved ones, so it goes at the first change.
    connect(mCabinet, &PageCabinet::Modifie, this, &WndParametres::EffacerSucces);
    connect(mMotDePasse, &PageMotDePasse::Modifie, this, &WndParametres::EffacerSucces);
    connect(mDonnees, &GroupeDonnees::Modifie, this, &WndParametres::EffacerSucces);
    connect(mTraitement, &PageTraitement::Modifie, this, &WndParametres::EffacerSucces);
}

void WndParametres::_CreateControls1()
{
    using namespace ControlesFenetre;
    mEnregistrer = CreerBouton(this, u"BoutonEnregistrer"_s, u"Enregistrer"_s, 0, 0, 180, 34);
    mEnregistrer->setDefault(true);
    // Tied to the button whose outcome it says, it is read with that button, and not with the whole window each
    // time the window is activated again.
    mPied->setBuddy(mEnregistrer);
    mFermer = CreerBouton(this, u"BoutonFermer"_s, u"Fermer"_s, 0, 0, 140, 34);
    connect(mEnregistrer, &QPushButton::clicked, this, [this] { BoutonEnregistrer_Pressed(mEnregistrer); });
    connect(mFermer, &QPushButton::clicked, this, [this] { BoutonFermer_Pressed(mFermer); });

    // Margins of 16 pixels; the two columns 12 apart, each group 16 below the one above it; the footer's line
    // beside the two buttons, which end 16 pixels above the bottom edge.
    auto *gauche = new QVBoxLayout;
    gauche->setSpacing(0);
    gauche->addWidget(mCabinet);
    gauche->addSpacing(16);
    gauche->addWidget(mMotDePasse);
    gauche->addStretch(1);
    auto *droite = new QVBoxLayout;
    droite->setSpacing(0);
    droite->addWidget(mDonnees);
    droite->addSpacing(16);
    droite->addWidget(mTraitement);
    droite->addStretch(1);
    mCabinet->setFixedWidth(446);
    mMotDePasse->setFixedWidth(446);
    mDonnees->setFixedWidth(510);
    mTraitement->setFixedWidth(510);
    auto *colonnes = new QHBoxLayout;
    colonnes->setSpacing(12);
    colonnes->addLayout(gauche);
    colonnes->addLayout(droite);
    colonnes->addStretch(1);

    auto *pied = new QHBoxLayout;
    pied->setSpacing(0);
    for (QWidget *controle : std::initializer_list<QWidget *> {mPied, mEnregistrer, mFermer})
        controle->setFixedSize(controle->size());
    pied->addWidget(mPied, 0, Qt::AlignBottom);
    pied->addSpacing(12);
    pied->addWidget(mEnregistrer, 0, Qt::AlignBottom);
    pied->addSpacing(8);
    pied->addWidget(mFermer, 0, Qt::AlignBottom);
    pied->addStretch(1);

    auto *fenetre = new QVBoxLayout(this);
    fenetre->setContentsMargins(16, 16, 16, 16);
    fenetre->setSpacing(0);
    fenetre->addLayout(colonnes, 1);
    fenetre->addLayout(pied);
}

void WndParametres::EffacerSucces()
{
    if (mPied->text() == TexteEnregistres)
        mPied->clear();
}

QLineEdit *WndParametres::ChampRaisonSociale() const
{
    return mCabinet->ChampRaisonSociale();
}

QLabel *WndParametres::EtatMotDePasse() const
{
    return mMotDePasse->EtatMotDePasse();
}

QLineEdit *WndParametres::ChampNouveauMdp() const
{
    return mMotDePasse->ChampNouveauMdp();
}

QLineEdit *WndParametres::ChampConfirmationMdp() const
{
    return mMotDePasse->ChampConfirmationMdp();
}

QLabel *WndParametres::ErreurMdp() const
{
    return mMotDePasse->ErreurMdp();
}

QPushButton *WndParametres::BoutonAppliquerMdp() const
{
    return mMotDePasse->BoutonAppliquerMdp();
}

QPushButton *WndParametres::BoutonSupprimerMdp() const
{
    return mMotDePasse->BoutonSupprimerMdp();
}

QLabel *WndParametres::AideMdp() const
{
    return mMotDePasse->AideMdp();
}

QLineEdit *WndParametres::ChampRepertoireExport() const
{
    return mTraitement->ChampRepertoireExport();
}

QPushButton *WndParametres::BoutonChoisirExport() const
{
    return mTraitement->BoutonChoisirExport();
}

QLineEdit *WndParametres::ChampRetention() const
{
    return mTraitement->ChampRetention();
}

QCheckBox *WndParametres::CaseIgnorerAccents() const
{
    return mTraitement->CaseIgnorerAccents();
}

QCheckBox *WndParametres::CaseIgnorerNuls() const
{
    return mTraitement->CaseIgnorerNuls();
}

QLineEdit *WndParametres::ChampLibelleCentralisation() const
{
    return mTraitement->ChampLibelleCentralisation();
}

QLabel *WndParametres::MessagePied() const
{
    return mPied;
}

QPushButton *WndParametres::BoutonEnregistrer() const
{
    return mEnregistrer;
}

QPushButton *WndParametres::BoutonFermer() const
{
    return mFermer;
}

void WndParametres::Event_Opening()
{
    ControlesFenetre::Centrer(this);
    setWindowTitle(u"Paramètres"_s);
    StylesControles::DefinirCouleurFond(this, Theme::CouleurFond());
    AppliquerTheme();
    Charger();
}

void WndParametres::AppliquerTheme()
{
    mCabinet->AppliquerTheme();
    mMotDePasse->AppliquerTheme();
    mDonnees->AppliquerTheme();
    mTraitement->AppliquerTheme();
    for (QPushButton *bouton : {mEnregistrer, mFermer})
        StylesControles::AppliquerBouton(bouton);
    ControlesFenetre::AppliquerPolice(mPied, 14);
    StylesControles::DefinirCouleurTexte(mPied, Theme::CouleurTexteSecondaire());
}

void WndParametres::Ecrire(QLabel *libelle, const QString &texte, const QColor &couleur)
{
    ControlesFenetre::Ecrire(libelle, texte, couleur);
}

void WndParametres::Charger()
{
    // Read in place when nothing holds the database, so that the window opens filled; while a commit holds it
    // (the start-up's purge, a run's save, another workstation), read on a worker, the window turning meanwhile.
    const bool montre = mLecture->Lire<ParametreRepository::Lecture>(
        [base = Environnement::Base] { return ParametreRepository::Lire(base); },
        [this](ParametreRepository::Lecture lecture) {
            MontrerLecture(false);
            Montrer(lecture.Parametrage, lecture.Erreur);
        },
        LectureSansAttente::Place::Ici);
    if (!montre) {
        MontrerLecture(true);
        if (!mLecture->Erreur().isEmpty())
            MontrerEchecLecture(mLecture->Erreur());
    }
}

void WndParametres::MontrerEchecLecture(const QString &erreur)
{
    mTexteEchecLecture = LectureSansAttente::TexteEchec(erreur);
    Ecrire(mPied, mTexteEchecLecture, Theme::CouleurErreur());
}

void WndParametres::MontrerLecture(bool enCours)
{
    // Read-only rather than disabled: the field that holds the focus keeps it, and what is typed in the password
    // fields meanwhile stays there. The buttons that need the settings row do nothing until it is read.
    mCabinet->MontrerLecture(enCours);
    mTraitement->MontrerLecture(enCours);
    mDonnees->Autoriser(!enCours);
    mMotDePasse->MontrerLecture(enCours, TexteLecture);
    mEnregistrer->setEnabled(!enCours);
    if (enCours) {
        Ecrire(mPied, TexteLecture, Theme::CouleurTexteSecondaire());
        return;
    }
    // The read's wait, or its failure, is over once its answer is shown.
    if (mPied->text() == TexteLecture
        || (!mTexteEchecLecture.isEmpty() && mPied->text() == mTexteEchecLecture))
        mPied->clear();
    mTexteEchecLecture.clear();
}

void WndParametres::Montrer(const std::optional<Parametre> &parametrage, const QString &erreur)
{
    mParametrage = parametrage;
    mMotDePasse->Charger(mParametrage ? &*mParametrage : nullptr);
    if (!mParametrage) {
        Ecrire(mPied, u"Le paramétrage n'a pas pu être lu : "_s + erreur, Theme::CouleurErreur());
        mEnregistrer->setEnabled(false);
        return;
    }
    mCabinet->Charger(*mParametrage);
    mTraitement->Charger(*mParametrage);
    mDonnees->Montrer();
}

void WndParametres::BoutonEnregistrer_Pressed(QPushButton *)
{
    EnregistrerParametres();
}

void WndParametres::BoutonFermer_Pressed(QPushButton *)
{
    reject();
}

void WndParametres::EnregistrerParametres()
{
    if (!mParametrage)
        return;
    // "Enregistrer" never stores the password; saving the rest would let the user believe it protected.
    if (mMotDePasse->MotDePasseSaisi()) {
        Ecrire(mPied,
            u"Rien n'a été enregistré : le mot de passe saisi n'a pas été appliqué. Appuyez sur « Appliquer "
            u"le "
            u"mot de passe » (ou sur Entrée dans l'un des deux champs), ou videz les deux champs, puis "
            u"enregistrez de nouveau."_s,
            Theme::CouleurErreur());
        mMotDePasse->Saisir();
        return;
    }
    if (const QString refus = mTraitement->Verifier(); !refus.isEmpty()) {
        Ecrire(mPied, refus, Theme::CouleurErreur());
        return;
    }
    const QString chemin = mDonnees->CheminChoisi();
    const QString &cheminInitial = mDonnees->CheminInitial();
    // A path that the start-up could not use, or that cannot be written into quillmare.ini, is refused before
    // anything is stored.
    if (const QString refus = DossierDonnees::RaisonCheminRefuse(chemin); !refus.isEmpty()) {
        Ecrire(mPied, refus, Theme::CouleurErreur());
        return;
    }
    if (!OutilsDonnees::MemeChemin(chemin, cheminInitial) && !chemin.isEmpty()) {
        const QFileInfo info(chemin);
        if (!info.exists() || !info.isDir()) {
            Ecrire(mPied, OutilsParametres::TexteInexistant, Theme::CouleurErreur());
            return;
        }
        if (int erreur = 0; !OutilsDonnees::AccessibleEnEcriture(chemin, true, &erreur)) {
            Ecrire(mPied, OutilsParametres::TexteRefus(erreur), Theme::CouleurErreur());
            return;
        }
    }

    // A close asked during the save is done only once everything is stored; after a failure the window stays,
    // says why and keeps what was typed.
    AttenteFenetre::Enregistrement enregistrement(this);
    mCabinet->Appliquer(*mParametrage);
    mTraitement->Appliquer(*mParametrage);
    Parametre enregistre = *mParametrage;
    QString erreur;
    const bool reussi = OutilsParametres::EcrireSurFil(
        this, erreur, [&enregistre](ParametreRepository &depot) { return depot.Enregistrer(&enregistre); });
    *mParametrage = enregistre;
    if (!reussi) {
        Ecrire(mPied, enregistrement.TexteEchec(erreur), Theme::CouleurErreur());
        return;
    }
    // A refusal or a notice of an earlier password attempt would stand beside the footer's success as if it were
    // still pending; the fields are empty here, so nothing typed is left to speak of.
    mMotDePasse->EffacerMessage();
    // Copies that an interrupted move left there would otherwise be taken for a move to finish at the next start.
    // They are read for their proof: off the window's thread, which keeps painting.
    if (!OutilsDonnees::MemeChemin(chemin, cheminInitial))
        AttenteFenetre::AttendreSurFil(this, [&chemin] { ActesDonnees::RetirerRestes(chemin); });
    // A folder named without a database gets an empty one at the next start, as its diagnosis announced.
    const bool baseVide
        = !OutilsDonnees::MemeChemin(chemin, cheminInitial) && !DossierDonnees::ContientBase(chemin);
    if (QString raison; !mDonnees->EcrireConfiguration(chemin, &raison, baseVide)) {
        // With the directory unchanged the file still names the one in use: nothing is lost at the next start.
        const QString suite = OutilsDonnees::MemeChemin(chemin, cheminInitial)
            ? u"Paramètres enregistrés, mais quillmare.ini n'a pas pu être réécrit ; le répertoire des "
              u"données "
              u"reste celui en usage."_s
            : u"Paramètres enregistrés, mais quillmare.ini n'a pas pu être écrit : le chemin des données "
              u"sera "
              u"perdu au prochain démarrage."_s;
        // Not a success: the keys typed during the save are dropped, and the text says so.
        Ecrire(mPied, enregistrement.TexteEchec(suite + u" "_s + OutilsDonnees::PhraseComplete(raison)),
            Theme::CouleurAvertissement());
        return;
    }
    if (Environnement::Journal)
        Environnement::Journal->Info(u"Paramètres enregistrés."_s);
    if (!OutilsDonnees::MemeChemin(chemin, cheminInitial)) {
        enregistrement.Reussi();
        mDonnees->ProposerRelance(
            chemin, u"Paramètres enregistrés. Le nouveau répertoire prendra effet au prochain démarrage."_s);
        return;
    }
    enregistrement.Reussi();
    Ecrire(mPied, TexteEnregistres, Theme::CouleurSucces());
}
