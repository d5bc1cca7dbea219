#include "ui/rules/WndVentilations.h"

#include "production/AnalyseRegles.h"
#include "records/NormalisationTexte.h"
#include "storage/Connexion.h"
#include "storage/DossierRepository.h"
#include "storage/Environnement.h"
#include "storage/VentilationRepository.h"
#include "ui/common/Dialogues.h"
#include "ui/common/FabriqueFenetres.h"
#include "ui/common/ToucheEntree.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/common/apparence/ChoixAbrege.h"
#include "ui/common/apparence/StylesControles.h"
#include "ui/common/apparence/TexteAbrege.h"
#include "ui/common/apparence/Theme.h"
#include "ui/common/attente/AttenteFenetre.h"
#include "ui/common/attente/LectureSansAttente.h"
#include "ui/rules/ControlesRegles.h"
#include "ui/rules/EnregistrementsRegles.h"
#include "ui/rules/ListeRegles.h"
#include "ui/rules/SaisieRegle.h"
#include "ui/rules/TextesVentilations.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringBuilder>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <new>
#include <utility>

using namespace Qt::Literals::StringLiterals;
using namespace ControlesRegles;

namespace {

const QString TexteSaisieEnAttente = u"La règle sera enregistrée dès que les dossiers seront lus."_s;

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

// How many rules read in place at most (about 4 ms).
constexpr qint64 kReglesLuesEnPlace = 1000;

// A client file's number of rules, by the index, -1 while the database is held.
qint64 NombreReglesSansAttente(qint64 dossierId)
{
    const Connexion::SansAttente sansAttente;
    return VentilationRepository(Environnement::Base).Compter(dossierId);
}

} // namespace

WndVentilations::WndVentilations(QWidget *parent, qint64 dossierId)
    : DialogueOuvrant(parent)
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
    if (AttenteFenetre::ApresAttente(this, [this, resultat] { done(resultat); }))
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
    mActions = new ActionsRegles(this);
    mEnregistrements = new EnregistrementsRegles(this);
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
    connect(mSaisie, &SaisieRegle::ValidationDemandee, this, [this] { SaisiePossible(); });
    connect(mSaisie, &SaisieRegle::RegleValidee, this,
        [this](const RegleVentilation &saisie) { EnregistrerSaisie(saisie); });
    connect(mSaisie, &SaisieRegle::RelectureDemandee, this, [this] { Recharger(); });
    connect(mSaisie, &SaisieRegle::RegleEnregistree, mListe, &ListeRegles::DireRegle);
    connect(mSaisie, &SaisieRegle::ModificationAbandonnee, this, [this] { MettreAJourCompteur(); });
    // The tools act on the list as it shows: they take its rules and selection at each change, before their
    // buttons follow.
    connect(mListe, &ListeRegles::EtatChange, mActions, &ActionsRegles::DefinirListe);
    connect(mListe, &ListeRegles::Rafraichie, this, [this] { Rafraichie(); });
    connect(mListe, &ListeRegles::SelectionChangee, mActions, &ActionsRegles::MettreAJourBoutons);
    connect(mListe, &ListeRegles::DoublePressee, this, [this] { PasserEnModification(); });
    connect(mActions, &ActionsRegles::FocusListeDemande, mListe, &ListeRegles::PrendreFocus);
    connect(mActions, &ActionsRegles::CopieDemandee, this, [this] { CopierVersUnAutreDossier(); });
    connect(mActions, &ActionsRegles::ModificationDemandee, this, [this] { PasserEnModification(); });
    connect(
        mActions, &ActionsRegles::DeplacementDemande, this, [this](qint64 pas) { DeplacerSelection(pas); });
    connect(
        mActions, &ActionsRegles::SuppressionConfirmee, mEnregistrements, &EnregistrementsRegles::Supprimer);
    connect(mActions, &ActionsRegles::PurgeConfirmee, mEnregistrements, &EnregistrementsRegles::Purger);
    connect(mEnregistrements, &EnregistrementsRegles::RegleSupprimee, this,
        [this](const RegleVentilation &regle) { RegleSupprimee(regle); });
    connect(mEnregistrements, &EnregistrementsRegles::ReglesPurgees, this, [this] { ReglesPurgees(); });
    connect(mEnregistrements, &EnregistrementsRegles::OrdreEnregistre, this,
        [this](const QList<RegleVentilation> &regles, const RegleVentilation &deplacee) {
            mListe->Confirmer(regles);
            mListe->DireRegle(u"Règle déplacée"_s, deplacee);
        });
    connect(mEnregistrements, &EnregistrementsRegles::OrdreRefuse, this, [this] {
        Recharger();
        mListe->PrendreFocus();
    });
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
    // The tools drop them too (the list tells them): nothing they do reaches the client file left.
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
    // Opened on the client file the user is working on, the window takes the rule at once: letters go into the
    // keyword field, and the menu that shows the client file is one Shift+Tab away. Opened on none, the client file
    // is what is chosen first, so that a rule typed at once never goes to a client file the user did not choose:
    // letters pick a client file in the menu, in view, and the keyword field is one Tab away. While the client files
    // are still read, the client file asked for is taken as found: a keyword typed meanwhile waits in its field, and
    // goes nowhere before the menu shows a client file.
    mFocusOuverture.Placer(mDossierDemandeTrouve || (mDossiersEnLecture && mDossierDemande > 0)
            ? mSaisie->Entree()
            : ChoixDossier());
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

