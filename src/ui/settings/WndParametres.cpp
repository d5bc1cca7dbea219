#include "ui/settings/WndParametres.h"

#include "placement/Placement.h"
#include "platform/OutilsDonnees.h"
#include "security/MotDePasse.h"
#include "storage/Environnement.h"
#include "storage/Logger.h"
#include "storage/ParametreRepository.h"
#include "ui/common/Accessibilite.h"
#include "ui/common/Dialogues.h"
#include "ui/common/LectureSansAttente.h"
#include "ui/common/StylesControles.h"
#include "ui/common/TacheFond.h"
#include "ui/common/Theme.h"
#include "ui/common/ToucheEntree.h"
#include "ui/settings/ControlesFenetre.h"
#include "ui/settings/GroupeDonnees.h"
#include "ui/settings/OutilsParametres.h"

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
#include <functional>
#include <initializer_list>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString TexteNonInscriptible
    = u"Ce répertoire n'autorise pas l'écriture. C'est le cas des dossiers système "
      u"(/usr, /opt) : choisissez un emplacement sous ~/.local/share, vos documents "
      u"ou un partage réseau."_s;

const QString TexteEnregistres = u"Paramètres enregistrés."_s;

const QString TexteLecture = u"Lecture du paramétrage…"_s;

} // namespace

namespace OutilsParametres {

const QString TexteInexistant = u"Ce répertoire n'existe pas."_s;

QString TexteRefus(int erreur)
{
    if (OutilsDonnees::EstPlein(erreur))
        return DossierDonnees::TextePlein(erreur);
    return TexteNonInscriptible;
}

QString CheminNatif(const QString &chemin)
{
    return QDir::toNativeSeparators(chemin);
}

bool EcrireSurFil(
    QWidget *fenetre, QString &erreur, const std::function<bool(ParametreRepository &)> &ecriture)
{
    const bool ecrit = TacheFond::AttendreSurFil(fenetre, [&erreur, &ecriture, base = Environnement::Base] {
        ParametreRepository depot(base);
        const bool reussi = ecriture(depot);
        // Shown as a sentence of its own, beside others that end with their full stop.
        erreur = OutilsDonnees::PhraseComplete(depot.DerniereErreur());
        return reussi;
    });
    if (!ecrit && !erreur.isEmpty())
        Environnement::JournaliserErreur(erreur);
    return ecrit;
}

} // namespace OutilsParametres

WndParametres::WndParametres(QWidget *parent)
    : QDialog(parent)
    , mLecture(std::make_unique<LectureSansAttente>(this))
{
    _Layout();
    CreateControls();
    // A failed read leaves the fields as they were, read-only, and says why until it is read again by itself.
    mLecture->DefinirSuivi([this](LectureSansAttente::Etat etat, const QString &erreur) {
        if (etat == LectureSansAttente::Etat::Echec)
            MontrerEchecLecture(erreur);
    });
}

WndParametres::~WndParametres() = default;

void WndParametres::_Layout()
{
    ControlesFenetre::PreparerCadre(this, 1000, 660, u"Paramètres"_s);
}

void WndParametres::CreateControls()
{
    _CreateControls0();
    _CreateControls1();
}

