#include "ui/rules/WndVentilations.h"

#include "outputs/RapportPdf.h"
#include "production/AnalyseRegles.h"
#include "records/Erreurs.h"
#include "records/NormalisationTexte.h"
#include "storage/DossierRepository.h"
#include "storage/Environnement.h"
#include "storage/VentilationRepository.h"
#include "ui/common/Accessibilite.h"
#include "ui/common/Dialogues.h"
#include "ui/common/FabriqueFenetres.h"
#include "ui/common/ImpressionFond.h"
#include "ui/common/LectureSansAttente.h"
#include "ui/common/ListeClavier.h"
#include "ui/common/StylesControles.h"
#include "ui/common/TacheFond.h"
#include "ui/common/TexteAbrege.h"
#include "ui/common/TexteEnLignes.h"
#include "ui/common/Theme.h"
#include "ui/common/ToucheEntree.h"
#include "ui/rules/ControlesRegles.h"
#include "ui/rules/ModeleListeTexte.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeView>
#include <atomic>
#include <memory>
#include <new>
#include <utility>

using namespace Qt::Literals::StringLiterals;
using namespace ControlesRegles;

namespace {

const QString Titre = u"Règles de ventilation"_s;

const QString TexteMotCleManquant = u"Saisissez le mot-clé recherché dans le libellé."_s;
const QString TexteCompteManquant = u"Saisissez le compte d'affectation."_s;

} // namespace

WndVentilations::WndVentilations(QWidget *parent, qint64 dossierId)
    : QDialog(parent)
    , mDossierDemande(dossierId)
    , mTache(std::make_unique<TacheFond>(this))
    , mLecture(std::make_unique<LectureSansAttente>(this))
    , mLectureDossiers(std::make_unique<LectureSansAttente>(this))
{
    mLecture->DefinirAttente([this](const std::function<void()> &travail) { AttendreSurFil(travail); });
    ConstruireFenetre();
}

WndVentilations::~WndVentilations()
{
    mTache->Abandonner();
}

bool WndVentilations::TravailEnCours() const
{
    return mTache->EnCours();
}

void WndVentilations::done(int resultat)
{
    // Closed while the rules are read (by a timer or the window system; the user's input waits): the window
    // closes once the read is over, from the event loop, never from inside the read's own loop, which may still
    // be inside the window's showing, before its dialog loop has started.
    if (mAttenteEnCours) {
        mFermetureDemandee = resultat;
        return;
    }
    // What is left is dropped: the analysis stops, a save under way ends complete, nothing more is shown.
    mTache->Abandonner();
    MettreAJourTravail();
    QDialog::done(resultat);
}

void WndVentilations::MettreAJourTravail()
{
    const bool enCours = mTache->EnCours();
    // The window's own focus, also while a dialog over it is active: the save of the printed list starts as the
    // save-file dialog closes, before the window system has given the window its activation back, and disabling
    // "Imprimer" then moved the focus on to "Fermer", where the next Return closed the window.
    QWidget *focus = focusWidget();
    if (enCours && (focus == BoutonConflits() || focus == BoutonImprimer()))
        mFocusRendu = focus;
    if (enCours)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
    MettreAJourBoutons();
    // Disabling the focused button moved the focus on: it comes back once the work is done.
    if (!enCours && mFocusRendu) {
        if (mFocusRendu->isEnabled())
            mFocusRendu->setFocus(Qt::OtherFocusReason);
        mFocusRendu = nullptr;
    }
}

