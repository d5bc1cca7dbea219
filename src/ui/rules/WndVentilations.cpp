#include "ui/rules/WndVentilations.h"

#include "ui/common/Accessibilite.h"
#include "ui/common/ChoixAbrege.h"
#include "ui/common/LectureSansAttente.h"
#include "ui/common/ListeClavier.h"
#include "ui/common/StylesControles.h"
#include "ui/common/TacheFond.h"
#include "ui/common/Theme.h"
#include "ui/common/ToucheEntree.h"
#include "ui/rules/ControlesRegles.h"
#include "ui/rules/ModeleListeTexte.h"
#include "ui/rules/SaisieRegle.h"
#include "ui/rules/TextesVentilations.h"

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
#include <memory>
#include <utility>

using namespace Qt::Literals::StringLiterals;
using namespace ControlesRegles;

WndVentilations::WndVentilations(QWidget *parent, qint64 dossierId)
    : QDialog(parent)
    , mDossierDemande(dossierId)
    , mTache(std::make_unique<TacheFond>(this))
    , mLecture(std::make_unique<LectureSansAttente>(this))
    , mLectureDossiers(std::make_unique<LectureSansAttente>(this))
{
    ConstruireFenetre();
    // The list says what it waits for, or why a read failed, rather than that nothing exists.
    for (LectureSansAttente *lecture : {mLecture.get(), mLectureDossiers.get()})
        lecture->DefinirSuivi([this](LectureSansAttente::Etat, const QString &) {
            MettreAJourEtatVide();
            MettreAJourCompteur();
        });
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
    if (TacheFond::ApresAttente(this, [this, resultat] { done(resultat); }))
        return;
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
    setWindowTitle(TextesVentilations::Titre);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(1010, 690);
    StylesControles::DefinirCouleurFond(this, Qt::white);

    auto *libelleDossier = NouveauLibelle(this, u"LibelleDossier"_s, {16, 22, 60, 28}, u"Dossier"_s);
    auto *choixDossier = NouveauControle<ChoixAbrege>(this, u"ChoixDossier"_s, {80, 16, 282, 30});
    Accessibilite::LierLibelle(libelleDossier, choixDossier);
    NouveauLibelle(this, u"Compteur"_s, {374, 22, 620, 28}, QString());
    mSaisie = new SaisieRegle(this);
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
    auto *messageVide = NouveauLibelle(this, u"MessageVide"_s, {160, 327, 560, 108}, QString());
    messageVide->setWordWrap(true);
    messageVide->setAlignment(Qt::AlignCenter);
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
    mSaisie->DefinirBoutonSansSaisie(boutonFermer);
    // While "Fermer" is the default, Return in the filter or in the label test would close the window and drop
    // the filter or the label: in the filter it goes on to the rules found, in the label test it tests the label
    // again (against the rules as they are now). While a rule is typed, "Ajouter" is the default and Return adds
    // it from these fields too.
    ToucheEntree::ProtegerChamp(
        champRecherche, boutonFermer, [this] { ListeClavier::AllerAuxLignes(Liste()); });
    ToucheEntree::ProtegerChamp(champTest, boutonFermer, [this] { ChampTest_TextChanged(); });

    // The empty-state message lies over the list.
    messageVide->raise();

    mSaisie->OrdonnerTabulation(choixDossier, champRecherche);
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
    mSaisie->DefinirPrealable([this] { return SaisiePossible(); });
    connect(mSaisie, &SaisieRegle::RegleValidee, this,
        [this](const RegleVentilation &saisie) { EnregistrerSaisie(saisie); });
    connect(mSaisie, &SaisieRegle::ModificationAbandonnee, this, [this] { MettreAJourCompteur(); });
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
        mFocusOuverture.Placer(mDossierDemandeTrouve || (mDossiersEnLecture && mDossierDemande > 0)
                ? mSaisie->Entree()
                : ChoixDossier());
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
    mSaisie->QuitterModeModification();
    mSaisie->Vider();
    mSaisie->Effacer();
    // The rules of the client file left are never shown under the one chosen: while the database is held the
    // list is empty and says that it reads, and the window takes the user's input meanwhile.
    mTous.clear();
    mComptesNormalises.clear();
    Recharger(Lecture::SansRetenir);
}

void WndVentilations::ChoixDossier_Activated()
{
    // A client file picked in the open list is a choice made: the rule is typed next. The arrows and first
    // letters on the closed menu go through the client files one by one and leave the focus there.
    if (std::exchange(mChoixParLaListe, false))
        mSaisie->Entree()->setFocus(Qt::OtherFocusReason);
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
    setWindowTitle(TextesVentilations::Titre);
    StylesControles::DefinirCouleurFond(this, Theme::CouleurFond());
    AppliquerTheme();
    PreparerListe();
    ChargerDossiers();
    Recharger();
}

void WndVentilations::AppliquerTheme()
{
    for (QLabel *libelle : {LibelleDossier(), LibelleTest()})
        AppliquerLibelle(libelle);
    mSaisie->AppliquerTheme();
    ChoixDossier()->setFont(Theme::FonteInterface(14));
    StylesControles::AppliquerAide12(Compteur());
    ChampRecherche()->setFont(Theme::FonteInterface(14));
    ChampTest()->setFont(Theme::FonteInterface(14));
    StylesControles::AppliquerLibelle14(ResultatTest());
    Liste()->setFont(Theme::FonteInterface(14));
    StylesControles::AppliquerLibelle14(MessageVide());
    StylesControles::AppliquerAide12(AideOrdre());
    for (QPushButton *bouton : {BoutonConflits(), BoutonCopierVers(), BoutonMonter(), BoutonDescendre(),
             BoutonModifier(), BoutonSupprimer(), BoutonPurger(), BoutonImprimer(), BoutonFermer()})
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