void WndParametres::_CreateControls0()
{
    using namespace ControlesFenetre;
    CreerLibelle(this, u"TitreCabinet"_s, u"Cabinet"_s, 16, 16, 446, 26);
    QLabel *libelleRaisonSociale
        = CreerLibelle(this, u"LibelleRaisonSociale"_s, u"Raison sociale du cabinet"_s, 16, 50, 446, 24);
    Accessibilite::Lier(libelleRaisonSociale, CreerChamp(this, u"ChampRaisonSociale"_s, 16, 74, 446, 30));
    CreerLibelle(this, u"TitreSecurite"_s, u"Sécurité"_s, 16, 120, 446, 26);
    // The wrapped texts are taller than first drawn (the state 52 from 4 pixels higher rather than 44, the
    // diagnosis 66 from 2 pixels higher rather than 58, the password help 88 rather than 80): two, three and four
    // lines of Noto Sans, the interface font of many desktops, need that much.
    CreerLibelle(this, u"EtatMotDePasse"_s, QString(), 16, 148, 446, 52, true);
    QLabel *libelleNouveauMdp
        = CreerLibelle(this, u"LibelleNouveauMdp"_s, u"Nouveau mot de passe"_s, 16, 200, 446, 24);
    Accessibilite::Lier(libelleNouveauMdp, CreerChamp(this, u"ChampNouveauMdp"_s, 16, 224, 446, 30))
        ->setEchoMode(QLineEdit::Password);
    QLabel *libelleConfirmationMdp
        = CreerLibelle(this, u"LibelleConfirmationMdp"_s, u"Confirmation"_s, 16, 258, 446, 24);
    Accessibilite::Lier(libelleConfirmationMdp, CreerChamp(this, u"ChampConfirmationMdp"_s, 16, 282, 446, 30))
        ->setEchoMode(QLineEdit::Password);
    CreerLibelle(this, u"ErreurMdp"_s, QString(), 16, 316, 446, 46, true);
    QPushButton *appliquer
        = CreerBouton(this, u"BoutonAppliquerMdp"_s, u"Appliquer le mot de passe"_s, 16, 366, 300, 34);
    QPushButton *supprimer
        = CreerBouton(this, u"BoutonSupprimerMdp"_s, u"Supprimer le mot de passe"_s, 16, 406, 300, 34);
    connect(
        appliquer, &QPushButton::clicked, this, [this, appliquer] { BoutonAppliquerMdp_Pressed(appliquer); });
    connect(
        supprimer, &QPushButton::clicked, this, [this, supprimer] { BoutonSupprimerMdp_Pressed(supprimer); });
    CreerLibelle(this, u"AideMdp"_s, QString(), 16, 448, 446, 88, true);
    ChampNouveauMdp()->installEventFilter(this);
    ChampConfirmationMdp()->installEventFilter(this);
    // The password line speaks of the last attempt: as soon as the user types again it no longer applies.
    for (QLineEdit *champ : {ChampNouveauMdp(), ChampConfirmationMdp()})
        connect(champ, &QLineEdit::textEdited, ErreurMdp(), &QLabel::clear);

    // The data folder's controls, between the password's and the processing's in the Tab order.
    mDonnees = new GroupeDonnees(this);
    connect(mDonnees, &GroupeDonnees::Pied, this,
        [this](const QString &texte, const QColor &couleur) { Ecrire(MessagePied(), texte, couleur); });
    connect(mDonnees, &GroupeDonnees::Relance, this, &QDialog::accept);

    CreerLibelle(this, u"TitreTraitement"_s, u"Traitement"_s, 474, 224, 510, 26);
    QLabel *libelleRepertoireExport
        = CreerLibelle(this, u"LibelleRepertoireExport"_s, u"Répertoire d'export Excel"_s, 474, 258, 510, 24);
    Accessibilite::Lier(
        libelleRepertoireExport, CreerChamp(this, u"ChampRepertoireExport"_s, 474, 282, 392, 30));
    QPushButton *choisirExport
        = CreerBouton(this, u"BoutonChoisirExport"_s, u"Choisir…"_s, 874, 280, 110, 34);
    choisirExport->setAccessibleName(u"Choisir le répertoire d'export Excel"_s);
    connect(choisirExport, &QPushButton::clicked, this,
        [this, choisirExport] { BoutonChoisirExport_Pressed(choisirExport); });
    QLabel *libelleRetention = CreerLibelle(this, u"LibelleRetention"_s,
        u"Conservation du détail des écritures, en mois (0 = sans limite)"_s, 474, 320, 510, 24);
    Accessibilite::Lier(libelleRetention, CreerChamp(this, u"ChampRetention"_s, 474, 344, 120, 30));
    auto *accents = new QCheckBox(u"Ignorer les accents dans les règles de ventilation"_s, this);
    accents->setObjectName(u"CaseIgnorerAccents"_s);
    accents->setGeometry(474, 382, 510, 30);
    auto *nuls = new QCheckBox(u"Écarter les opérations à montant nul"_s, this);
    nuls->setObjectName(u"CaseIgnorerNuls"_s);
    nuls->setGeometry(474, 416, 510, 30);
    nuls->setEnabled(false);
    QLabel *libelleCentralisation = CreerLibelle(
        this, u"LibelleCentralisation"_s, u"Libellé des lignes de centralisation"_s, 474, 454, 510, 24);
    Accessibilite::Lier(
        libelleCentralisation, CreerChamp(this, u"ChampLibelleCentralisation"_s, 474, 478, 510, 30));

    // Several lines above the buttons, so that the longer outcomes of a save are read whole. The columns and the
    // rows are those of the design, widened or doubled where a text in the interface font would be cut.
    QLabel *pied = CreerLibelle(this, u"MessagePied"_s, QString(), 16, 532, 628, 112, true);
    pied->setAlignment(Qt::AlignLeft | Qt::AlignBottom);

    // "Paramètres enregistrés." speaks of the values as they were saved: beside a field changed since, it would
    // pass unsaved edits for saved ones, so it goes at the first change.
    for (QLineEdit *champ : {ChampRaisonSociale(), ChampNouveauMdp(), ChampConfirmationMdp()})
        connect(champ, &QLineEdit::textChanged, this, &WndParametres::EffacerSucces);
    connect(mDonnees, &GroupeDonnees::Modifie, this, &WndParametres::EffacerSucces);
    for (QLineEdit *champ : {ChampRepertoireExport(), ChampRetention(), ChampLibelleCentralisation()})
        connect(champ, &QLineEdit::textChanged, this, &WndParametres::EffacerSucces);
    for (QCheckBox *cas : {accents, nuls})
        connect(cas, &QCheckBox::toggled, this, &WndParametres::EffacerSucces);
}