void WndVentilations::ConstruireFenetre()
{
    setWindowTitle(Titre);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(1010, 690);
    StylesControles::DefinirCouleurFond(this, Qt::white);

    auto *libelleDossier = NouveauLibelle(this, u"LibelleDossier"_s, {16, 22, 60, 28}, u"Dossier"_s);
    auto *choixDossier = NouveauControle<QComboBox>(this, u"ChoixDossier"_s, {80, 16, 282, 30});
    Accessibilite::LierLibelle(libelleDossier, choixDossier);
    NouveauLibelle(this, u"Compteur"_s, {374, 22, 620, 28}, QString());
    auto *libelleMotCle
        = NouveauLibelle(this, u"LibelleMotCle"_s, {16, 62, 260, 22}, u"Mot-clé recherché dans le libellé"_s);
    auto *libelleCompte
        = NouveauLibelle(this, u"LibelleCompte"_s, {284, 62, 200, 22}, u"Compte d'affectation"_s);
    auto *champMotCle = NouveauChamp(this, u"ChampMotCle"_s, {16, 84, 260, 30}, QString());
    auto *champCompte = NouveauChamp(this, u"ChampCompte"_s, {284, 84, 140, 30}, QString());
    Accessibilite::LierLibelle(libelleMotCle, champMotCle);
    Accessibilite::LierLibelle(libelleCompte, champCompte);
    auto *boutonValider = NouveauBouton(this, u"BoutonValider"_s, {436, 84, 140, 30}, u"Ajouter"_s);
    auto *boutonAnnuler = NouveauBouton(this, u"BoutonAnnulerEdition"_s, {584, 84, 140, 30}, u"Annuler"_s);
    // Two lines of the 12-point interface font instead of the one line first drawn (22 high at 118): the
    // duplicate-keyword warning and a database's reason need a second line. The filter row, the list and the
    // column beside it move down 10, and the list is 10 shorter.
    auto *messageErreur = NouveauLibelle(this, u"MessageErreur"_s, {16, 116, 978, 44}, QString());
    messageErreur->setWordWrap(true);
    messageErreur->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *champRecherche
        = NouveauChamp(this, u"ChampRecherche"_s, {16, 162, 290, 30}, u"Filtrer les règles"_s);
    // No label beside the filter: its hint says what it is, and its name too.
    champRecherche->setAccessibleName(u"Filtre"_s);
    auto *boutonConflits
        = NouveauBouton(this, u"BoutonConflits"_s, {318, 162, 230, 30}, u"Détecter les conflits"_s);
    auto *boutonCopierVers
        = NouveauBouton(this, u"BoutonCopierVers"_s, {560, 162, 304, 30}, u"Copier vers un autre dossier"_s);

    auto *liste = NouveauControle<QTreeView>(this, u"Liste"_s, {16, 200, 848, 362});
    liste->setAccessibleName(u"Règles du dossier"_s);
    liste->setRootIsDecorated(false);
    liste->setItemsExpandable(false);
    liste->setUniformRowHeights(true);
    liste->setSortingEnabled(false);
    liste->setSelectionMode(QAbstractItemView::SingleSelection);
    liste->setSelectionBehavior(QAbstractItemView::SelectRows);
    liste->setEditTriggers(QAbstractItemView::NoEditTriggers);
    liste->setDragEnabled(false);
    liste->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    liste->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    liste->setTextElideMode(Qt::ElideRight);

    auto *boutonMonter = NouveauBouton(this, u"BoutonMonter"_s, {872, 200, 122, 34}, u"Monter"_s);
    auto *boutonDescendre = NouveauBouton(this, u"BoutonDescendre"_s, {872, 242, 122, 34}, u"Descendre"_s);
    auto *aideOrdre = NouveauLibelle(
        this, u"AideOrdre"_s, {872, 292, 122, 112}, u"La DERNIÈRE règle satisfaite l'emporte."_s);
    aideOrdre->setWordWrap(true);
    aideOrdre->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *messageVide = NouveauLibelle(this, u"MessageVide"_s, {160, 345, 560, 72}, QString());
    messageVide->setWordWrap(true);
    messageVide->hide();
    auto *libelleTest
        = NouveauLibelle(this, u"LibelleTest"_s, {16, 574, 300, 22}, u"Tester sur un libellé"_s);
    auto *champTest = NouveauChamp(
        this, u"ChampTest"_s, {16, 596, 430, 30}, u"Collez ici un libellé d'opération bancaire"_s);
    Accessibilite::LierLibelle(libelleTest, champTest);
    NouveauLibelle(this, u"ResultatTest"_s, {458, 602, 536, 28}, QString());
    auto *boutonModifier = NouveauBouton(this, u"BoutonModifier"_s, {16, 640, 140, 34}, u"Modifier"_s);
    auto *boutonSupprimer = NouveauBouton(this, u"BoutonSupprimer"_s, {164, 640, 140, 34}, u"Supprimer"_s);
    auto *boutonPurger
        = NouveauBouton(this, u"BoutonPurger"_s, {312, 640, 300, 34}, u"Supprimer TOUTES les règles"_s);
    auto *boutonImprimer = NouveauBouton(this, u"BoutonImprimer"_s, {620, 640, 140, 34}, u"Imprimer"_s);
    auto *boutonFermer = NouveauBouton(this, u"BoutonFermer"_s, {854, 640, 140, 34}, u"Fermer"_s);
    boutonFermer->setDefault(true);
    // While "Fermer" is the default, Return in the filter or in the label test would close the window and drop
    // the filter or the label: in the filter it goes on to the rules found, in the label test it tests the label
    // again (against the rules as they are now). While a rule is typed, "Ajouter" is the default and Return adds
    // it from these fields too.
    ToucheEntree::ProtegerChamp(
        champRecherche, boutonFermer, [this] { ListeClavier::AllerAuxLignes(Liste()); });
    ToucheEntree::ProtegerChamp(champTest, boutonFermer, [this] { ChampTest_TextChanged(); });

    // The empty-state message lies over the list.
    messageVide->raise();

    QWidget::setTabOrder(choixDossier, champMotCle);
    QWidget::setTabOrder(champMotCle, champCompte);
    QWidget::setTabOrder(champCompte, boutonValider);
    QWidget::setTabOrder(boutonValider, boutonAnnuler);
    QWidget::setTabOrder(boutonAnnuler, champRecherche);
    QWidget::setTabOrder(champRecherche, boutonConflits);
    QWidget::setTabOrder(boutonConflits, boutonCopierVers);
    QWidget::setTabOrder(boutonCopierVers, liste);
    QWidget::setTabOrder(liste, boutonMonter);
    QWidget::setTabOrder(boutonMonter, boutonDescendre);
    QWidget::setTabOrder(boutonDescendre, champTest);
    QWidget::setTabOrder(champTest, boutonModifier);
    QWidget::setTabOrder(boutonModifier, boutonSupprimer);
    QWidget::setTabOrder(boutonSupprimer, boutonPurger);
    QWidget::setTabOrder(boutonPurger, boutonImprimer);
    QWidget::setTabOrder(boutonImprimer, boutonFermer);

    connect(choixDossier, &QComboBox::currentIndexChanged, this, [this] { ChoixDossier_SelectionChanged(); });
    connect(choixDossier, &QComboBox::activated, this, [this] { ChoixDossier_Activated(); });
    // The open list of client files is a window of its own: its showing, and the keys and wheel turns on the
    // closed menu, tell a choice made in the list from one made with the arrows or first letters.
    choixDossier->view()->window()->installEventFilter(this);
    choixDossier->installEventFilter(this);
    connect(boutonValider, &QPushButton::clicked, this, [this] { BoutonValider_Pressed(); });
    connect(boutonAnnuler, &QPushButton::clicked, this, [this] { BoutonAnnulerEdition_Pressed(); });
    connect(champMotCle, &QLineEdit::textChanged, this, [this] { MettreAJourBoutonParDefaut(); });
    connect(champCompte, &QLineEdit::textChanged, this, [this] { MettreAJourBoutonParDefaut(); });
    // The line asking for a keyword or an account speaks of that field only: once it changes the request no
    // longer stands. Other texts of the line (a refused save, the duplicate warning) stay.
    connect(champMotCle, &QLineEdit::textChanged, this, [this] { EffacerDemande(TexteMotCleManquant); });
    connect(champCompte, &QLineEdit::textChanged, this, [this] { EffacerDemande(TexteCompteManquant); });
    // What was said of a field's last refusal no longer stands once the field changes.
    for (QLineEdit *champ : {champMotCle, champCompte})
        connect(champ, &QLineEdit::textChanged, champ, [champ] {
            if (!champ->accessibleDescription().isEmpty())
                champ->setAccessibleDescription(QString());
        });
    connect(champRecherche, &QLineEdit::textChanged, this, [this] { ChampRecherche_TextChanged(); });
    connect(boutonConflits, &QPushButton::clicked, this, [this] { BoutonConflits_Pressed(); });
    connect(boutonCopierVers, &QPushButton::clicked, this, [this] { BoutonCopierVers_Pressed(); });
    connect(liste, &QAbstractItemView::doubleClicked, this, [this] { Liste_DoublePressed(); });
    connect(boutonMonter, &QPushButton::clicked, this, [this] { BoutonMonter_Pressed(); });
    connect(boutonDescendre, &QPushButton::clicked, this, [this] { BoutonDescendre_Pressed(); });
    connect(champTest, &QLineEdit::textChanged, this, [this] { ChampTest_TextChanged(); });
    connect(boutonModifier, &QPushButton::clicked, this, [this] { BoutonModifier_Pressed(); });
    connect(boutonSupprimer, &QPushButton::clicked, this, [this] { BoutonSupprimer_Pressed(); });
    connect(boutonPurger, &QPushButton::clicked, this, [this] { BoutonPurger_Pressed(); });
    connect(boutonImprimer, &QPushButton::clicked, this, [this] { BoutonImprimer_Pressed(); });
    connect(boutonFermer, &QPushButton::clicked, this, [this] { BoutonFermer_Pressed(); });

    // The rows are read from mTous through mAffiches when they are drawn; nothing is copied into the list.
    mModele = new ModeleListeTexte(
        {u"Ordre"_s, u"Mot-clé"_s, u"Compte"_s}, 28,
        [this](int ligne, int colonne) -> QString {
            const qsizetype position = mAffiches.value(ligne, -1);
            if (position < 0 || position >= mTous.size())
                return QString();
            const RegleVentilation &regle = mTous[position];
            switch (colonne) {
            case 0:
                return QString::number(position + 1);
            case 1:
                return regle.Declencheur;
            case 2:
                return regle.CompteAffectation;
            default:
                return QString();
            }
        },
        this);
    liste->setModel(mModele);
    ListeClavier::ChoisirALArrivee(liste);
    connect(liste->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this] { Liste_SelectionChanged(); });
}

