#include "ui/clients/CadreListe.h"

#include "outputs/RapportPdf.h"
#include "records/Erreurs.h"
#include "records/NormalisationTexte.h"
#include "ui/clients/ModeleTableau.h"
#include "ui/clients/OutilsFenetres.h"
#include "ui/clients/VueListe.h"
#include "ui/common/Accessibilite.h"
#include "ui/common/ImpressionFond.h"
#include "ui/common/LectureSansAttente.h"
#include "ui/common/ListeClavier.h"
#include "ui/common/StylesControles.h"
#include "ui/common/TacheFond.h"
#include "ui/common/TexteAbrege.h"
#include "ui/common/Theme.h"
#include "ui/common/ToucheEntree.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <algorithm>
#include <memory>
#include <utility>

using namespace Qt::Literals::StringLiterals;
using namespace OutilsFenetres;

CadreListe::CadreListe(Disposition disposition, QWidget *parent)
    : QDialog(parent)
    , mDisposition(std::move(disposition))
    , mLecture(std::make_unique<LectureSansAttente>(this))
    , mImpression(std::make_unique<TacheFond>(this))
{
    setObjectName(mDisposition.Nom);
    PreparerCadre(this, mDisposition.Titre, mDisposition.Taille.width(), mDisposition.Taille.height());
    SuivreLecture(*mLecture);
}

void CadreListe::SuivreLecture(LectureSansAttente &lecture)
{
    lecture.DefinirSuivi([this](LectureSansAttente::Etat, const QString &) {
        if (!MessageVide)
            return;
        MettreAJourEtatVide();
        MettreAJourCompteur();
    });
}

QString CadreListe::EchecLecture() const
{
    return mLecture->Erreur();
}

void CadreListe::CreerControles(QWidget *premier)
{
    const Disposition &d = mDisposition;

    TitreEcran = CreerLibelle(this, u"TitreEcran"_s, d.Titre, 16, 16, d.Taille.width() - 32, 36);
    const QRect &r = d.Recherche;
    ChampRecherche = CreerChamp(this, u"ChampRecherche"_s, r.x(), r.y(), r.width(), r.height());
    ChampRecherche->setPlaceholderText(d.IndiceRecherche);
    // No label beside the search field: its name says what it holds.
    ChampRecherche->setAccessibleName(u"Recherche"_s);
    const QRect &c = d.Compteur;
    Compteur = CreerLibelle(this, u"Compteur"_s, QString(), c.x(), c.y(), c.width(), c.height());
    Liste = new VueListe(this);
    Liste->setObjectName(u"Liste"_s);
    Liste->setGeometry(d.Liste);
    Liste->setAccessibleName(d.Titre);
    // Reached from the keyboard with nothing selected, the list selects a row that the buttons can act on.
    ListeClavier::ChoisirALArrivee(Liste);
    const QRect &v = d.MessageVide;
    MessageVide = CreerLibelle(this, u"MessageVide"_s, QString(), v.x(), v.y(), v.width(), v.height(), true);
    MessageVide->setAlignment(Qt::AlignCenter);
    MessageVide->hide();
    const int haut = d.HautBoutons;
    BoutonNouveau = CreerBouton(this, u"BoutonNouveau"_s, u"Nouveau"_s, 16, haut, 140, 34);
    BoutonModifier = CreerBouton(this, u"BoutonModifier"_s, u"Modifier"_s, 164, haut, 140, 34);
    BoutonSupprimer = CreerBouton(this, u"BoutonSupprimer"_s, u"Supprimer"_s, 312, haut, 140, 34);
    BoutonImprimer = CreerBouton(this, u"BoutonImprimer"_s, u"Imprimer"_s, 460, haut, 140, 34);
    BoutonFermer = CreerBouton(this, u"BoutonFermer"_s, u"Fermer"_s, d.GaucheFermer, haut, 140, 34);
    BoutonFermer->setDefault(true);
    // Return in the search field never closes the window: it takes the user to the rows found.
    ToucheEntree::ProtegerChamp(
        ChampRecherche, BoutonFermer, [this] { ListeClavier::AllerAuxLignes(Liste); });
    // Keyboard focus order: the window's own first control, then the frame's controls in reading order.
    QList<QWidget *> ordre {
        ChampRecherche, Liste, BoutonNouveau, BoutonModifier, BoutonSupprimer, BoutonImprimer, BoutonFermer};
    if (premier)
        ordre.prepend(premier);
    for (qsizetype i = 1; i < ordre.size(); ++i)
        setTabOrder(ordre.at(i - 1), ordre.at(i));

    MessageVide->raise();

    connect(ChampRecherche, &QLineEdit::textChanged, this, &CadreListe::ChampRecherche_TextChanged);
    connect(Liste->horizontalHeader(), &QHeaderView::sectionClicked, this,
        [this](int colonne) { Liste_HeaderPressed(colonne); });
    connect(Liste, &QAbstractItemView::doubleClicked, this, &CadreListe::Liste_DoublePressed);
    connect(
        BoutonNouveau, &QPushButton::clicked, this, [this] { Agir([this] { BoutonNouveau_Pressed(); }); });
    connect(BoutonModifier, &QPushButton::clicked, this, &CadreListe::BoutonModifier_Pressed);
    connect(BoutonSupprimer, &QPushButton::clicked, this, &CadreListe::BoutonSupprimer_Pressed);
    connect(BoutonImprimer, &QPushButton::clicked, this, &CadreListe::BoutonImprimer_Pressed);
    connect(BoutonFermer, &QPushButton::clicked, this, &CadreListe::BoutonFermer_Pressed);
}