void WndParametres::EffacerSucces()
{
    if (MessagePied()->text() == TexteEnregistres)
        MessagePied()->clear();
}

void WndParametres::_CreateControls1()
{
    using namespace ControlesFenetre;
    QPushButton *enregistrer = CreerBouton(this, u"BoutonEnregistrer"_s, u"Enregistrer"_s, 656, 610, 180, 34);
    enregistrer->setDefault(true);
    QPushButton *fermer = CreerBouton(this, u"BoutonFermer"_s, u"Fermer"_s, 844, 610, 140, 34);
    connect(enregistrer, &QPushButton::clicked, this,
        [this, enregistrer] { BoutonEnregistrer_Pressed(enregistrer); });
    connect(fermer, &QPushButton::clicked, this, [this, fermer] { BoutonFermer_Pressed(fermer); });
}

QLabel *WndParametres::TitreCabinet() const
{
    return findChild<QLabel *>(u"TitreCabinet"_s);
}

QLabel *WndParametres::LibelleRaisonSociale() const
{
    return findChild<QLabel *>(u"LibelleRaisonSociale"_s);
}

QLineEdit *WndParametres::ChampRaisonSociale() const
{
    return findChild<QLineEdit *>(u"ChampRaisonSociale"_s);
}

QLabel *WndParametres::TitreSecurite() const
{
    return findChild<QLabel *>(u"TitreSecurite"_s);
}

QLabel *WndParametres::EtatMotDePasse() const
{
    return findChild<QLabel *>(u"EtatMotDePasse"_s);
}

QLabel *WndParametres::LibelleNouveauMdp() const
{
    return findChild<QLabel *>(u"LibelleNouveauMdp"_s);
}

QLineEdit *WndParametres::ChampNouveauMdp() const
{
    return findChild<QLineEdit *>(u"ChampNouveauMdp"_s);
}

QLabel *WndParametres::LibelleConfirmationMdp() const
{
    return findChild<QLabel *>(u"LibelleConfirmationMdp"_s);
}

QLineEdit *WndParametres::ChampConfirmationMdp() const
{
    return findChild<QLineEdit *>(u"ChampConfirmationMdp"_s);
}

QLabel *WndParametres::ErreurMdp() const
{
    return findChild<QLabel *>(u"ErreurMdp"_s);
}

QPushButton *WndParametres::BoutonAppliquerMdp() const
{
    return findChild<QPushButton *>(u"BoutonAppliquerMdp"_s);
}

QPushButton *WndParametres::BoutonSupprimerMdp() const
{
    return findChild<QPushButton *>(u"BoutonSupprimerMdp"_s);
}

QLabel *WndParametres::AideMdp() const
{
    return findChild<QLabel *>(u"AideMdp"_s);
}

QLabel *WndParametres::TitreTraitement() const
{
    return findChild<QLabel *>(u"TitreTraitement"_s);
}

QLabel *WndParametres::LibelleRepertoireExport() const
{
    return findChild<QLabel *>(u"LibelleRepertoireExport"_s);
}

QLineEdit *WndParametres::ChampRepertoireExport() const
{
    return findChild<QLineEdit *>(u"ChampRepertoireExport"_s);
}