void WndVentilations::showEvent(QShowEvent *evenement)
{
    if (!mOuverte) {
        mOuverte = true;
        Event_Opening();
        // Opened on the client file the user is working on, the window takes the rule at once: letters go into
        // the keyword field, and the menu that shows the client file is one Shift+Tab away. Opened on none, the
        // client file is what is chosen first, so that a rule typed at once never goes to a client file the user
        // did not choose: letters pick a client file in the menu, in view, and the keyword field is one Tab away.
        // While the client files are still read, the client file asked for is taken as found: a keyword typed
        // meanwhile waits in its field, and goes nowhere before the menu shows a client file.
        if (mDossierDemandeTrouve || (mDossiersEnLecture && mDossierDemande > 0))
            ChampMotCle()->setFocus(Qt::OtherFocusReason);
        else
            ChoixDossier()->setFocus(Qt::OtherFocusReason);
    }
    QDialog::showEvent(evenement);
}

bool WndVentilations::eventFilter(QObject *objet, QEvent *evenement)
{
    // A choice announced after the open list has shown, and before any key or wheel turn on the closed menu, was
    // made in the list.
    if (QComboBox *choix = ChoixDossier()) {
        if (objet == choix->view()->window() && evenement->type() == QEvent::Show)
            mChoixParLaListe = true;
        else if (objet == choix
            && (evenement->type() == QEvent::KeyPress || evenement->type() == QEvent::Wheel))
            mChoixParLaListe = false;
    }
    return QDialog::eventFilter(objet, evenement);
}

void WndVentilations::MettreAJourBoutonParDefaut()
{
    // Return from a control that is not a push button goes to the default button. "Fermer" would close the
    // window and lose what was typed; with both fields empty there is nothing to lose and Return closes it.
    const bool saisie = !ChampMotCle()->text().isEmpty() || !ChampCompte()->text().isEmpty();
    if (saisie == mValiderParDefaut)
        return;
    mValiderParDefaut = saisie;
    QPushButton *defaut = saisie ? BoutonValider() : BoutonFermer();
    // A button that has the focus already stands in for the default one; cleared first, it becomes the window's
    // own default rather than staying a stand-in until the focus leaves it.
    defaut->setDefault(false);
    defaut->setDefault(true);
}

QLabel *WndVentilations::LibelleDossier() const
{
    return findChild<QLabel *>(u"LibelleDossier"_s);
}
QComboBox *WndVentilations::ChoixDossier() const
{
    return findChild<QComboBox *>(u"ChoixDossier"_s);
}
QLabel *WndVentilations::Compteur() const
{
    return findChild<QLabel *>(u"Compteur"_s);
}
QLabel *WndVentilations::LibelleMotCle() const
{
    return findChild<QLabel *>(u"LibelleMotCle"_s);
}
QLabel *WndVentilations::LibelleCompte() const
{
    return findChild<QLabel *>(u"LibelleCompte"_s);
}
QLineEdit *WndVentilations::ChampMotCle() const
{
    return findChild<QLineEdit *>(u"ChampMotCle"_s);
}
QLineEdit *WndVentilations::ChampCompte() const
{
    return findChild<QLineEdit *>(u"ChampCompte"_s);
}
QPushButton *WndVentilations::BoutonValider() const
{
    return findChild<QPushButton *>(u"BoutonValider"_s);
}
QPushButton *WndVentilations::BoutonAnnulerEdition() const
{
    return findChild<QPushButton *>(u"BoutonAnnulerEdition"_s);
}
QLabel *WndVentilations::MessageErreur() const
{
    return findChild<QLabel *>(u"MessageErreur"_s);
}
QLineEdit *WndVentilations::ChampRecherche() const
{
    return findChild<QLineEdit *>(u"ChampRecherche"_s);
}
QPushButton *WndVentilations::BoutonConflits() const
{
    return findChild<QPushButton *>(u"BoutonConflits"_s);
}
QPushButton *WndVentilations::BoutonCopierVers() const
{
    return findChild<QPushButton *>(u"BoutonCopierVers"_s);
}
QTreeView *WndVentilations::Liste() const
{
    return findChild<QTreeView *>(u"Liste"_s);
}
QPushButton *WndVentilations::BoutonMonter() const
{
    return findChild<QPushButton *>(u"BoutonMonter"_s);
}
QPushButton *WndVentilations::BoutonDescendre() const
{
    return findChild<QPushButton *>(u"BoutonDescendre"_s);
}
QLabel *WndVentilations::AideOrdre() const
{
    return findChild<QLabel *>(u"AideOrdre"_s);
}
QLabel *WndVentilations::MessageVide() const
{
    return findChild<QLabel *>(u"MessageVide"_s);
}
QLabel *WndVentilations::LibelleTest() const
{
    return findChild<QLabel *>(u"LibelleTest"_s);
}
QLineEdit *WndVentilations::ChampTest() const
{
    return findChild<QLineEdit *>(u"ChampTest"_s);
}
QLabel *WndVentilations::ResultatTest() const
{
    return findChild<QLabel *>(u"ResultatTest"_s);
}
QPushButton *WndVentilations::BoutonModifier() const
{
    return findChild<QPushButton *>(u"BoutonModifier"_s);
}
QPushButton *WndVentilations::BoutonSupprimer() const
{
    return findChild<QPushButton *>(u"BoutonSupprimer"_s);
}
QPushButton *WndVentilations::BoutonPurger() const
{
    return findChild<QPushButton *>(u"BoutonPurger"_s);
}
QPushButton *WndVentilations::BoutonImprimer() const
{
    return findChild<QPushButton *>(u"BoutonImprimer"_s);
}
QPushButton *WndVentilations::BoutonFermer() const
{
    return findChild<QPushButton *>(u"BoutonFermer"_s);
}

