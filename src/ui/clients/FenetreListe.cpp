#include "ui/clients/FenetreListe.h"

#include "outputs/RapportPdf.h"
#include "records/Erreurs.h"
#include "records/NormalisationTexte.h"
#include "storage/Environnement.h"
#include "ui/clients/CadreListe.h"
#include "ui/clients/LignesListe.h"
#include "ui/clients/OutilsFenetres.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/common/apparence/StylesControles.h"
#include "ui/common/apparence/Theme.h"
#include "ui/common/attente/AttenteFenetre.h"
#include "ui/common/attente/ImpressionFond.h"
#include "ui/common/attente/LectureSansAttente.h"
#include "ui/common/attente/TacheFond.h"

#include <QApplication>
#include <QBoxLayout>
#include <QScopeGuard>
#include <algorithm>
#include <memory>
#include <utility>

using namespace Qt::Literals::StringLiterals;
using namespace OutilsFenetres;

FenetreListe::FenetreListe(Disposition disposition, LignesListe &lignes, QWidget *parent)
    : DialogueOuvrant(parent)
    , mDisposition(std::move(disposition))
    , mLignes(lignes)
    , mLecture(std::make_unique<LectureSansAttente>(this))
    , mImpression(std::make_unique<TacheFond>(this))
    , mCadre(new CadreListe(mDisposition.Cadre, this))
{
    setObjectName(mDisposition.Nom);
    PreparerCadre(this, mDisposition.Cadre.Titre, mDisposition.Taille.width(), mDisposition.Taille.height());
    auto *fond = new QVBoxLayout(this);
    fond->setContentsMargins(0, 0, 0, 0);
    fond->addWidget(mCadre);
    SuivreLecture(*mLecture);

    connect(mCadre, &CadreListe::RechercheModifiee, this, &FenetreListe::ChampRecherche_TextChanged);
    connect(mCadre, &CadreListe::ColonneCliquee, this, [this](int colonne) { Liste_HeaderPressed(colonne); });
    connect(mCadre, &CadreListe::SelectionModifiee, this, &FenetreListe::Liste_SelectionChanged);
    connect(mCadre, &CadreListe::LigneActivee, this, &FenetreListe::Liste_DoublePressed);
    connect(mCadre, &CadreListe::NouveauPresse, this, [this] { Agir([this] { BoutonNouveau_Pressed(); }); });
    connect(mCadre, &CadreListe::ModifierPresse, this, &FenetreListe::BoutonModifier_Pressed);
    connect(mCadre, &CadreListe::SupprimerPresse, this, &FenetreListe::BoutonSupprimer_Pressed);
    connect(mCadre, &CadreListe::ImprimerPresse, this, &FenetreListe::BoutonImprimer_Pressed);
    connect(mCadre, &CadreListe::FermerPresse, this, &FenetreListe::BoutonFermer_Pressed);
}

void FenetreListe::SuivreLecture(LectureSansAttente &lecture)
{
    lecture.DefinirSuivi([this](LectureSansAttente::Etat etat, const QString &) {
        // A read that waited over half a second, or failed, is shown waiting: its end is said (DireFinLecture).
        mLectureMontree = mLectureMontree || etat != LectureSansAttente::Etat::Lue;
        MettreAJourEtatVide();
        MettreAJourCompteur();
    });
}

QString FenetreListe::EchecLecture() const
{
    return mLecture->Erreur();
}

FenetreListe::~FenetreListe() = default;

bool FenetreListe::ImpressionEnCours() const
{
    return mImpression->EnCours();
}

bool FenetreListe::LectureEnCours() const
{
    return mLecture->EnCours();
}

void FenetreListe::done(int resultat)
{
    QDialog::done(resultat);
    mLecture->Abandonner();
    mSuite.reset();
    mImpression->Abandonner();
    MettreAJourImpression();
}

void FenetreListe::ChampRecherche_TextChanged()
{
    Rafraichir();
}

bool FenetreListe::Liste_HeaderPressed(qint64 colonne)
{
    mLignes.CliquerColonne(colonne);
    Rafraichir();
    return true;
}

void FenetreListe::Liste_SelectionChanged()
{
    if (!mReponseTardive)
        MettreAJourBoutons();
}

void FenetreListe::Liste_DoublePressed()
{
    if (mLignes.LigneChoisie())
        Agir([this] { Modifier(); });
}

void FenetreListe::BoutonModifier_Pressed()
{
    Agir([this] { Modifier(); });
}

void FenetreListe::BoutonSupprimer_Pressed()
{
    Agir([this] { Supprimer(); });
}

