/*
 * Builds and lays out the frame of a list window: a title, a search row with its counter, a table
 * view fed by a ModeleTableau made from the caller's row-count and cell-text functions, an
 * empty-state label floating over the view, and a row of buttons. User actions leave only as
 * signals, and the caller sets what is shown through the counter, failure, empty-message and
 * button calls. Each DefinirLignes replaces the model and its selection model, so
 * SelectionModifiee is connected again each time. ChoisirLigne uses the view's model, so it needs
 * DefinirLignes to have run first. The focus order is built once by the constructor and again by
 * AjouterFiltre, and an event filter on the list keeps the empty-state label over it.
 */
#include "ui/clients/CadreListe.h"

#include "ui/clients/OutilsFenetres.h"
#include "ui/clients/VueListe.h"
#include "ui/common/ListeClavier.h"
#include "ui/common/ToucheEntree.h"
#include "ui/common/apparence/StylesControles.h"
#include "ui/common/apparence/TexteAbrege.h"
#include "ui/common/apparence/Theme.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <utility>

using namespace Qt::Literals::StringLiterals;
using namespace OutilsFenetres;

namespace {

// Sizes and gaps of the frame, in pixels: the margin around it, the title's height, the search row's height, the
// counter's height on its own line, the gap above the buttons and the buttons' size.
constexpr int Marge = 16;
constexpr int HauteurTitre = 36;
constexpr int HauteurLigne = 30;
constexpr int HauteurCompteurSeul = 25;
constexpr int Ecart = 12;
constexpr QSize TailleBouton {140, 34};
// The empty-state message stands this far below the list's centre: over the rows, under the header.
constexpr int DecalageMessage = 8;

QPushButton *Bouton(QWidget *parent, const QString &nom, const QString &texte)
{
    // The position given here is a placeholder, since the layout places the button; the fixed size
    // keeps the layout from stretching it.
    QPushButton *bouton = CreerBouton(parent, nom, texte, 0, 0, TailleBouton.width(), TailleBouton.height());
    bouton->setFixedSize(TailleBouton);
    return bouton;
}

} // namespace

CadreListe::CadreListe(Disposition disposition, QWidget *parent)
    : QWidget(parent)
    , mDisposition(std::move(disposition))
{
    const Disposition &d = mDisposition;
    TitreEcran = CreerLibelle(this, u"TitreEcran"_s, d.Titre, 0, 0, 0, HauteurTitre);
    TitreEcran->setFixedHeight(HauteurTitre);
    ChampRecherche = CreerChamp(this, u"ChampRecherche"_s, 0, 0, d.LargeurRecherche, HauteurLigne);
    ChampRecherche->setFixedSize(d.LargeurRecherche, HauteurLigne);
    ChampRecherche->setPlaceholderText(d.IndiceRecherche);
    // No label beside the search field: its name says what it holds.
    ChampRecherche->setAccessibleName(u"Recherche"_s);
    Compteur = CreerLibelle(this, u"Compteur"_s, QString(), 0, 0, 0, HauteurLigne);
    // On a line of its own the counter takes 25 pixels instead of the search row's 30.
    Compteur->setFixedHeight(d.CompteurSousRecherche ? HauteurCompteurSeul : HauteurLigne);
    Liste = new VueListe(this);
    Liste->setObjectName(u"Liste"_s);
    Liste->setAccessibleName(d.Titre);
    Liste->installEventFilter(this);
    // Reached from the keyboard with nothing selected, the list selects a row that the buttons can act on.
    ListeClavier::ChoisirALArrivee(Liste);
    // Over the list, outside the layout: placed whenever the list moves or changes size.
    MessageVide = CreerLibelle(this, u"MessageVide"_s, QString(), 0, 0, d.TailleMessageVide.width(),
        d.TailleMessageVide.height(), true);
    MessageVide->setAlignment(Qt::AlignCenter);
    MessageVide->hide();
    BoutonNouveau = Bouton(this, u"BoutonNouveau"_s, u"Nouveau"_s);
    BoutonModifier = Bouton(this, u"BoutonModifier"_s, u"Modifier"_s);
    BoutonSupprimer = Bouton(this, u"BoutonSupprimer"_s, u"Supprimer"_s);
    BoutonImprimer = Bouton(this, u"BoutonImprimer"_s, u"Imprimer"_s);
    BoutonFermer = Bouton(this, u"BoutonFermer"_s, u"Fermer"_s);
    BoutonFermer->setDefault(true);

    auto *colonne = new QVBoxLayout(this);
    colonne->setContentsMargins(Marge, Marge, Marge, Marge);
    colonne->setSpacing(0);
    colonne->addWidget(TitreEcran);
    colonne->addSpacing(2);
    mLigneRecherche = new QHBoxLayout;
    mLigneRecherche->setSpacing(0);
    mLigneRecherche->addWidget(ChampRecherche);
    colonne->addLayout(mLigneRecherche);
    // Under the search row, a stretch keeps the field at the left. Beside the field, the counter
    // takes the rest of the row with stretch factor 1.
    if (d.CompteurSousRecherche) {
        mLigneRecherche->addStretch();
        colonne->addSpacing(8);
        colonne->addWidget(Compteur);
        colonne->addSpacing(1);
    } else {
        mLigneRecherche->addSpacing(Ecart);
        mLigneRecherche->addWidget(Compteur, 1);
        colonne->addSpacing(Ecart);
    }
    colonne->addWidget(Liste, 1);
    colonne->addSpacing(Ecart);
    auto *boutons = new QHBoxLayout;
    boutons->setSpacing(8);
    for (QPushButton *bouton : {BoutonNouveau, BoutonModifier, BoutonSupprimer, BoutonImprimer})
        boutons->addWidget(bouton);
    boutons->addStretch();
    boutons->addWidget(BoutonFermer);
    colonne->addLayout(boutons);

    // Return in the search field never closes the window: it takes the user to the rows found.
    ToucheEntree::ProtegerChamp(
        ChampRecherche, BoutonFermer, [this] { ListeClavier::AllerAuxLignes(Liste); });
    // This order has no filter yet. AjouterFiltre calls Ordonner again with its control in front.
    Ordonner(nullptr);

    connect(ChampRecherche, &QLineEdit::textChanged, this, &CadreListe::RechercheModifiee);
    connect(Liste->horizontalHeader(), &QHeaderView::sectionClicked, this, &CadreListe::ColonneCliquee);
    connect(Liste, &QAbstractItemView::doubleClicked, this, &CadreListe::LigneActivee);
    connect(BoutonNouveau, &QPushButton::clicked, this, &CadreListe::NouveauPresse);
    connect(BoutonModifier, &QPushButton::clicked, this, &CadreListe::ModifierPresse);
    connect(BoutonSupprimer, &QPushButton::clicked, this, &CadreListe::SupprimerPresse);
    connect(BoutonImprimer, &QPushButton::clicked, this, &CadreListe::ImprimerPresse);
    connect(BoutonFermer, &QPushButton::clicked, this, &CadreListe::FermerPresse);
}