void WndVentilations::ChoixDossier_SelectionChanged()
{
    QuitterModeModification();
    ChampMotCle()->clear();
    ChampCompte()->clear();
    MessageErreur()->clear();
    Recharger();
}

void WndVentilations::ChoixDossier_Activated()
{
    // A client file picked in the open list is a choice made: the rule is typed next. The arrows and first
    // letters on the closed menu go through the client files one by one and leave the focus there.
    if (std::exchange(mChoixParLaListe, false))
        ChampMotCle()->setFocus(Qt::OtherFocusReason);
}

void WndVentilations::BoutonValider_Pressed()
{
    ValiderSaisie();
}

void WndVentilations::BoutonAnnulerEdition_Pressed()
{
    QuitterModeModification();
    ChampMotCle()->clear();
    ChampCompte()->clear();
    MessageErreur()->clear();
    MettreAJourCompteur();
    ChampMotCle()->setFocus();
}

void WndVentilations::ChampRecherche_TextChanged()
{
    Rafraichir();
}

void WndVentilations::BoutonConflits_Pressed()
{
    DetecterConflits();
}

void WndVentilations::BoutonCopierVers_Pressed()
{
    CopierVersUnAutreDossier();
}

void WndVentilations::Liste_SelectionChanged()
{
    MettreAJourBoutons();
}

void WndVentilations::Liste_DoublePressed()
{
    if (RegleSelectionnee())
        PasserEnModification();
}

void WndVentilations::BoutonMonter_Pressed()
{
    DeplacerSelection(-1);
}

void WndVentilations::BoutonDescendre_Pressed()
{
    DeplacerSelection(+1);
}

void WndVentilations::ChampTest_TextChanged()
{
    QLabel *resultat = ResultatTest();
    const QString libelle = ChampTest()->text().trimmed();
    if (libelle.isEmpty()) {
        resultat->clear();
        resultat->setToolTip(QString());
        StylesControles::DefinirCouleurTexte(resultat, Theme::CouleurTexteSecondaire());
        return;
    }
    const std::optional<Dossier> dossier = DossierCourant();
    const std::optional<RegleVentilation> regle = RegleApplicable(libelle);
    if (regle) {
        // A long keyword is cut inside the sentence, so that the account and the rank stay in sight; the
        // tooltip holds the whole sentence.
        const QString debut = u"Compte "_s % regle->CompteAffectation % u"  (règle « "_s;
        const QString fin = u" », rang "_s % QString::number(RangDe(*regle)) % u")"_s;
        const QFontMetrics mesure = resultat->fontMetrics();
        const int place = resultat->contentsRect().width() - mesure.horizontalAdvance(debut)
            - mesure.horizontalAdvance(fin);
        const QString motCle = TexteAbrege::Couper(regle->Declencheur, mesure, place);
        resultat->setText(debut % motCle % fin);
        resultat->setToolTip(motCle == regle->Declencheur ? QString() : debut % regle->Declencheur % fin);
        StylesControles::DefinirCouleurTexte(resultat, Theme::CouleurSucces());
    } else if (dossier) {
        TexteAbrege::Afficher(resultat, u"Aucune règle — compte d'attente "_s % dossier->CompteAttente);
        StylesControles::DefinirCouleurTexte(resultat, Theme::CouleurAvertissement());
    } else {
        TexteAbrege::Afficher(resultat, u"Aucune règle ne se déclenche."_s);
        StylesControles::DefinirCouleurTexte(resultat, Theme::CouleurAvertissement());
    }
}

void WndVentilations::BoutonModifier_Pressed()
{
    PasserEnModification();
}

void WndVentilations::BoutonSupprimer_Pressed()
{
    SupprimerRegle();
}

void WndVentilations::BoutonPurger_Pressed()
{
    Purger();
}

void WndVentilations::BoutonImprimer_Pressed()
{
    Imprimer();
}

void WndVentilations::BoutonFermer_Pressed()
{
    close();
}

void WndVentilations::Event_Opening()
{
    setWindowTitle(Titre);
    StylesControles::DefinirCouleurFond(this, Theme::CouleurFond());
    mIdEnModification = 0;
    AppliquerTheme();
    PreparerListe();
    ChargerDossiers();
    Recharger();
}

void WndVentilations::AppliquerTheme()
{
    for (QLabel *libelle : {LibelleDossier(), LibelleMotCle(), LibelleCompte(), LibelleTest()})
        AppliquerLibelle(libelle);
    ChoixDossier()->setFont(Theme::FonteInterface(14));
    StylesControles::AppliquerAide12(Compteur());
    ChampMotCle()->setFont(Theme::FonteInterface(14));
    ChampCompte()->setFont(Theme::FonteChasseFixe(14));
    ChampRecherche()->setFont(Theme::FonteInterface(14));
    ChampTest()->setFont(Theme::FonteInterface(14));
    StylesControles::AppliquerErreur12(MessageErreur());
    StylesControles::AppliquerLibelle14(ResultatTest());
    Liste()->setFont(Theme::FonteInterface(14));
    StylesControles::AppliquerLibelle14(MessageVide());
    StylesControles::AppliquerAide12(AideOrdre());
    for (QPushButton *bouton : {BoutonValider(), BoutonAnnulerEdition(), BoutonConflits(), BoutonCopierVers(),
             BoutonMonter(), BoutonDescendre(), BoutonModifier(), BoutonSupprimer(), BoutonPurger(),
             BoutonImprimer(), BoutonFermer()})
        AppliquerBouton(bouton);
}

void WndVentilations::AppliquerLibelle(QLabel *libelle)
{
    StylesControles::AppliquerAide12(libelle);
}

void WndVentilations::AppliquerBouton(QPushButton *bouton)
{
    StylesControles::AppliquerBouton(bouton);
}

void WndVentilations::PreparerListe()
{
    ModeleListeTexte::AppliquerLargeurs(Liste(), {12, 58, 30});
}

void WndVentilations::CopierVersUnAutreDossier()
{
    const std::optional<Dossier> dossier = DossierCourant();
    FabriqueFenetres::Courante().OuvrirCopieVentilations(this, dossier ? dossier->Id : 0);
    // A copy stopped by the window's close may still be rolling back, holding the database.
    Recharger(true);
}