void FenetreListe::Agir(const std::function<void()> &action)
{
    // The record acted on, then the rows after and before it in the order shown: a modified or deactivated record
    // is selected again where the sort now puts it; in place of a deleted one, or of one that the search now
    // hides, the row that followed it, else the one before.
    const qsizetype ligne = mCadre->LigneSelectionnee();
    QList<qint64> enregistrements;
    if (ligne >= 0) {
        for (const qsizetype l : {ligne, ligne + 1, ligne - 1}) {
            if (l >= 0 && l < mLignes.NombreAffiches())
                enregistrements.append(mLignes.IdLigne(l));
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
        suite.Placer(mCadre->PlaceSuite());
        mSuite = SuiteAction {enregistrements, ligne, mCree, IdChoisi(), mCadre->Recherche(), suite};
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
    mCadre->PlaceSuite()->setFocus(Qt::OtherFocusReason);
}

bool FenetreListe::EstAffiche(qint64 id)
{
    const qsizetype place = mLignes.PlaceEnregistrement(id);
    return place >= 0 && place < mLignes.NombreAffiches() && mLignes.IdLigne(place) == id;
}

void FenetreListe::MontrerCree(qint64 id)
{
    // "Modifier" and "Supprimer" act on the selected row: a new record that the search hides is never replaced by
    // another one in the selection. The search is cleared so that the new record shows, and the counter says
    // why the rows changed.
    if (!EstAffiche(id) && !mCadre->Recherche().isEmpty()) {
        mCadre->EffacerRecherche();
        if (EstAffiche(id))
            mCadre->AfficherCompteur(mLignes.TexteCompteur() + u" — recherche effacée pour montrer le "_s
                + mDisposition.Singulier + u" créé"_s);
    }
    if (EstAffiche(id))
        ChoisirLigne(mLignes.PlaceEnregistrement(id));
    else
        mCadre->ViderSelection();
}

void FenetreListe::SelectionnerApres(const QList<qint64> &enregistrements, qsizetype ligne)
{
    const qsizetype n = mLignes.NombreAffiches();
    if (n == 0)
        return;
    for (const qint64 id : enregistrements) {
        const qsizetype place = mLignes.PlaceEnregistrement(id);
        if (place >= 0 && place < n && mLignes.IdLigne(place) == id) {
            ChoisirLigne(place);
            return;
        }
    }
    const qsizetype place
        = enregistrements.isEmpty() ? -1 : mLignes.PlaceEnregistrement(enregistrements.first());
    if (place >= 0)
        ChoisirLigne(std::min(place, n - 1));
    else if (ligne >= 0)
        ChoisirLigne(std::min(ligne, n - 1));
}

void FenetreListe::ChoisirLigne(qsizetype ligne)
{
    // The answer of a late read selects a row of a list that the user may not be in: its current row then moves
    // with it unannounced.
    mCadre->ChoisirLigne(ligne, mReponseTardive);
}

std::optional<qint64> FenetreListe::IdChoisi() const
{
    if (!mLignes.LigneChoisie())
        return std::nullopt;
    return mLignes.IdLigne(mCadre->LigneSelectionnee());
}

void FenetreListe::BoutonImprimer_Pressed()
{
    Imprimer();
}

void FenetreListe::BoutonFermer_Pressed()
{
    reject();
}

void FenetreListe::Event_Opening()
{
    setWindowTitle(mDisposition.Cadre.Titre);
    StylesControles::DefinirCouleurFond(this, Theme::CouleurFond());
    mLignes.RemettreTri();
    AppliquerTheme();
    PreparerListe();
    LireALOuverture();
    // Read on a worker while a commit holds the database: the window says that it reads until the answer comes.
    if (!mLu)
        Rafraichir();
}

void FenetreListe::AppliquerTheme()
{
    mCadre->AppliquerTheme();
}

void FenetreListe::PreparerListe()
{
    // The list asks the window for its rows, which the window's own part answers only once it is built.
    mCadre->DefinirLignes([this] { return mLignes.NombreAffiches(); },
        [this](qsizetype ligne, int colonne) { return mLignes.TexteCellule(ligne, colonne); });
}

void FenetreListe::DetacherLignes()
{
    mImpression->Abandonner();
    mCadre->DetacherLignes();
}

void FenetreListe::Recharger()
{
    ++mLectures;
    // A read still under way answers for what the window showed before: this one replaces it, with its action's
    // selection.
    mLecture->Abandonner();
    mSuite.reset();
    Lire();
}

void FenetreListe::Lue(const QString &erreur, std::optional<qint64> choisi, bool tardive)
{
    mLu = true;
    if (!erreur.isEmpty())
        Dialogues::Courant().Message(
            this, u"Les "_s + mDisposition.Pluriel + u" n'ont pas pu être lus.\n\n"_s + erreur);
    if (tardive)
        MontrerReponseTardive(choisi);
    else
        Rafraichir();
    DireFinLecture();
}

void FenetreListe::MontrerReponseTardive(std::optional<qint64> choisi)
{
    std::optional<SuiteAction> suite = std::exchange(mSuite, std::nullopt);
    // The rows are replaced and the selection made before the row buttons follow it: cleared on the way, they
    // would be disabled a moment and hand a focus they hold on to the next button.
    mReponseTardive = true;
    const auto fin = qScopeGuard([this] { mReponseTardive = false; });
    mLignes.Rafraichir(mCadre->Recherche());
    mCadre->RechargerLignes();
    MettreAJourEtatVide();
    MettreAJourCompteur();
    const bool actionSuivie = suite && suite->Choisi == choisi && suite->Recherche == mCadre->Recherche();
    if (actionSuivie && suite->Cree)
        MontrerCree(*suite->Cree);
    else if (actionSuivie)
        SelectionnerApres(suite->Enregistrements, suite->Ligne);
    else if (choisi && EstAffiche(*choisi))
        ChoisirLigne(mLignes.PlaceEnregistrement(*choisi));
    mReponseTardive = false;
    // A row button that has the focus and now has no row to act on: the focus goes where an action leaves it,
    // rather than on to "Imprimer", where the next Enter would print. After an action, the focus it placed and
    // the user left there goes where the action would have placed it with the answer.
    QWidget *place = mCadre->PlaceSuite();
    if (mCadre->FocusSurBoutonLigne() && !mLignes.LigneChoisie())
        place->setFocus(Qt::OtherFocusReason);
    else if (suite)
        suite->Focus.Replacer(place);
    MettreAJourBoutons();
}

void FenetreListe::DireFinLecture()
{
    if (mLecture->EnCours() || !std::exchange(mLectureMontree, false))
        return;
    if (QWidget *focus = QApplication::focusWidget(); focus && focus->window() == window())
        Accessibilite::Annoncer(focus, mCadre->EtatAffiche().simplified());
}

void FenetreListe::RechargerApresCreation(qint64 id)
{
    Recharger();
    mCree = id;
}

void FenetreListe::Rafraichir()
{
    mLignes.Rafraichir(mCadre->Recherche());
    mCadre->RechargerLignes();
    MettreAJourEtatVide();
    MettreAJourCompteur();
    MettreAJourBoutons();
}

QString FenetreListe::TexteAucuneLigne() const
{
    if (mLignes.NombreTous() == 0)
        return mDisposition.AucunEnregistrement + u"\nUtilisez le bouton Nouveau pour en créer un."_s;
    return u"Aucun "_s + mDisposition.Singulier + u" ne correspond à cette recherche."_s;
}

void FenetreListe::MettreAJourEtatVide()
{
    if (mLignes.NombreAffiches() > 0) {
        mCadre->CacherMessageVide();
        return;
    }
    // Until the opening's read has answered, nothing tells that there is no record.
    const QString echec = EchecLecture();
    if (!echec.isEmpty())
        mCadre->MontrerMessageVide(LectureSansAttente::TexteEchec(echec));
    else
        mCadre->MontrerMessageVide(
            mLu ? TexteAucuneLigne() : u"Lecture des "_s + mDisposition.Pluriel + u"…"_s);
}

void FenetreListe::MettreAJourCompteur()
{
    // Over rows already shown, the failure of the read that should replace them is said where they are counted.
    const QString echec = mLignes.NombreAffiches() > 0 ? EchecLecture() : QString();
    if (!echec.isEmpty())
        mCadre->AfficherEchec(LectureSansAttente::TexteEchec(echec));
    // Nor is the count of rows that a read under way replaces (another filter chosen) shown beside it.
    else if (mLignes.NombreAffiches() > 0 && mLecture->EnCours())
        mCadre->AfficherCompteur(u"Lecture en cours…"_s);
    else
        mCadre->AfficherCompteur(mLignes.TexteCompteur());
}

void FenetreListe::MettreAJourBoutons()
{
    mCadre->ActiverBoutonsLigne(mLignes.LigneChoisie());
}

QString FenetreListe::Affichable(const QString &texte)
{
    return NormalisationTexte::TexteAffichable(texte);
}

bool FenetreListe::Confirmer(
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

bool FenetreListe::SupprimerSurFil(
    const std::function<bool()> &supprimer, const std::function<QString()> &erreur)
{
    AttenteFenetre::Enregistrement enregistrement(this);
    if (!AttenteFenetre::AttendreSurFil(this, supprimer)) {
        Environnement::JournaliserErreur(erreur());
        Dialogues::Courant().Message(
            this, u"La suppression a échoué.\n\n"_s + enregistrement.TexteEchec(erreur()));
        return false;
    }
    enregistrement.Reussi();
    return true;
}

void FenetreListe::Imprimer()
{
    const qsizetype n = mLignes.NombreAffiches();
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
    contenu->Titre = mDisposition.Cadre.Titre;
    contenu->SousTitre = SousTitreImpression();
    contenu->Entetes = mDisposition.Cadre.Entetes;
    contenu->Largeurs = mDisposition.LargeursImpression;
    contenu->Lignes.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        contenu->Lignes.append(mLignes.TextesLigne(i));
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

void FenetreListe::MettreAJourImpression()
{
    const bool enCours = mImpression->EnCours();
    mCadre->SuivreImpression(enCours);
    if (enCours)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}
