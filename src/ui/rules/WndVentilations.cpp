#include "ui/rules/WndVentilations.h"

#include "ui/common/ToucheEntree.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/common/apparence/ChoixAbrege.h"
#include "ui/common/apparence/StylesControles.h"
#include "ui/common/apparence/Theme.h"
#include "ui/common/attente/LectureSansAttente.h"
#include "ui/common/attente/TacheFond.h"
#include "ui/rules/ControlesRegles.h"
#include "ui/rules/ListeRegles.h"
#include "ui/rules/SaisieRegle.h"
#include "ui/rules/TextesVentilations.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <memory>
#include <utility>

using namespace Qt::Literals::StringLiterals;
using namespace ControlesRegles;

WndVentilations::WndVentilations(QWidget *parent, qint64 dossierId)
    : QDialog(parent)
    , mDossierDemande(dossierId)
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
    // While every control is still there: the tools' worker may be finishing on them.
    mActions->Abandonner();
}

bool WndVentilations::TravailEnCours() const
{
    return mActions->TravailEnCours();
}

void WndVentilations::done(int resultat)
{
    // Closed while the rules are read (by a timer or the window system; the user's input waits): the window
    // closes once the read is over, from the event loop, never from inside the read's own loop, which may still
    // be inside the window's showing, before its dialog loop has started.
    if (TacheFond::ApresAttente(this, [this, resultat] { done(resultat); }))
        return;
    // What is left is dropped: the analysis stops, a save under way ends complete, nothing more is shown.
    mActions->Abandonner();
    QDialog::done(resultat);
}

void WndVentilations::ConstruireFenetre()
{
    setWindowTitle(TextesVentilations::Titre);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(1010, 690);
    StylesControles::DefinirCouleurFond(this, Qt::white);

    auto *libelleDossier = NouveauLibelle(this, u"LibelleDossier"_s, {60, 28}, u"Dossier"_s);
    auto *choixDossier = NouveauControle<ChoixAbrege>(this, u"ChoixDossier"_s, {282, 30});
    Accessibilite::LierLibelle(libelleDossier, choixDossier);
    NouveauLibelle(this, u"Compteur"_s, {620, 28}, QString());
    mSaisie = new SaisieRegle(this);
    mListe = new ListeRegles(this);
    mActions = new ActionsRegles(this, [this] { return DossierCourant(); });
    auto *libelleTest = NouveauLibelle(this, u"LibelleTest"_s, {300, 22}, u"Tester sur un libellé"_s);
    auto *champTest
        = NouveauChamp(this, u"ChampTest"_s, {430, 30}, u"Collez ici un libellé d'opération bancaire"_s);
    Accessibilite::LierLibelle(libelleTest, champTest);
    NouveauLibelle(this, u"ResultatTest"_s, {536, 28}, QString());
    auto *boutonFermer = NouveauBouton(this, u"BoutonFermer"_s, {140, 34}, u"Fermer"_s);
    boutonFermer->setDefault(true);
    mSaisie->DefinirBoutonSansSaisie(boutonFermer);
    // While "Fermer" is the default, Return in the filter or in the label test would close the window and drop
    // the filter or the label: in the filter it goes on to the rules found, in the label test it tests the label
    // again (against the rules as they are now). While a rule is typed, "Ajouter" is the default and Return adds
    // it from these fields too.
    ToucheEntree::ProtegerChamp(mListe->ChampRecherche(), boutonFermer, [this] { mListe->AllerAuxLignes(); });
    ToucheEntree::ProtegerChamp(champTest, boutonFermer, [this] { ChampTest_TextChanged(); });

    // The empty-state message lies over the list.
    mListe->MessageVide()->raise();
    Disposer();

    mSaisie->OrdonnerTabulation(choixDossier, mListe->ChampRecherche());
    mActions->OrdonnerTabulation(mListe->ChampRecherche(), mListe->Liste(), champTest, boutonFermer);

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
    // The tools act on the list as it shows: its rules and selection are handed to them at each change, before
    // their buttons follow.
    connect(mListe, &ListeRegles::Rafraichie, mActions, [this] { DonnerListeAuxOutils(); });
    connect(mListe, &ListeRegles::SelectionChangee, mActions, [this] { DonnerListeAuxOutils(); });
    connect(mListe, &ListeRegles::Rafraichie, this, [this] { Rafraichie(); });
    connect(mListe, &ListeRegles::SelectionChangee, mActions, &ActionsRegles::MettreAJourBoutons);
    connect(mListe, &ListeRegles::DoublePressee, this, [this] { PasserEnModification(); });
    connect(mActions, &ActionsRegles::FocusListeDemande, mListe, &ListeRegles::PrendreFocus);
    connect(mActions, &ActionsRegles::CopieDemandee, this, [this] { CopierVersUnAutreDossier(); });
    connect(mActions, &ActionsRegles::ModificationDemandee, this, [this] { PasserEnModification(); });
    connect(
        mActions, &ActionsRegles::DeplacementDemande, this, [this](qint64 pas) { DeplacerSelection(pas); });
    connect(mActions, &ActionsRegles::SuppressionConfirmee, this,
        [this](const RegleVentilation &regle) { SupprimerRegle(regle); });
    connect(
        mActions, &ActionsRegles::PurgeConfirmee, this, [this](const Dossier &dossier) { Purger(dossier); });
    connect(champTest, &QLineEdit::textChanged, this, [this] { ChampTest_TextChanged(); });
    connect(boutonFermer, &QPushButton::clicked, this, [this] { BoutonFermer_Pressed(); });
}