void WndVentilations::ChargerDossiers()
{
    const auto montrer = [this](QList<Dossier> dossiers) {
        const bool tardive = LectureSansAttente::ReponseTardive();
        mDossiersEnLecture = false;
        mDossiers = std::move(dossiers);
        QComboBox *choix = ChoixDossier();
        {
            // Filled silently: only the selection below counts as the user's choice.
            const QSignalBlocker silence(choix);
            choix->clear();
            for (const Dossier &dossier : std::as_const(mDossiers))
                choix->addItem(NormalisationTexte::TexteAffichable(dossier.RaisonSociale));
            choix->setCurrentIndex(-1);
        }
        qsizetype ligne = 0;
        if (mDossierDemande > 0) {
            for (qsizetype i = 0; i < mDossiers.size(); ++i) {
                if (mDossiers[i].Id == mDossierDemande) {
                    ligne = i;
                    mDossierDemandeTrouve = true;
                    break;
                }
            }
        }
        if (!tardive) {
            if (!mDossiers.isEmpty())
                choix->setCurrentIndex(static_cast<int>(ligne));
            return;
        }
        // Come after the opening: chosen silently, so that a keyword typed meanwhile stays in its field, the rules
        // of the client file shown are read without waiting, and the focus placed meanwhile moves only where the
        // opening would have placed it elsewhere (the client file asked for is gone).
        if (!mDossiers.isEmpty()) {
            const QSignalBlocker silence(choix);
            choix->setCurrentIndex(static_cast<int>(ligne));
        }
        Recharger(true);
        if (mDossierDemande > 0 && !mDossierDemandeTrouve && ChampMotCle()->hasFocus())
            choix->setFocus(Qt::OtherFocusReason);
    };
    mDossiersEnLecture = true;
    mLectureDossiers->Lire<QList<Dossier>>(
        [base = Environnement::Base] { return DossierRepository(base).ListerTous(); }, montrer);
}

std::optional<Dossier> WndVentilations::DossierCourant() const
{
    const int ligne = ChoixDossier()->currentIndex();
    if (ligne < 0 || ligne >= mDossiers.size())
        return std::nullopt;
    return mDossiers[ligne];
}

namespace {

// A client file's rules, with the accounts normalised for the filter, or why they could not be read.
struct ReglesLues
{
    QList<RegleVentilation> Regles;
    QList<QString> Comptes;
    QString Erreur;
};

ReglesLues LireRegles(const std::shared_ptr<Connexion> &base, qint64 id)
{
    ReglesLues lues;
    try {
        VentilationRepository depot(base);
        lues.Regles = depot.ListerParDossier(id);
        lues.Erreur = depot.DerniereErreur();
        lues.Comptes.reserve(lues.Regles.size());
        for (const RegleVentilation &regle : std::as_const(lues.Regles))
            lues.Comptes.append(NormalisationTexte::NormaliserTexte(regle.CompteAffectation));
    } catch (const std::bad_alloc &) {
        lues = ReglesLues();
        lues.Erreur = u"La mémoire disponible ne suffit pas pour lire ces règles."_s;
    }
    return lues;
}

// What saving the rule typed in the fields came to.
struct RegleEnregistree
{
    bool Introuvable = false; // the rule under modification could not be read again
    QString Erreur;           // the repository's text of a failure
    RegleVentilation Regle;   // as saved
    qsizetype Doublons = 0;   // other rules of the client file with the same keyword
};

// Saves a new rule after the client file's last one, or the rule under modification (`id` above 0) with its new
// keyword and account. Given the connection and copies of the inputs, so that it runs off the window's thread.
RegleEnregistree EnregistrerRegle(const std::shared_ptr<Connexion> &base, qint64 dossierId, qint64 id,
    const QString &motCle, const QString &compte)
{
    RegleEnregistree resultat;
    VentilationRepository depot(base);
    RegleVentilation &regle = resultat.Regle;
    if (id > 0) {
        const std::optional<RegleVentilation> chargee = depot.ChargerParId(id);
        if (!chargee) {
            resultat.Introuvable = true;
            return resultat;
        }
        regle = *chargee;
    } else {
        regle.DossierId = dossierId;
        regle.Ordre = depot.ProchainOrdre(dossierId);
        // Numbered 1 because the highest number could not be read, the rule would slip in among the first ones
        // instead of coming last, and the save would still look successful: stop with the reason.
        if (!depot.DerniereErreur().isEmpty()) {
            resultat.Erreur = depot.DerniereErreur();
            return resultat;
        }
    }
    regle.Declencheur = motCle;
    regle.CompteAffectation = compte;
    resultat.Doublons = depot.ChercherDoublons(dossierId, motCle, regle.Id).size();
    if (!depot.Enregistrer(&regle))
        resultat.Erreur = depot.DerniereErreur();
    return resultat;
}

} // namespace

void WndVentilations::Recharger(bool sansAttente)
{
    const std::optional<Dossier> dossier = DossierCourant();
    if (!dossier) {
        mLecture->Abandonner();
        mTous.clear();
        mComptesNormalises.clear();
        Rafraichir();
        return;
    }
    const auto montrer = [this, id = dossier->Id](ReglesLues lues) {
        if (LectureSansAttente::ReponseTardive()) {
            // Another client file chosen since: its own read has shown its rules.
            const std::optional<Dossier> courant = DossierCourant();
            if (!courant || courant->Id != id)
                return;
        }
        mTous = std::move(lues.Regles);
        mComptesNormalises = std::move(lues.Comptes);
        if (!lues.Erreur.isEmpty())
            Dialogues::Courant().Message(this, u"Les règles n'ont pas pu être lues.\n\n"_s % lues.Erreur);
        Rafraichir();
    };
    const auto lire = [base = Environnement::Base, id = dossier->Id] { return LireRegles(base, id); };
    if (sansAttente) {
        // While the database is held (a stopped copy's rollback, a run's save), read on a worker: the window
        // shows the rules it showed until the answer comes.
        mLecture->Lire<ReglesLues>(lire, montrer, true);
        return;
    }
    // Read on a thread while the window keeps repainting.
    mLecture->Abandonner();
    ReglesLues lues;
    AttendreSurFil([&lues, &lire] { lues = lire(); });
    montrer(std::move(lues));
}

void WndVentilations::AttendreSurFil(const std::function<void()> &travail)
{
    mAttenteEnCours = true;
    std::exception_ptr erreur;
    try {
        TacheFond::AttendreSurFil(this, travail);
    } catch (...) {
        erreur = std::current_exception();
    }
    mAttenteEnCours = false;
    if (const std::optional<int> fermeture = std::exchange(mFermetureDemandee, std::nullopt))
        QMetaObject::invokeMethod(
            this, [this, resultat = *fermeture] { done(resultat); }, Qt::QueuedConnection);
    if (erreur)
        std::rethrow_exception(erreur);
}