QPushButton *WndParametres::BoutonChoisirExport() const
{
    return findChild<QPushButton *>(u"BoutonChoisirExport"_s);
}

QLabel *WndParametres::LibelleRetention() const
{
    return findChild<QLabel *>(u"LibelleRetention"_s);
}

QLineEdit *WndParametres::ChampRetention() const
{
    return findChild<QLineEdit *>(u"ChampRetention"_s);
}

QCheckBox *WndParametres::CaseIgnorerAccents() const
{
    return findChild<QCheckBox *>(u"CaseIgnorerAccents"_s);
}

QCheckBox *WndParametres::CaseIgnorerNuls() const
{
    return findChild<QCheckBox *>(u"CaseIgnorerNuls"_s);
}

QLabel *WndParametres::LibelleCentralisation() const
{
    return findChild<QLabel *>(u"LibelleCentralisation"_s);
}

QLineEdit *WndParametres::ChampLibelleCentralisation() const
{
    return findChild<QLineEdit *>(u"ChampLibelleCentralisation"_s);
}

QLabel *WndParametres::MessagePied() const
{
    return findChild<QLabel *>(u"MessagePied"_s);
}

QPushButton *WndParametres::BoutonEnregistrer() const
{
    return findChild<QPushButton *>(u"BoutonEnregistrer"_s);
}

QPushButton *WndParametres::BoutonFermer() const
{
    return findChild<QPushButton *>(u"BoutonFermer"_s);
}

void WndParametres::showEvent(QShowEvent *evenement)
{
    if (!mOuverte) {
        mOuverte = true;
        ControlesFenetre::Centrer(this);
        Event_Opening();
    }
    QDialog::showEvent(evenement);
}

void WndParametres::keyPressEvent(QKeyEvent *evenement)
{
    if (evenement->key() == Qt::Key_Escape && evenement->modifiers() == Qt::NoModifier) {
        BoutonFermer()->click();
        return;
    }
    QDialog::keyPressEvent(evenement);
}

bool WndParametres::eventFilter(QObject *objet, QEvent *evenement)
{
    // Return would otherwise go to "Enregistrer", which never stores the password: the typed password would be
    // dropped while the footer reports the settings saved. With both fields empty nothing is lost.
    if (evenement->type() == QEvent::KeyPress
        && (objet == ChampNouveauMdp() || objet == ChampConfirmationMdp())
        && ToucheEntree::EstEntree(static_cast<QKeyEvent *>(evenement)) && MotDePasseSaisi()) {
        BoutonAppliquerMdp()->click();
        return true;
    }
    return QDialog::eventFilter(objet, evenement);
}

bool WndParametres::MotDePasseSaisi() const
{
    return !ChampNouveauMdp()->text().isEmpty() || !ChampConfirmationMdp()->text().isEmpty();
}

void WndParametres::Event_Opening()
{
    setWindowTitle(u"Paramètres"_s);
    StylesControles::DefinirCouleurFond(this, Theme::CouleurFond());
    AppliquerTheme();
    Charger();
}

void WndParametres::AppliquerTitre(QLabel *libelle)
{
    ControlesFenetre::AppliquerPolice(libelle, 18, true);
    StylesControles::DefinirCouleurTexte(libelle, Theme::CouleurAccent());
}

void WndParametres::AppliquerLibelle(QLabel *libelle)
{
    StylesControles::AppliquerAide12(libelle);
}

void WndParametres::AppliquerBouton(QPushButton *bouton)
{
    StylesControles::AppliquerBouton(bouton);
}