CadreListe::~CadreListe() = default;

bool CadreListe::ImpressionEnCours() const
{
    return mImpression->EnCours();
}

bool CadreListe::LectureEnCours() const
{
    return mLecture->EnCours();
}

void CadreListe::done(int resultat)
{
    QDialog::done(resultat);
    mLecture->Abandonner();
    mSuite.reset();
    mImpression->Abandonner();
    MettreAJourImpression();
}

void CadreListe::showEvent(QShowEvent *evenement)
{
    if (!mOuvert) {
        mOuvert = true;
        Event_Opening();
    }
    QDialog::showEvent(evenement);
}

void CadreListe::ChampRecherche_TextChanged()
{
    Rafraichir();
}

bool CadreListe::Liste_HeaderPressed(qint64 colonne)
{
    CliquerColonne(colonne);
    Rafraichir();
    return true;
}

void CadreListe::Liste_SelectionChanged()
{
    if (!mReponseTardive)
        MettreAJourBoutons();
}

void CadreListe::Liste_DoublePressed()
{
    if (LigneChoisie())
        Agir([this] { Modifier(); });
}

void CadreListe::BoutonModifier_Pressed()
{
    Agir([this] { Modifier(); });
}

void CadreListe::BoutonSupprimer_Pressed()
{
    Agir([this] { Supprimer(); });
}

void CadreListe::Agir(const std::function<void()> &action)
{
    // The record acted on, then the rows after and before it in the order shown: a modified or deactivated record
    // is selected again where the sort now puts it; in place of a deleted one, or of one that the search now
    // hides, the row that followed it, else the one before.
    const qsizetype ligne = Liste->LigneSelectionnee();
    QList<qint64> enregistrements;
    if (ligne >= 0) {
        for (const qsizetype l : {ligne, ligne + 1, ligne - 1}) {
            if (l >= 0 && l < NombreAffiches())
                enregistrements.append(IdLigne(l));
        }
    }
    const quint64 lectures = mLectures;
    mCree.reset();
    action();
    if (mLectures == lectures)
        return; // cancelled, refused or failed: the rows, the selection and the focus stay as they were
    if (mLecture->EnCours()) {
        // The re-read waits on the database: the rows shown stay until the answer, which then selects the record
        // acted on as below. The user goes on from the list meanwhile (the rows stay, the record may be stale:
        // the actions handle a record gone).
        FocusPlace suite;
        suite.Placer(NombreAffiches() > 0 ? static_cast<QWidget *>(Liste) : ChampRecherche);
        mSuite = SuiteAction {enregistrements, ligne, mCree, IdChoisi(), ChampRecherche->text(), suite};
        mCree.reset();
        return;
    }
    if (mCree)
        MontrerCree(*mCree);
    else
        SelectionnerApres(enregistrements, ligne);
    mCree.reset();
    // The re-read disabled the row buttons for a moment, the pressed one too: the toolkit then moved the focus on
    // to the next enabled button, "Imprimer", where the next Enter would print. The user goes on from the list,
    // or from the search field when no row is left to choose.
    QWidget *suite = NombreAffiches() > 0 ? static_cast<QWidget *>(Liste) : ChampRecherche;
    suite->setFocus(Qt::OtherFocusReason);
}