void WndVentilations::Rafraichir()
{
    const QString filtre = NormalisationTexte::NormaliserTexte(ChampRecherche()->text());
    mAffiches = AnalyseRegles::Filtrer(mTous, mComptesNormalises, filtre);
    // The reset leaves no row selected.
    mModele->Reinitialiser(static_cast<int>(mAffiches.size()));
    Liste()->selectionModel()->clearSelection();
    MettreAJourEtatVide();
    MettreAJourCompteur();
    MettreAJourBoutons();
}

qint64 WndVentilations::RangDe(const RegleVentilation &regle) const
{
    for (qsizetype i = 0; i < mTous.size(); ++i) {
        if (mTous[i].Id == regle.Id)
            return i + 1;
    }
    return 0;
}

void WndVentilations::MettreAJourEtatVide()
{
    QLabel *message = MessageVide();
    if (!mAffiches.isEmpty()) {
        message->hide();
        return;
    }
    if (mDossiersEnLecture)
        message->setText(u"Lecture des dossiers…"_s);
    else if (mDossiers.isEmpty())
        message->setText(u"Aucun dossier n'existe encore.\nCréez d'abord un dossier client."_s);
    else if (mTous.isEmpty())
        message->setText(u"Aucune règle pour ce dossier.\nSaisissez un mot-clé et un compte ci-dessus."_s);
    else
        message->setText(u"Aucune règle ne correspond à ce filtre."_s);
    message->show();
}

void WndVentilations::MettreAJourCompteur()
{
    const qsizetype total = mTous.size();
    const qsizetype affiches = mAffiches.size();
    QString texte;
    if (total == 0)
        texte = u"aucune règle"_s;
    else if (affiches != total)
        texte = QString::number(affiches) % u" sur "_s % QString::number(total) % u" règles"_s;
    else if (total == 1)
        texte = u"1 règle"_s;
    else
        texte = QString::number(total) % u" règles"_s;
    Compteur()->setText(texte);
}

void WndVentilations::MettreAJourBoutons()
{
    const std::optional<RegleVentilation> regle = RegleSelectionnee();
    // The selected row's rank is its position in mTous, known without a search.
    const int ligne = LigneSelectionnee();
    const qint64 rang = regle ? mAffiches[ligne] + 1 : 0;
    BoutonModifier()->setEnabled(regle.has_value());
    BoutonSupprimer()->setEnabled(regle.has_value());
    BoutonPurger()->setEnabled(!mTous.isEmpty());
    // Neither starts while the worker runs the other (or itself).
    const bool libre = !mTache->EnCours();
    BoutonImprimer()->setEnabled(libre && !mAffiches.isEmpty());
    BoutonConflits()->setEnabled(libre && mTous.size() >= 2);
    BoutonMonter()->setEnabled(regle && rang > 1);
    BoutonDescendre()->setEnabled(regle && rang > 0 && rang < mTous.size());
}

int WndVentilations::LigneSelectionnee() const
{
    const QModelIndexList lignes = Liste()->selectionModel()->selectedRows();
    return lignes.isEmpty() ? -1 : lignes.first().row();
}

std::optional<RegleVentilation> WndVentilations::RegleSelectionnee() const
{
    const int ligne = LigneSelectionnee();
    if (ligne < 0 || ligne >= mAffiches.size())
        return std::nullopt;
    return mTous[mAffiches[ligne]];
}

void WndVentilations::ValiderSaisie()
{
    MessageErreur()->clear();
    // A refusal is painted above the list and said to a screen reader through the control that takes the focus
    // for it (with the control's name as the focus reaches it) or keeps it (on its own).
    const auto refuser = [this](const QString &texte, QWidget *controle) {
        MessageErreur()->setText(texte);
        Accessibilite::Annoncer(controle, texte);
    };
    const std::optional<Dossier> dossier = DossierCourant();
    if (!dossier) {
        refuser(u"Choisissez d'abord un dossier."_s, ChoixDossier());
        return;
    }
    const QString motCle = ChampMotCle()->text().trimmed();
    const QString compte = ChampCompte()->text().trimmed();
    if (motCle.isEmpty()) {
        refuser(TexteMotCleManquant, ChampMotCle());
        return;
    }
    if (compte.isEmpty()) {
        refuser(TexteCompteManquant, ChampCompte());
        return;
    }

    RegleEnregistree resultat;
    AttendreSurFil(
        [&resultat, base = Environnement::Base, dossierId = dossier->Id, id = mIdEnModification, &motCle,
            &compte] { resultat = EnregistrerRegle(base, dossierId, id, motCle, compte); });
    if (resultat.Introuvable) {
        MessageErreur()->setText(u"La règle en cours de modification est introuvable."_s);
        QuitterModeModification();
        Recharger();
        return;
    }
    if (!resultat.Erreur.isEmpty()) {
        MessageErreur()->setText(resultat.Erreur);
        return;
    }
    const RegleVentilation &regle = resultat.Regle;
    const qsizetype doublons = resultat.Doublons;
    if (doublons > 0)
        MessageErreur()->setText(u"Enregistré. Attention : "_s % QString::number(doublons)
            % u" autre(s) règle(s) de ce dossier utilisent déjà ce mot-clé. "_s
            % u"C'est la DERNIÈRE de la liste qui s'appliquera."_s);
    Environnement::JournaliserInfo(
        u"Règle de ventilation enregistrée, identifiant "_s % QString::number(regle.Id) % u"."_s);
    QuitterModeModification();
    Recharger();
    ChampMotCle()->clear();
    ChampCompte()->clear();
    ChampMotCle()->setFocus();
}

void WndVentilations::EffacerDemande(const QString &demande)
{
    if (MessageErreur()->text() == demande)
        MessageErreur()->clear();
}

void WndVentilations::PasserEnModification()
{
    const std::optional<RegleVentilation> regle = RegleSelectionnee();
    if (!regle)
        return;
    mIdEnModification = regle->Id;
    ChampMotCle()->setText(regle->Declencheur);
    ChampCompte()->setText(regle->CompteAffectation);
    MessageErreur()->clear();
    BoutonValider()->setText(u"Enregistrer"_s);
    BoutonAnnulerEdition()->show();
    Compteur()->setText(u"modification du rang "_s % QString::number(RangDe(*regle)));
    ChampMotCle()->setFocus();
}