void CadreListe::AjouterFiltre(QLabel *libelle, QWidget *controle)
{
    libelle->setParent(this);
    controle->setParent(this);
    // Indices 0 to 3 hold the caption, a 6-pixel gap, the control and an Ecart gap, which pushes
    // the search field to index 4. Each call inserts at the front, so a second filter lands before
    // the first.
    mLigneRecherche->insertWidget(0, libelle);
    mLigneRecherche->insertSpacing(1, 6);
    mLigneRecherche->insertWidget(2, controle);
    mLigneRecherche->insertSpacing(3, Ecart);
    Ordonner(controle);
    // The window opens on its filter, the first control of the row.
    controle->setFocus(Qt::OtherFocusReason);
}

void CadreListe::Ordonner(QWidget *premier)
{
    // Keyboard focus order: reading order, from the window's filter when it has one.
    QList<QWidget *> ordre {
        ChampRecherche, Liste, BoutonNouveau, BoutonModifier, BoutonSupprimer, BoutonImprimer, BoutonFermer};
    if (premier)
        ordre.prepend(premier);
    // Each neighbouring pair is chained. With no filter, 7 widgets give 6 setTabOrder calls, from
    // the field through to "Fermer".
    for (qsizetype i = 1; i < ordre.size(); ++i)
        setTabOrder(ordre.at(i - 1), ordre.at(i));
}

bool CadreListe::eventFilter(QObject *objet, QEvent *evenement)
{
    // Move is watched as well as Resize, since a change in the layout above the list can shift it
    // without resizing it. The base filter's result is returned so the event still reaches the
    // list.
    if (objet == Liste && (evenement->type() == QEvent::Resize || evenement->type() == QEvent::Move))
        PlacerMessageVide();
    return QWidget::eventFilter(objet, evenement);
}