void WndVentilations::CopierVersUnAutreDossier()
{
    const std::optional<Dossier> dossier = DossierCourant();
    FabriqueFenetres::Courante().OuvrirCopieVentilations(this, dossier ? dossier->Id : 0);
    // A copy stopped by the window's close may still be rolling back, holding the database.
    Recharger(Lecture::SansAttente);
}

void WndVentilations::ChargerDossiers()
{
    const auto montrer = [this](QList<Dossier> dossiers, bool tardive) {
        mDossiersEnLecture = false;
        mDossiers = std::move(dossiers);
        QStringList lignes;
        lignes.reserve(mDossiers.size());
        for (const Dossier &dossier : std::as_const(mDossiers))
            lignes.append(NormalisationTexte::TexteAffichable(dossier.RaisonSociale));
        const qsizetype demande = ChoixParIdentifiant::Place(mDossiers, mDossierDemande);
        mDossierDemandeTrouve = demande >= 0;
        const int ligne = mDossiers.isEmpty() ? -1 : static_cast<int>(std::max<qsizetype>(demande, 0));
        // In time, the choice reads the client file's rules as the user's would. Come after the opening: chosen
        // silently, so that a keyword typed meanwhile stays in its field, the rules of the client file shown are
        // read without waiting, and the focus placed meanwhile moves only where the opening would have placed it
        // elsewhere (the client file asked for is gone).
        ChoixParIdentifiant::Remplir(ChoixDossier(), lignes, ligne, !tardive);
        if (!tardive)
            return;
        Recharger(Lecture::SansAttente);
        if (mDossierDemande > 0 && !mDossierDemandeTrouve)
            mFocusOuverture.Replacer(ChoixDossier());
        // A rule typed meanwhile is stored now for the client file asked for (refused if it is gone).
        EnregistrerSaisieEnAttente();
    };
    mDossiersEnLecture = true;
    mLectureDossiers->Lire<QList<Dossier>>(
        [base = Environnement::Base] { return DossierRepository(base).ListerTous(); }, montrer,
        LectureSansAttente::Place::Ici);
}

std::optional<Dossier> WndVentilations::DossierCourant() const
{
    const int ligne = ChoixDossier()->currentIndex();
    if (ligne < 0 || ligne >= mDossiers.size())
        return std::nullopt;
    return mDossiers[ligne];
}

void WndVentilations::Recharger(Lecture lecture)
{
    const std::optional<Dossier> dossier = DossierCourant();
    mActions->DefinirDossier(dossier);
    if (!dossier) {
        mLecture->Abandonner();
        mListe->Vider();
        return;
    }
    const auto montrer = [this, id = dossier->Id](ReglesLues lues, bool tardive) {
        if (tardive) {
            // Another client file chosen since: its own read has shown its rules.
            const std::optional<Dossier> courant = DossierCourant();
            if (!courant || courant->Id != id)
                return;
        }
        const QString erreur = lues.Erreur;
        mListe->Remplacer(std::move(lues.Regles), std::move(lues.Comptes));
        if (!erreur.isEmpty())
            Dialogues::Courant().Message(this, u"Les règles n'ont pas pu être lues.\n\n"_s % erreur);
    };
    const auto lire = [base = Environnement::Base, id = dossier->Id] { return LireRegles(base, id); };
    if (lecture == Lecture::SansRetenir) {
        // Thousands of rules take the window's thread tens of milliseconds to read: they are read on a worker, the
        // list empty meanwhile, so that the window neither stalls nor holds the user's input. Fewer are read at
        // once, without a moment of empty list at each client file the user goes through.
        mLecture->Lire<ReglesLues>(lire, montrer,
            NombreReglesSansAttente(dossier->Id) > kReglesLuesEnPlace ? LectureSansAttente::Place::Travailleur
                                                                      : LectureSansAttente::Place::Ici);
        if (mLecture->EnCours())
            mListe->Rafraichir();
        return;
    }
    if (lecture == Lecture::SansAttente) {
        // While the database is held (a stopped copy's rollback, a run's save), read on a worker: the window
        // shows the rules it showed until the answer comes.
        mLecture->Lire<ReglesLues>(lire, montrer, LectureSansAttente::Place::SurFil);
        return;
    }
    // Read on a thread while the window keeps repainting.
    mLecture->Abandonner();
    ReglesLues lues;
    AttenteFenetre::AttendreSurFil(this, [&lues, &lire] { lues = lire(); });
    montrer(std::move(lues), false);
}