void WndVentilations::QuitterModeModification()
{
    mIdEnModification = 0;
    BoutonValider()->setText(u"Ajouter"_s);
    BoutonAnnulerEdition()->hide();
}

void WndVentilations::SupprimerRegle()
{
    const std::optional<RegleVentilation> regle = RegleSelectionnee();
    if (!regle)
        return;
    Dialogues::MessageDialogue question;
    question.Message = u"Supprimer cette règle ?"_s;
    question.Explication = u"Mot-clé : "_s % NormalisationTexte::TexteAffichable(regle->Declencheur)
        % u"\nCompte : "_s % NormalisationTexte::TexteAffichable(regle->CompteAffectation)
        % u"\n\nLes opérations que cette règle reconnaissait partiront désormais "_s
        % u"en compte d'attente, sauf si une autre règle les capte."_s;
    question.Symbole = Dialogues::Icone::Attention;
    question.TexteAction = u"Supprimer"_s;
    question.TexteAnnuler = u"Annuler"_s;
    question.ParDefaut = Dialogues::Bouton::Annuler;
    if (Dialogues::Courant().Demander(this, question) != Dialogues::Bouton::Action)
        return;

    bool supprimee = false;
    QString erreur;
    AttendreSurFil([&supprimee, &erreur, base = Environnement::Base, id = regle->Id] {
        VentilationRepository depot(base);
        supprimee = depot.Supprimer(id);
        erreur = depot.DerniereErreur();
    });
    if (!supprimee) {
        Dialogues::Courant().Message(this, u"La suppression a échoué.\n\n"_s % erreur);
        return;
    }
    Environnement::JournaliserInfo(u"Règle supprimée, identifiant "_s % QString::number(regle->Id) % u"."_s);
    if (regle->Id == mIdEnModification) {
        QuitterModeModification();
        ChampMotCle()->clear();
        ChampCompte()->clear();
    }
    Recharger();
    RendreFocusALaListe();
}

void WndVentilations::DeplacerSelection(qint64 pas)
{
    const std::optional<RegleVentilation> regle = RegleSelectionnee();
    if (!regle)
        return;
    if (!ChampRecherche()->text().trimmed().isEmpty()) {
        Dialogues::Courant().Message(this,
            u"Videz le filtre avant de réordonner les règles.\n\n"_s
                % u"Déplacer une règle alors que ses voisines sont masquées "_s
                % u"produirait un ordre différent de celui que vous voyez."_s);
        return;
    }
    // Without a filter the selected row is the rule's position in mTous.
    const qsizetype depart = mAffiches[LigneSelectionnee()];
    if (depart < 0 || depart >= mTous.size() || mTous[depart].Id != regle->Id)
        return;
    const qsizetype arrivee = depart + pas;
    if (arrivee < 0 || arrivee >= mTous.size())
        return;

    mTous.swapItemsAt(depart, arrivee);
    mComptesNormalises.swapItemsAt(depart, arrivee);
    // The new order is shown at once, then saved on a thread while the window repaints: the commit waits for the
    // disk. What the user does meanwhile (the next move) is handled once it is saved.
    Rafraichir();
    ListeClavier::ChoisirLigne(Liste(), static_cast<int>(arrivee));
    MettreAJourBoutons();
    RendreFocusApresDeplacement(pas < 0 ? BoutonMonter() : BoutonDescendre());
    QList<RegleVentilation> regles = mTous;
    bool enregistre = false;
    QString erreur;
    AttendreSurFil([&regles, &enregistre, &erreur] {
        VentilationRepository depot(Environnement::Base);
        enregistre = depot.EnregistrerOrdreModifie(regles);
        erreur = depot.DerniereErreur();
    });
    if (!enregistre) {
        Dialogues::Courant().Message(this, u"Le réordonnancement a échoué.\n\n"_s % erreur);
        Recharger();
        RendreFocusALaListe();
        return;
    }
    // The same rules in the same order, with their stored numbers.
    mTous = std::move(regles);
    Environnement::JournaliserInfo(
        u"Ordre des règles modifié, règle "_s % QString::number(regle->Id) % u"."_s);
}

void WndVentilations::RendreFocusApresDeplacement(QPushButton *bouton)
{
    // Raising a rule two places is then Enter, Enter. Once the button turns disabled at the top or the bottom,
    // the list takes the focus on the moved rule, rather than the next control of the Tab order.
    if (bouton->isEnabled())
        bouton->setFocus(Qt::OtherFocusReason);
    else
        RendreFocusALaListe();
}

void WndVentilations::RendreFocusALaListe()
{
    // A button disabled by the change (Monter at the top, Supprimer once nothing is selected) would otherwise hand
    // the focus to the next control in the Tab order: the label-test field, or "Supprimer TOUTES les règles".
    Liste()->setFocus(Qt::OtherFocusReason);
}

std::optional<RegleVentilation> WndVentilations::RegleApplicable(const QString &libelle) const
{
    const qsizetype position = AnalyseRegles::IndexRegleApplicable(mTous, libelle);
    if (position < 0)
        return std::nullopt;
    return mTous[position];
}

void WndVentilations::DetecterConflits()
{
    if (mTache->EnCours())
        return;
    if (mTous.size() < 2) {
        Dialogues::Courant().Message(this, u"Il faut au moins deux règles pour qu'un conflit existe."_s);
        return;
    }
    // The pairs are sought, the report's text written and cut into the lines that its dialog shows, on the
    // worker, in a copy of the rules as they are at the press; the window's thread only shows what is ready.
    // Closing the window raises the worker's stop, which the analysis reads now and then.
    struct Conflits
    {
        qint64 Nombre = 0;
        QString Explication;
        std::shared_ptr<const TexteEnLignes> Lignes;
    };
    auto conflits = std::make_shared<Conflits>();
    const std::atomic<bool> &arret = mTache->Arret();
    const bool lancee = mTache->Lancer(
        [conflits, regles = mTous, police = QGuiApplication::font(), analyse = AnalyseCourante(), &arret] {
            const AnalyseRegles::RapportConflits rapport = analyse(regles, arret);
            if (rapport.Interrompu)
                return;
            conflits->Nombre = rapport.Nombre;
            if (rapport.Nombre == 0)
                return;
            // A rule whose keyword contains a later one is always a mistake, unlike the other overlaps: said only
            // when the report holds such a pair.
            QString jamaisAppliquee;
            if (rapport.NombreJamaisAppliquees > 0)
                jamaisAppliquee = u"En revanche, une règle qui contient le mot-clé d'une règle placée "_s
                    % u"après elle ne s'applique jamais : c'est une erreur.\n"_s;
            conflits->Explication
                = u"Ces règles se recouvrent : un même libellé peut satisfaire les deux, et c'est "_s
                % u"alors la DERNIÈRE dans l'ordre qui décide.\n\nCe n'est pas nécessairement une erreur, "_s
                % u"mais le résultat dépend de l'ordre.\n"_s % jamaisAppliquee % rapport.Texte;
            conflits->Lignes = TexteEnLignes::Preparer(conflits->Explication, police, &arret);
        },
        [this, conflits](std::exception_ptr erreur) {
            MettreAJourTravail();
            if (erreur) {
                SignalerEchecConflits(erreur);
                return;
            }
            AfficherConflits(conflits->Nombre, conflits->Explication, conflits->Lignes);
        });
    if (lancee)
        MettreAJourTravail();
}