void WndParametres::AppliquerTheme()
{
    for (QLabel *titre : {TitreCabinet(), TitreSecurite(), TitreTraitement()})
        AppliquerTitre(titre);
    for (QLabel *libelle : {LibelleRaisonSociale(), LibelleNouveauMdp(), LibelleConfirmationMdp(),
             LibelleRepertoireExport(), LibelleRetention(), LibelleCentralisation()})
        AppliquerLibelle(libelle);
    for (QLineEdit *champ : {ChampRaisonSociale(), ChampNouveauMdp(), ChampConfirmationMdp(),
             ChampRepertoireExport(), ChampRetention(), ChampLibelleCentralisation()})
        ControlesFenetre::AppliquerChamp(champ);
    for (QPushButton *bouton : {BoutonAppliquerMdp(), BoutonSupprimerMdp(), BoutonChoisirExport(),
             BoutonEnregistrer(), BoutonFermer()})
        AppliquerBouton(bouton);
    mDonnees->AppliquerTheme();
    ControlesFenetre::AppliquerPolice(EtatMotDePasse(), 14);
    StylesControles::AppliquerErreur12(ErreurMdp());
    ControlesFenetre::AppliquerPolice(MessagePied(), 14);
    StylesControles::DefinirCouleurTexte(MessagePied(), Theme::CouleurTexteSecondaire());
    ControlesFenetre::AppliquerPolice(CaseIgnorerAccents(), 14);
    ControlesFenetre::AppliquerPolice(CaseIgnorerNuls(), 14);
    CaseIgnorerNuls()->setToolTip(u"Toujours actif : une écriture sans débit ni crédit serait refusée par le "
                                  u"contrôle d'intégrité de la base."_s);
    StylesControles::AppliquerAide12(AideMdp());
    AideMdp()->setText(QString::number(MotDePasse::LongueurMinimale)
        + u" caractères minimum. Il n'est jamais "_s + u"enregistré en clair et ne peut pas être retrouvé."_s
        + u"\n"_s + u"Sans mot de passe, ces paramètres restent accessibles à tout utilisateur du poste."_s);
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
    Ecrire(MessagePied(), mTexteEchecLecture, Theme::CouleurErreur());
}

void WndParametres::MontrerLecture(bool enCours)
{
    // Read-only rather than disabled: the field that holds the focus keeps it, and what is typed in the password
    // fields meanwhile stays there. The buttons that need the settings row do nothing until it is read.
    for (QLineEdit *champ :
        {ChampRaisonSociale(), ChampRepertoireExport(), ChampRetention(), ChampLibelleCentralisation()})
        champ->setReadOnly(enCours);
    for (QWidget *controle : std::initializer_list<QWidget *> {CaseIgnorerAccents(), BoutonChoisirExport()})
        controle->setEnabled(!enCours);
    mDonnees->Autoriser(!enCours);
    for (QWidget *controle :
        std::initializer_list<QWidget *> {BoutonEnregistrer(), BoutonAppliquerMdp(), BoutonSupprimerMdp()})
        controle->setEnabled(!enCours);
    if (enCours) {
        Ecrire(EtatMotDePasse(), TexteLecture, Theme::CouleurTexteSecondaire());
        Ecrire(MessagePied(), TexteLecture, Theme::CouleurTexteSecondaire());
        return;
    }
    // The read's wait, or its failure, is over once its answer is shown.
    for (QLabel *libelle : {EtatMotDePasse(), MessagePied()}) {
        if (libelle->text() == TexteLecture
            || (!mTexteEchecLecture.isEmpty() && libelle->text() == mTexteEchecLecture))
            libelle->clear();
    }
    mTexteEchecLecture.clear();
}

void WndParametres::Montrer(const std::optional<Parametre> &parametrage, const QString &erreur)
{
    mParametrage = parametrage;
    if (!mParametrage) {
        Ecrire(MessagePied(), u"Le paramétrage n'a pas pu être lu : "_s + erreur, Theme::CouleurErreur());
        BoutonEnregistrer()->setEnabled(false);
        return;
    }
    ChampRaisonSociale()->setText(mParametrage->RaisonSociale);
    ChampRepertoireExport()->setText(mParametrage->RepertoireExport);
    ChampRetention()->setText(QString::number(mParametrage->RetentionEcrituresMois));
    CaseIgnorerAccents()->setChecked(mParametrage->IgnorerAccents);
    CaseIgnorerNuls()->setChecked(true);
    ChampLibelleCentralisation()->setText(mParametrage->LibelleCentralisation);
    AfficherEtatMotDePasse();
    mDonnees->Montrer();
}

void WndParametres::BoutonAppliquerMdp_Pressed(QPushButton *)
{
    AppliquerMotDePasse();
}

void WndParametres::BoutonSupprimerMdp_Pressed(QPushButton *)
{
    SupprimerMotDePasse();
}

void WndParametres::BoutonChoisirExport_Pressed(QPushButton *)
{
    const QString dossier = Dialogues::Courant().ChoisirDossier(
        this, u"Répertoire des exports Excel"_s, ChampRepertoireExport()->text().trimmed());
    if (dossier.isEmpty())
        return;
    ChampRepertoireExport()->setText(OutilsParametres::CheminNatif(dossier));
}