void CadreListe::PlacerMessageVide()
{
    const QRect liste = Liste->geometry();
    const QSize taille = mDisposition.TailleMessageVide;
    // For example, a list at (16, 120) of 600 by 400 and a 300 by 60 message give x = 16 + 150 =
    // 166 and y = 120 + 170 + 8 = 298.
    MessageVide->setGeometry(liste.x() + (liste.width() - taille.width()) / 2,
        liste.y() + (liste.height() - taille.height()) / 2 + DecalageMessage, taille.width(),
        taille.height());
    // raise keeps the label stacked above the list it covers.
    MessageVide->raise();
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

void CadreListe::DefinirLignes(ModeleTableau::NombreLignes nombre, ModeleTableau::TexteCellule texte)
{
    // Detaching first means the view never points at the model deleted here.
    DetacherLignes();
    mModele = new ModeleTableau(mDisposition.Entetes, std::move(nombre), std::move(texte), this);
    Liste->setModel(mModele);
    // The new model comes with a new selection model, so the connection is made again for each
    // one.
    connect(Liste->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &CadreListe::SelectionModifiee);
    Liste->DefinirColonnes(mDisposition.Largeurs, 28);
}

void CadreListe::DetacherLignes()
{
    Liste->setModel(nullptr);
    // With no model this does nothing, because deleting nullptr is a no-op.
    delete mModele;
    mModele = nullptr;
}

void CadreListe::RechargerLignes()
{
    if (mModele)
        mModele->Recharger();
    // Clearing the selection emits selectionChanged when rows were selected, and SelectionModifiee
    // follows.
    Liste->clearSelection();
}

QString CadreListe::Recherche() const
{
    return ChampRecherche->text();
}

void CadreListe::EffacerRecherche()
{
    ChampRecherche->clear();
}

qsizetype CadreListe::LigneSelectionnee() const
{
    return Liste->LigneSelectionnee();
}

void CadreListe::ViderSelection()
{
    Liste->clearSelection();
}

void CadreListe::ChoisirLigne(qsizetype ligne, bool discret)
{
    // When the user is in the list, or discretion is not asked, the keyboard path both selects the
    // row and moves the current row.
    if (!discret || Liste->hasFocus()) {
        ListeClavier::ChoisirLigne(Liste, static_cast<int>(ligne));
        return;
    }
    // Qt models index rows by int, hence the casts.
    const QModelIndex index = Liste->model()->index(static_cast<int>(ligne), 0);
    {
        // With signals blocked, moving the current row announces nothing.
        const QSignalBlocker silence(Liste->selectionModel());
        Liste->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
    // The selection itself is made with signals on, so SelectionModifiee still reaches the window.
    Liste->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    Liste->scrollTo(index);
}

void CadreListe::MontrerMessageVide(const QString &texte)
{
    MessageVide->setText(texte);
    // Placing the label before showing it puts it on the list's current geometry.
    PlacerMessageVide();
    MessageVide->show();
}

void CadreListe::CacherMessageVide()
{
    MessageVide->hide();
}

void CadreListe::AfficherCompteur(const QString &texte)
{
    Compteur->setText(texte);
    // Clearing the tooltip and accessible name left by AfficherEchec makes EtatAffiche fall back
    // to the counter's text.
    Compteur->setToolTip(QString());
    Compteur->setAccessibleName(QString());
    StylesControles::DefinirCouleurTexte(Compteur, Theme::CouleurTexteSecondaire());
}

void CadreListe::AfficherEchec(const QString &texte)
{
    TexteAbrege::Afficher(Compteur, texte);
    Compteur->setToolTip(texte);
    Compteur->setAccessibleName(texte);
    // TexteAbrege may shorten the line, so the full failure is kept in the tooltip and the
    // accessible name that EtatAffiche reads.
    StylesControles::DefinirCouleurTexte(Compteur, Theme::CouleurAvertissement());
}

QString CadreListe::EtatAffiche() const
{
    if (!MessageVide->isHidden())
        return MessageVide->text();
    // A non-empty accessible name means a failure is shown: the whole text is returned rather than
    // the shortened one.
    return Compteur->accessibleName().isEmpty() ? Compteur->text() : Compteur->accessibleName();
}

void CadreListe::ActiverBoutonsLigne(bool actifs)
{
    BoutonModifier->setEnabled(actifs);
    BoutonSupprimer->setEnabled(actifs);
}

void CadreListe::ActiverNouveau(bool actif)
{
    BoutonNouveau->setEnabled(actif);
}

void CadreListe::DefinirTexteSupprimer(const QString &texte)
{
    BoutonSupprimer->setText(texte);
}

void CadreListe::SuivreImpression(bool enCours)
{
    // The window's own focus, also while a dialog over it is active: the save starts as the save-file dialog
    // closes, before the window system has given the window its activation back, and disabling "Imprimer" then
    // would move the window's focus on to "Fermer" (where the next Enter closes the window) or leave it nowhere.
    if (enCours) {
        if (window()->focusWidget() == BoutonImprimer)
            mFocusEnAttente.Placer(PlaceSuite());
        BoutonImprimer->setEnabled(false);
        return;
    }
    // Re-enabling the button first lets the waiting focus be put back on it.
    BoutonImprimer->setEnabled(true);
    mFocusEnAttente.Replacer(BoutonImprimer);
    // Resetting to an empty FocusPlace keeps a later end of printing from reusing this place.
    mFocusEnAttente = FocusPlace();
}

QWidget *CadreListe::PlaceSuite() const
{
    // With no model, before DefinirLignes or after DetacherLignes, this counts as no rows and
    // gives the search field.
    const bool lignes = mModele && mModele->rowCount() > 0;
    return lignes ? static_cast<QWidget *>(Liste) : ChampRecherche;
}

bool CadreListe::FocusSurBoutonLigne() const
{
    // The window's own focus widget is used, so the answer holds even while another window is
    // active.
    const QWidget *focus = window()->focusWidget();
    return focus == BoutonModifier || focus == BoutonSupprimer;
}