void WndVentilations::SignalerEchecConflits(const std::exception_ptr &erreur)
{
    const QString message = u"La détection des conflits a échoué.\n\n"_s
        % RaisonEchec(erreur, u"La mémoire disponible ne suffit pas pour cette analyse."_s);
    Environnement::JournaliserErreur(message);
    Dialogues::Courant().Message(this, message);
}

void WndVentilations::AfficherConflits(
    qint64 nombre, const QString &explication, const std::shared_ptr<const TexteEnLignes> &lignes)
{
    if (nombre == 0) {
        Dialogues::Courant().Message(
            this, u"Aucun conflit détecté.\n\nAucun mot-clé de ce dossier n'en contient un autre."_s);
        return;
    }
    Dialogues::MessageDialogue dialogue;
    dialogue.Message = QString::number(nombre) % u" recouvrement(s) de mots-clés détecté(s)"_s;
    dialogue.Explication = explication;
    dialogue.ExplicationEnLignes = lignes;
    dialogue.Symbole = Dialogues::Icone::Note;
    dialogue.TexteAction = u"Fermer"_s;
    Dialogues::Courant().Demander(this, dialogue);
}

WndVentilations::Analyse &WndVentilations::AnalyseCourante()
{
    static Analyse analyse;
    if (!analyse)
        analyse = [](const QList<RegleVentilation> &regles, const std::atomic<bool> &arret) {
            return AnalyseRegles::ConstruireRapportConflits(regles, &arret);
        };
    return analyse;
}

void WndVentilations::RemplacerAnalyse(Analyse analyse)
{
    AnalyseCourante() = std::move(analyse);
}

void WndVentilations::Purger()
{
    const std::optional<Dossier> dossier = DossierCourant();
    if (!dossier)
        return;
    if (mTous.isEmpty()) {
        Dialogues::Courant().Message(this, u"Ce dossier ne contient aucune règle."_s);
        return;
    }
    const QString nombre = QString::number(mTous.size());
    Dialogues::MessageDialogue question;
    question.Message = u"Supprimer les "_s % nombre % u" règles de ce dossier ?"_s;
    question.Explication = u"Dossier : "_s % NormalisationTexte::TexteAffichable(dossier->RaisonSociale)
        % u"\n\n"_s % nombre % u" règles de ventilation seront définitivement "_s % u"supprimées.\n\n"_s
        % u"Toutes les opérations de ce dossier partiront désormais en compte "_s % u"d'attente "_s
        % NormalisationTexte::TexteAffichable(dossier->CompteAttente)
        % u".\n\nCette suppression est irréversible."_s;
    question.Symbole = Dialogues::Icone::Attention;
    question.TexteAction = u"Tout supprimer"_s;
    question.TexteAnnuler = u"Annuler"_s;
    question.ParDefaut = Dialogues::Bouton::Annuler;
    if (Dialogues::Courant().Demander(this, question) != Dialogues::Bouton::Action)
        return;

    qint64 supprimees = -1;
    QString erreur;
    AttendreSurFil([&supprimees, &erreur, base = Environnement::Base, id = dossier->Id] {
        VentilationRepository depot(base);
        supprimees = depot.SupprimerParDossier(id);
        erreur = depot.DerniereErreur();
    });
    if (supprimees < 0) {
        Dialogues::Courant().Message(this, u"La purge a échoué.\n\n"_s % erreur);
        return;
    }
    Environnement::JournaliserInfo(u"Purge des règles du dossier "_s % QString::number(dossier->Id) % u" : "_s
        % QString::number(supprimees) % u" règles supprimées."_s);
    QuitterModeModification();
    ChampMotCle()->clear();
    ChampCompte()->clear();
    Recharger();
    RendreFocusALaListe();
    Dialogues::Courant().Message(this, QString::number(supprimees) % u" règle(s) supprimée(s)."_s);
}

void WndVentilations::Imprimer()
{
    const std::optional<Dossier> dossier = DossierCourant();
    if (!dossier || mTache->EnCours())
        return;
    if (mAffiches.isEmpty()) {
        Dialogues::Courant().Message(this, u"Il n'y a rien à imprimer : aucune règle n'est affichée."_s);
        return;
    }
    // The report is built and saved on the worker from a copy of the rows shown.
    struct Ligne
    {
        qsizetype Rang;
        QString MotCle;
        QString Compte;
    };
    QList<Ligne> lignes;
    lignes.reserve(mAffiches.size());
    for (const qsizetype position : std::as_const(mAffiches))
        lignes.append({position + 1, mTous[position].Declencheur, mTous[position].CompteAffectation});
    ImpressionFond::Impression impression;
    const QString sousTitre = dossier->RaisonSociale % u"  -  compte d'attente "_s % dossier->CompteAttente;
    // Once the window closes, a list still being built is left unfinished: it is dropped anyway.
    impression.Construire = [lignes = std::move(lignes), sousTitre, &arret = mTache->Arret()] {
        auto rapport = std::make_unique<RapportPdf>(Titre, sousTitre);
        rapport->DefinirColonnes({u"Rang"_s, u"Mot-clé recherché"_s, u"Compte"_s}, {12, 58, 30});
        for (const Ligne &ligne : lignes) {
            if (arret.load(std::memory_order_relaxed))
                return std::unique_ptr<RapportPdf>();
            rapport->AjouterLigne({QString::number(ligne.Rang), ligne.MotCle, ligne.Compte});
        }
        rapport->AjouterTotal(u"Nombre de règles"_s, QString::number(lignes.size()));
        return rapport;
    };
    impression.TitreDialogue = u"Enregistrer les règles de ventilation"_s;
    impression.NomPropose = u"regles_ventilation.pdf"_s;
    impression.Etat = [this] { MettreAJourTravail(); };
    ImpressionFond::Imprimer(this, *mTache, std::move(impression));
}