bool CadreListe::EstAffiche(qint64 id)
{
    const qsizetype place = PlaceEnregistrement(id);
    return place >= 0 && place < NombreAffiches() && IdLigne(place) == id;
}

void CadreListe::MontrerCree(qint64 id)
{
    // "Modifier" and "Supprimer" act on the selected row: a new record that the search hides is never replaced by
    // another one in the selection. The search is cleared so that the new record shows, and the counter says
    // why the rows changed.
    if (!EstAffiche(id) && !ChampRecherche->text().isEmpty()) {
        ChampRecherche->clear();
        if (EstAffiche(id))
            Compteur->setText(TexteCompteur() + u" — recherche effacée pour montrer le "_s
                + mDisposition.Singulier + u" créé"_s);
    }
    if (EstAffiche(id))
        ChoisirLigne(PlaceEnregistrement(id));
    else
        Liste->clearSelection();
}

void CadreListe::SelectionnerApres(const QList<qint64> &enregistrements, qsizetype ligne)
{
    const qsizetype n = NombreAffiches();
    if (n == 0)
        return;
    for (const qint64 id : enregistrements) {
        const qsizetype place = PlaceEnregistrement(id);
        if (place >= 0 && place < n && IdLigne(place) == id) {
            ChoisirLigne(place);
            return;
        }
    }
    const qsizetype place = enregistrements.isEmpty() ? -1 : PlaceEnregistrement(enregistrements.first());
    if (place >= 0)
        ChoisirLigne(std::min(place, n - 1));
    else if (ligne >= 0)
        ChoisirLigne(std::min(ligne, n - 1));
}