void WndParametres::BoutonEnregistrer_Pressed(QPushButton *)
{
    EnregistrerParametres();
}

void WndParametres::BoutonFermer_Pressed(QPushButton *)
{
    reject();
}

bool WndParametres::EntierDepuisTexte(const QString &texte, qint64 &valeur)
{
    const QString t = texte.trimmed();
    if (t.isEmpty())
        return false;
    qint64 v = 0;
    for (const QChar c : t) {
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return false;
        v = v * 10 + (c.unicode() - u'0');
        if (v > 600)
            return false;
    }
    valeur = v;
    return true;
}

void WndParametres::EnregistrerParametres()
{
    if (!mParametrage)
        return;
    // "Enregistrer" never stores the password; saving the rest would let the user believe it protected.
    if (MotDePasseSaisi()) {
        Ecrire(MessagePied(),
            u"Rien n'a été enregistré : le mot de passe saisi n'a pas été appliqué. Appuyez sur « Appliquer "
            u"le "
            u"mot de passe » (ou sur Entrée dans l'un des deux champs), ou videz les deux champs, puis "
            u"enregistrez de nouveau."_s,
            Theme::CouleurErreur());
        ChampNouveauMdp()->setFocus();
        return;
    }
    qint64 retention = 0;
    if (!EntierDepuisTexte(ChampRetention()->text(), retention)) {
        Ecrire(MessagePied(),
            u"Le délai de conservation doit être un nombre entier de mois. Indiquez 0 pour conserver sans "
            u"limite."_s,
            Theme::CouleurErreur());
        ChampRetention()->setFocus();
        return;
    }
    const QString chemin = mDonnees->CheminChoisi();
    const QString &cheminInitial = mDonnees->CheminInitial();
    // A path that the start-up could not use, or that cannot be written into quillmare.ini, is refused before
    // anything is stored.
    if (const QString refus = DossierDonnees::RaisonCheminRefuse(chemin); !refus.isEmpty()) {
        Ecrire(MessagePied(), refus, Theme::CouleurErreur());
        return;
    }
    if (!OutilsDonnees::MemeChemin(chemin, cheminInitial) && !chemin.isEmpty()) {
        const QFileInfo info(chemin);
        if (!info.exists() || !info.isDir()) {
            Ecrire(MessagePied(), OutilsParametres::TexteInexistant, Theme::CouleurErreur());
            return;
        }
        if (int erreur = 0; !OutilsDonnees::AccessibleEnEcriture(chemin, true, &erreur)) {
            Ecrire(MessagePied(), OutilsParametres::TexteRefus(erreur), Theme::CouleurErreur());
            return;
        }
    }

    // A close asked during the save is done only once everything is stored; after a failure the window stays,
    // says why and keeps what was typed.
    TacheFond::Enregistrement enregistrement(this);
    mParametrage->RaisonSociale = ChampRaisonSociale()->text();
    mParametrage->RetentionEcrituresMois = retention;
    mParametrage->RepertoireExport = ChampRepertoireExport()->text();
    mParametrage->IgnorerAccents = CaseIgnorerAccents()->isChecked();
    mParametrage->LibelleCentralisation = ChampLibelleCentralisation()->text();
    Parametre enregistre = *mParametrage;
    QString erreur;
    const bool reussi = OutilsParametres::EcrireSurFil(
        this, erreur, [&enregistre](ParametreRepository &depot) { return depot.Enregistrer(&enregistre); });
    *mParametrage = enregistre;
    if (!reussi) {
        Ecrire(MessagePied(), enregistrement.TexteEchec(erreur), Theme::CouleurErreur());
        return;
    }
    // A refusal or a notice of an earlier password attempt would stand beside the footer's success as if it were
    // still pending; the fields are empty here, so nothing typed is left to speak of.
    ErreurMdp()->clear();
    // Copies that an interrupted move left there would otherwise be taken for a move to finish at the next start.
    // They are read for their proof: off the window's thread, which keeps painting.
    if (!OutilsDonnees::MemeChemin(chemin, cheminInitial))
        TacheFond::AttendreSurFil(this, [&chemin] { ActesDonnees::RetirerRestes(chemin); });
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
        Ecrire(MessagePied(),
            enregistrement.TexteEchec(suite + u" "_s + OutilsDonnees::PhraseComplete(raison)),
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
    Ecrire(MessagePied(), TexteEnregistres, Theme::CouleurSucces());
}