void WndVentilations::Rafraichie()
{
    MettreAJourEtatVide();
    MettreAJourCompteur();
    mActions->MettreAJourBoutons();
}

void WndVentilations::MettreAJourEtatVide()
{
    QString message;
    if (!mLectureDossiers->Erreur().isEmpty())
        message = (LectureSansAttente::TexteEchec(mLectureDossiers->Erreur()));
    else if (mDossiersEnLecture)
        message = (u"Lecture des dossiers…"_s);
    else if (mDossiers.isEmpty())
        message = (u"Aucun dossier n'existe encore.\nCréez d'abord un dossier client."_s);
    else if (!mLecture->Erreur().isEmpty())
        message = (LectureSansAttente::TexteEchec(mLecture->Erreur()));
    else if (mLecture->EnCours())
        message = (u"Lecture des règles…"_s);
    else if (mListe->Tous().isEmpty())
        message = (u"Aucune règle pour ce dossier.\nSaisissez un mot-clé et un compte ci-dessus."_s);
    else
        message = (u"Aucune règle ne correspond à ce filtre."_s);
    mListe->MontrerEtatVide(message);
}

void WndVentilations::MettreAJourCompteur()
{
    const qsizetype total = mListe->Tous().size();
    const qsizetype affiches = mListe->Affiches().size();
    // No rule shown while the client files or their rules are still read, or failed: nothing is counted yet.
    if (total == 0 && (mDossiersEnLecture || !mLectureDossiers->Erreur().isEmpty() || mLecture->EnCours())) {
        Compteur()->clear();
        return;
    }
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

void WndVentilations::DeplacerSelection(qint64 pas)
{
    const std::optional<RegleVentilation> regle = mListe->DeplacerSelection(pas);
    if (!regle)
        return;
    // The new order is shown at once, then stored.
    mActions->MettreAJourBoutons();
    mActions->RendreFocusApresDeplacement(pas);
    mEnregistrements->EnregistrerOrdre(mListe->Tous(), *regle);
}

void WndVentilations::RegleSupprimee(const RegleVentilation &regle)
{
    if (regle.Id == mSaisie->IdEnModification()) {
        mSaisie->QuitterModeModification();
        mSaisie->Vider();
    }
    Recharger();
    // A button disabled by the change (Supprimer once nothing is selected) would otherwise hand the focus to the
    // next control in the Tab order: the label-test field, or "Supprimer TOUTES les règles".
    mListe->PrendreFocus();
    mListe->DireRegle(u"Règle supprimée"_s, regle);
}

void WndVentilations::ReglesPurgees()
{
    mSaisie->QuitterModeModification();
    mSaisie->Vider();
    Recharger();
    mListe->PrendreFocus();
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
        const QString fin = u" », rang "_s % QString::number(mListe->RangDe(*regle)) % u")"_s;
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

void WndVentilations::SaisiePossible()
{
    mSaisieEnAttente = false;
    // Opened for a client file whose list is still being read: the rule waits for it, as a run waits for its
    // rules, rather than being refused for a menu that is not filled yet.
    if (DossierCourant() || (mDossiersEnLecture && mDossierDemande > 0))
        return;
    mSaisie->Refuser(u"Choisissez d'abord un dossier."_s, ChoixDossier());
}

void WndVentilations::EnregistrerSaisie(const RegleVentilation &saisie)
{
    const std::optional<Dossier> dossier = DossierCourant();
    if (!dossier) {
        // Only while the client files are read (SaisiePossible refused otherwise).
        mSaisieEnAttente = true;
        mSaisie->AviserAuFocus(TexteSaisieEnAttente);
        return;
    }

    mSaisie->Enregistrer(dossier->Id, saisie);
}

void WndVentilations::EnregistrerSaisieEnAttente()
{
    if (!std::exchange(mSaisieEnAttente, false))
        return;
    mSaisie->EffacerSi(TexteSaisieEnAttente);
    mSaisie->ValiderSaisie();
}

void WndVentilations::PasserEnModification()
{
    const std::optional<RegleVentilation> regle = mListe->RegleSelectionnee();
    if (!regle)
        return;
    mSaisie->Modifier(*regle);
    Compteur()->setText(u"modification du rang "_s % QString::number(mListe->RangDe(*regle)));
    mSaisie->PrendreFocus();
}

std::optional<RegleVentilation> WndVentilations::RegleApplicable(const QString &libelle) const
{
    const QList<RegleVentilation> &tous = mListe->Tous();
    const qsizetype position = AnalyseRegles::IndexRegleApplicable(tous, libelle);
    if (position < 0)
        return std::nullopt;
    return tous[position];
}