void CadreListe::ChoisirLigne(qsizetype ligne)
{
    if (!mReponseTardive || Liste->hasFocus()) {
        ListeClavier::ChoisirLigne(Liste, static_cast<int>(ligne));
        return;
    }
    // The answer of a late read selects a row of a list that the user is not in: its current row moves with it
    // unannounced, as a screen reader would otherwise say a row the user did not go to.
    const QModelIndex index = Liste->model()->index(static_cast<int>(ligne), 0);
    {
        const QSignalBlocker silence(Liste->selectionModel());
        Liste->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
    Liste->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    Liste->scrollTo(index);
}

std::optional<qint64> CadreListe::IdChoisi() const
{
    if (!LigneChoisie())
        return std::nullopt;
    return IdLigne(Liste->LigneSelectionnee());
}

void CadreListe::BoutonImprimer_Pressed()
{
    Imprimer();
}

void CadreListe::BoutonFermer_Pressed()
{
    reject();
}

void CadreListe::Event_Opening()
{
    setWindowTitle(mDisposition.Titre);
    StylesControles::DefinirCouleurFond(this, Theme::CouleurFond());
    RemettreTri();
    AppliquerTheme();
    PreparerListe();
    LireALOuverture();
    // Read on a worker while a commit holds the database: the window says that it reads until the answer comes.
    if (!mLu)
        Rafraichir();
}

void CadreListe::AppliquerTheme()
{
    StylerLibelle(TitreEcran, 18, true, Theme::CouleurTexte());
    ChampRecherche->setFont(Theme::FonteInterface(14));
    StylerLibelle(Compteur, 12, false, Theme::CouleurTexteSecondaire());
    Liste->setFont(Theme::FonteInterface(14));
    Liste->horizontalHeader()->setFont(Theme::FonteInterface(14));
    StylerLibelle(MessageVide, 14, false, Theme::CouleurTexteSecondaire());
    for (QPushButton *bouton : {BoutonNouveau, BoutonModifier, BoutonSupprimer, BoutonImprimer, BoutonFermer})
        StylesControles::AppliquerBouton(bouton);
}

void CadreListe::PreparerListe()
{
    // The model asks the window for its rows, which the window's own part answers only once it is built.
    mModele = new ModeleTableau(
        mDisposition.Entetes, [this] { return NombreAffiches(); },
        [this](qsizetype ligne, int colonne) { return TexteCellule(ligne, colonne); }, this);
    Liste->setModel(mModele);
    connect(Liste->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &CadreListe::Liste_SelectionChanged);
    Liste->DefinirColonnes(mDisposition.Largeurs, 28);
}

void CadreListe::DetacherLignes()
{
    mImpression->Abandonner();
    if (Liste)
        Liste->setModel(nullptr);
    delete mModele;
    mModele = nullptr;
}

void CadreListe::Recharger()
{
    ++mLectures;
    // A read still under way answers for what the window showed before: this one replaces it, with its action's
    // selection.
    mLecture->Abandonner();
    mSuite.reset();
    Lire();
}

void CadreListe::Lue(const QString &erreur, std::optional<qint64> choisi, bool tardive)
{
    mLu = true;
    if (!erreur.isEmpty())
        Dialogues::Courant().Message(
            this, u"Les "_s + mDisposition.Pluriel + u" n'ont pas pu être lus.\n\n"_s + erreur);
    if (tardive)
        MontrerReponseTardive(choisi);
    else
        Rafraichir();
}

void CadreListe::MontrerReponseTardive(std::optional<qint64> choisi)
{
    std::optional<SuiteAction> suite = std::exchange(mSuite, std::nullopt);
    // The rows are replaced and the selection made before the row buttons follow it: cleared on the way, they
    // would be disabled a moment and hand a focus they hold on to the next button.
    mReponseTardive = true;
    const auto fin = qScopeGuard([this] { mReponseTardive = false; });
    RafraichirLignes(ChampRecherche->text());
    mModele->Recharger();
    Liste->clearSelection();
    MettreAJourEtatVide();
    MettreAJourCompteur();
    const bool actionSuivie = suite && suite->Choisi == choisi && suite->Recherche == ChampRecherche->text();
    if (actionSuivie && suite->Cree)
        MontrerCree(*suite->Cree);
    else if (actionSuivie)
        SelectionnerApres(suite->Enregistrements, suite->Ligne);
    else if (choisi && EstAffiche(*choisi))
        ChoisirLigne(PlaceEnregistrement(*choisi));
    mReponseTardive = false;
    // A row button that has the focus and now has no row to act on: the focus goes where an action leaves it,
    // rather than on to "Imprimer", where the next Enter would print. After an action, the focus it placed and
    // the user left there goes where the action would have placed it with the answer.
    QWidget *focus = focusWidget();
    QWidget *place = NombreAffiches() > 0 ? static_cast<QWidget *>(Liste) : ChampRecherche;
    if ((focus == BoutonModifier || focus == BoutonSupprimer) && !LigneChoisie())
        place->setFocus(Qt::OtherFocusReason);
    else if (suite)
        suite->Focus.Replacer(place);
    MettreAJourBoutons();
}

void CadreListe::RechargerApresCreation(qint64 id)
{
    Recharger();
    mCree = id;
}

void CadreListe::Rafraichir()
{
    RafraichirLignes(ChampRecherche->text());
    mModele->Recharger();
    Liste->clearSelection();
    MettreAJourEtatVide();
    MettreAJourCompteur();
    MettreAJourBoutons();
}

QString CadreListe::TexteAucuneLigne() const
{
    if (NombreTous() == 0)
        return mDisposition.AucunEnregistrement + u"\nUtilisez le bouton Nouveau pour en créer un."_s;
    return u"Aucun "_s + mDisposition.Singulier + u" ne correspond à cette recherche."_s;
}

void CadreListe::MettreAJourEtatVide()
{
    if (NombreAffiches() > 0) {
        MessageVide->hide();
        return;
    }
    // Until the opening's read has answered, nothing tells that there is no record.
    const QString echec = EchecLecture();
    if (!echec.isEmpty())
        MessageVide->setText(LectureSansAttente::TexteEchec(echec));
    else
        MessageVide->setText(mLu ? TexteAucuneLigne() : u"Lecture des "_s + mDisposition.Pluriel + u"…"_s);
    MessageVide->show();
}

void CadreListe::MettreAJourCompteur()
{
    // Over rows already shown, the failure of the read that should replace them is said where they are counted.
    // On the counter's one line the reason is cut with "…", whole in its tooltip and for a screen reader.
    const QString echec = NombreAffiches() > 0 ? EchecLecture() : QString();
    // Nor is the count of rows that a read under way replaces (another filter chosen) shown beside it.
    if (echec.isEmpty() && NombreAffiches() > 0 && mLecture->EnCours()) {
        Compteur->setText(u"Lecture en cours…"_s);
        Compteur->setToolTip(QString());
        Compteur->setAccessibleName(QString());
        StylesControles::DefinirCouleurTexte(Compteur, Theme::CouleurTexteSecondaire());
        return;
    }
    if (echec.isEmpty()) {
        Compteur->setText(TexteCompteur());
        Compteur->setToolTip(QString());
        Compteur->setAccessibleName(QString());
        StylesControles::DefinirCouleurTexte(Compteur, Theme::CouleurTexteSecondaire());
        return;
    }
    const QString texte = LectureSansAttente::TexteEchec(echec);
    TexteAbrege::Afficher(Compteur, texte);
    Compteur->setToolTip(texte);
    Compteur->setAccessibleName(texte);
    StylesControles::DefinirCouleurTexte(Compteur, Theme::CouleurAvertissement());
}

void CadreListe::MettreAJourBoutons()
{
    const bool selection = LigneChoisie();
    BoutonModifier->setEnabled(selection);
    BoutonSupprimer->setEnabled(selection);
}

QString CadreListe::Affichable(const QString &texte)
{
    return NormalisationTexte::TexteAffichable(texte);
}

bool CadreListe::Confirmer(
    const QString &message, const QString &explication, Dialogues::Icone icone, const QString &action)
{
    Dialogues::MessageDialogue question;
    question.Message = message;
    question.Explication = explication;
    question.Symbole = icone;
    question.TexteAction = action;
    question.TexteAnnuler = u"Annuler"_s;
    question.ParDefaut = Dialogues::Bouton::Annuler;
    return Dialogues::Courant().Demander(this, question) == Dialogues::Bouton::Action;
}

void CadreListe::Imprimer()
{
    const qsizetype n = NombreAffiches();
    if (n == 0) {
        Dialogues::Courant().Message(
            this, u"Il n'y a rien à imprimer : aucun "_s + mDisposition.Singulier + u" n'est affiché."_s);
        return;
    }

    // The worker builds the report from copies of the rows shown, their texts as stored, in the order shown.
    struct Contenu
    {
        QString Titre;
        QString SousTitre;
        QStringList Entetes;
        QList<double> Largeurs;
        QList<QStringList> Lignes;
        std::optional<std::pair<QString, QString>> Total;
    };
    auto contenu = std::make_shared<Contenu>();
    contenu->Titre = mDisposition.Titre;
    contenu->SousTitre = SousTitreImpression();
    contenu->Entetes = mDisposition.Entetes;
    contenu->Largeurs = mDisposition.LargeursImpression;
    contenu->Lignes.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        contenu->Lignes.append(TextesLigne(i));
    contenu->Total = TotalImpression();

    ImpressionFond::Impression impression;
    impression.Construire = [contenu] {
        auto rapport = std::make_unique<RapportPdf>(contenu->Titre, contenu->SousTitre);
        rapport->DefinirColonnes(contenu->Entetes, contenu->Largeurs);
        for (const QStringList &cellules : std::as_const(contenu->Lignes))
            rapport->AjouterLigne(cellules);
        if (contenu->Total)
            rapport->AjouterTotal(contenu->Total->first, contenu->Total->second);
        contenu->Lignes.clear();
        return rapport;
    };
    impression.TitreDialogue = u"Enregistrer la liste des "_s + mDisposition.Pluriel;
    impression.NomPropose = mDisposition.NomPropose;
    impression.Enregistre = [this](const QString &fichier, const RapportPdf &rapport) {
        DocumentEnregistre(fichier, rapport.NombreDeLignes());
    };
    impression.Etat = [this] { MettreAJourImpression(); };
    ImpressionFond::Imprimer(this, *mImpression, std::move(impression));
}

void CadreListe::MettreAJourImpression()
{
    const bool enCours = mImpression->EnCours();
    // The window's own focus, also while a dialog over it is active: the save starts as the save-file dialog
    // closes, before the window system has given the window its activation back, and disabling "Imprimer" then
    // would move the window's focus on to "Fermer" (where the next Enter closes the window) or leave it nowhere.
    if (enCours) {
        if (focusWidget() == BoutonImprimer)
            mFocusEnAttente.Placer(NombreAffiches() > 0 ? static_cast<QWidget *>(Liste) : ChampRecherche);
        BoutonImprimer->setEnabled(false);
        setCursor(Qt::WaitCursor);
        return;
    }
    BoutonImprimer->setEnabled(true);
    unsetCursor();
    mFocusEnAttente.Replacer(BoutonImprimer);
    mFocusEnAttente = FocusPlace();
}