void WndVentilations::Disposer()
{
    // In bands from top to bottom, 16 pixels from every edge: the client file and the counter, the entry, the
    // filter with the overlap and copy buttons, the list with its column, the label test, the bottom row. The
    // list takes what the window's height leaves.
    FixerTaille({LibelleDossier(), ChoixDossier(), LibelleTest(), ChampTest(), BoutonFermer()});
    Compteur()->setFixedHeight(Compteur()->height());
    ResultatTest()->setFixedHeight(ResultatTest()->height());
    auto *racine = new QVBoxLayout(this);
    racine->setContentsMargins(16, 16, 16, 16);
    racine->setSpacing(0);

    auto *dossier = new QHBoxLayout;
    dossier->setSpacing(0);
    dossier->addLayout(Abaisse(LibelleDossier(), 6));
    dossier->addSpacing(4);
    dossier->addWidget(ChoixDossier(), 0, Qt::AlignTop);
    dossier->addSpacing(12);
    dossier->addLayout(Abaisse(Compteur(), 6), 1);
    racine->addLayout(dossier);
    racine->addSpacing(12);
    racine->addLayout(mSaisie->Disposer());
    racine->addSpacing(2);

    auto *filtre = new QHBoxLayout;
    filtre->setSpacing(12);
    QGridLayout *liste = mListe->Disposer();
    const ActionsRegles::Disposition outils = mActions->Disposer();
    filtre->addWidget(mListe->ChampRecherche());
    filtre->addLayout(outils.Filtre);
    filtre->addStretch();
    racine->addLayout(filtre);
    racine->addSpacing(8);
    auto *bandeListe = new QHBoxLayout;
    bandeListe->setSpacing(8);
    bandeListe->addLayout(liste, 1);
    bandeListe->addLayout(outils.Colonne);
    racine->addLayout(bandeListe, 1);
    racine->addSpacing(12);

    racine->addWidget(LibelleTest());
    auto *test = new QHBoxLayout;
    test->setSpacing(12);
    test->addWidget(ChampTest(), 0, Qt::AlignTop);
    test->addLayout(Abaisse(ResultatTest(), 6), 1);
    racine->addLayout(test);
    racine->addSpacing(10);

    auto *bas = new QHBoxLayout;
    bas->setSpacing(8);
    bas->addLayout(outils.Bas);
    bas->addStretch();
    bas->addWidget(BoutonFermer());
    racine->addLayout(bas);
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

void WndVentilations::DonnerListeAuxOutils()
{
    mActions->DefinirListe(
        {mListe->Tous(), mListe->Affiches(), mListe->RangSelectionne(), mListe->Filtree()});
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
    mListe->Oublier();
    // The tools drop them too: nothing they do reaches the client file left.
    DonnerListeAuxOutils();
    Recharger(Lecture::SansRetenir);
}

void WndVentilations::ChoixDossier_Activated()
{
    // A client file picked in the open list is a choice made: the rule is typed next. The arrows and first
    // letters on the closed menu go through the client files one by one and leave the focus there.
    if (std::exchange(mChoixParLaListe, false))
        mSaisie->Entree()->setFocus(Qt::OtherFocusReason);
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
    mListe->PreparerListe();
    ChargerDossiers();
    Recharger();
}

void WndVentilations::AppliquerTheme()
{
    for (QLabel *libelle : {LibelleDossier(), LibelleTest()})
        AppliquerLibelle(libelle);
    mSaisie->AppliquerTheme();
    mListe->AppliquerTheme();
    mActions->AppliquerTheme();
    ChoixDossier()->setFont(Theme::FonteInterface(14));
    StylesControles::AppliquerAide12(Compteur());
    ChampTest()->setFont(Theme::FonteInterface(14));
    StylesControles::AppliquerLibelle14(ResultatTest());
    AppliquerBouton(BoutonFermer());
}

void WndVentilations::AppliquerLibelle(QLabel *libelle)
{
    StylesControles::AppliquerAide12(libelle);
}

void WndVentilations::AppliquerBouton(QPushButton *bouton)
{
    StylesControles::AppliquerBouton(bouton);
}
