#include "ui/clients/WndDossiers.h"

#include "outputs/RapportPdf.h"
#include "platform/OuvreurSysteme.h"
#include "records/Erreurs.h"
#include "storage/DossierRepository.h"
#include "storage/Environnement.h"
#include "ui/clients/ModeleTableau.h"
#include "ui/clients/OutilsFenetres.h"
#include "ui/clients/VueListe.h"
#include "ui/common/CurseurAttente.h"
#include "ui/common/Dialogues.h"
#include "ui/common/FabriqueFenetres.h"
#include "ui/common/StylesControles.h"
#include "ui/common/Theme.h"

#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace OutilsFenetres;

WndDossiers::WndDossiers(QWidget *parent)
    : QDialog(parent)
    , mListe(
          [](const Dossier &d) {
              return QStringList {d.RaisonSociale, d.CompteAttente};
          },
          &WndDossiers::CleTri)
{
    setObjectName(u"WndDossiers"_s);
    PreparerCadre(this, u"Dossiers clients"_s, 810, 540);

    TitreEcran = CreerLibelle(this, u"TitreEcran"_s, u"Dossiers clients"_s, 16, 16, 778, 36);
    ChampRecherche = CreerChamp(this, u"ChampRecherche"_s, 16, 54, 290, 30);
    ChampRecherche->setPlaceholderText(u"Rechercher un dossier"_s);
    // Spans the search field's height (first drawn 60, 28) so that both texts stand on one line.
    Compteur = CreerLibelle(this, u"Compteur"_s, QString(), 318, 54, 476, 30);
    Liste = new VueListe(this);
    Liste->setObjectName(u"Liste"_s);
    Liste->setGeometry(16, 96, 778, 382);
    // Wider than first drawn (360), still centred over the list: each sentence keeps to one line.
    MessageVide = CreerLibelle(this, u"MessageVide"_s, QString(), 175, 267, 460, 56, true);
    MessageVide->setAlignment(Qt::AlignCenter);
    MessageVide->hide();
    BoutonNouveau = CreerBouton(this, u"BoutonNouveau"_s, u"Nouveau"_s, 16, 490, 140, 34);
    BoutonModifier = CreerBouton(this, u"BoutonModifier"_s, u"Modifier"_s, 164, 490, 140, 34);
    BoutonSupprimer = CreerBouton(this, u"BoutonSupprimer"_s, u"Supprimer"_s, 312, 490, 140, 34);
    BoutonImprimer = CreerBouton(this, u"BoutonImprimer"_s, u"Imprimer"_s, 460, 490, 140, 34);
    BoutonFermer = CreerBouton(this, u"BoutonFermer"_s, u"Fermer"_s, 654, 490, 140, 34);
    BoutonFermer->setDefault(true);

    setTabOrder(ChampRecherche, Liste);
    setTabOrder(Liste, BoutonNouveau);
    setTabOrder(BoutonNouveau, BoutonModifier);
    setTabOrder(BoutonModifier, BoutonSupprimer);
    setTabOrder(BoutonSupprimer, BoutonImprimer);
    setTabOrder(BoutonImprimer, BoutonFermer);

    mModele = new ModeleTableau(
        {u"Raison sociale"_s, u"Compte d'attente"_s, u"Journaux"_s, u"Règles"_s, u"État"_s},
        [this] { return mListe.NombreAffiches(); },
        [this](qsizetype ligne, int colonne) { return TexteCellule(mListe.Affiche(ligne), colonne); }, this);
    Liste->setModel(mModele);
    MessageVide->raise();

    connect(ChampRecherche, &QLineEdit::textChanged, this, &WndDossiers::ChampRecherche_TextChanged);
    connect(Liste->horizontalHeader(), &QHeaderView::sectionClicked, this,
        [this](int colonne) { Liste_HeaderPressed(colonne); });
    connect(Liste->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &WndDossiers::Liste_SelectionChanged);
    connect(Liste, &QAbstractItemView::doubleClicked, this, &WndDossiers::Liste_DoublePressed);
    connect(BoutonNouveau, &QPushButton::clicked, this, &WndDossiers::BoutonNouveau_Pressed);
    connect(BoutonModifier, &QPushButton::clicked, this, &WndDossiers::BoutonModifier_Pressed);
    connect(BoutonSupprimer, &QPushButton::clicked, this, &WndDossiers::BoutonSupprimer_Pressed);
    connect(BoutonImprimer, &QPushButton::clicked, this, &WndDossiers::BoutonImprimer_Pressed);
    connect(BoutonFermer, &QPushButton::clicked, this, &WndDossiers::BoutonFermer_Pressed);
}

void WndDossiers::showEvent(QShowEvent *evenement)
{
    if (!mOuvert) {
        mOuvert = true;
        Event_Opening();
    }
    QDialog::showEvent(evenement);
}

void WndDossiers::ChampRecherche_TextChanged()
{
    Rafraichir();
}

bool WndDossiers::Liste_HeaderPressed(qint64 colonne)
{
    mListe.CliquerColonne(colonne);
    Rafraichir();
    return true;
}

void WndDossiers::Liste_SelectionChanged()
{
    MettreAJourBoutons();
}

void WndDossiers::Liste_DoublePressed()
{
    if (DossierSelectionne())
        Modifier();
}

void WndDossiers::BoutonNouveau_Pressed()
{
    if (FabriqueFenetres::Courante().SaisirDossier(nullptr, std::nullopt))
        Recharger();
}

void WndDossiers::BoutonModifier_Pressed()
{
    Modifier();
}

void WndDossiers::BoutonSupprimer_Pressed()
{
    Supprimer();
}

void WndDossiers::BoutonImprimer_Pressed()
{
    Imprimer();
}

void WndDossiers::BoutonFermer_Pressed()
{
    reject();
}

void WndDossiers::Event_Opening()
{
    setWindowTitle(u"Dossiers clients"_s);
    StylesControles::DefinirCouleurFond(this, Theme::CouleurFond());
    mListe.DefinirTri(0, false);
    AppliquerTheme();
    PreparerListe();
    Recharger();
}

void WndDossiers::AppliquerTheme()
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

void WndDossiers::PreparerListe()
{
    // The suspense account's column is wider than first drawn (20 %, taken from the company name's 45 %): its
    // title needs 171 pixels in the fonts used here.
    Liste->DefinirColonnes({42, 23, 12, 12, 11}, 28);
}

void WndDossiers::Recharger()
{
    DossierRepository depot(Environnement::Base);
    mListe.Charger(depot.ListerAvecComptages(true));
    if (!depot.DerniereErreur().isEmpty())
        Dialogues::Courant().Message(
            this, u"Les dossiers n'ont pas pu être lus.\n\n"_s + depot.DerniereErreur());
    Rafraichir();
}

void WndDossiers::Rafraichir()
{
    mListe.Rafraichir(ChampRecherche->text());
    mModele->Recharger();
    Liste->clearSelection();
    MettreAJourEtatVide();
    MettreAJourCompteur();
    MettreAJourBoutons();
}

void WndDossiers::MettreAJourEtatVide()
{
    switch (mListe.Etat()) {
    case ListeAffichee<Dossier>::EtatVide::Rempli:
        MessageVide->hide();
        return;
    case ListeAffichee<Dossier>::EtatVide::AucunEnregistrement:
        MessageVide->setText(u"Aucun dossier enregistré.\nUtilisez le bouton Nouveau pour en créer un."_s);
        break;
    case ListeAffichee<Dossier>::EtatVide::AucunResultat:
        MessageVide->setText(u"Aucun dossier ne correspond à cette recherche."_s);
        break;
    }
    MessageVide->show();
}

void WndDossiers::MettreAJourCompteur()
{
    Compteur->setText(mListe.Compteur(u"dossier"_s, u"dossiers"_s));
}

void WndDossiers::MettreAJourBoutons()
{
    const bool selection = DossierSelectionne().has_value();
    BoutonModifier->setEnabled(selection);
    BoutonSupprimer->setEnabled(selection);
}

std::optional<Dossier> WndDossiers::DossierSelectionne() const
{
    if (const Dossier *dossier = mListe.Selectionne(Liste->LigneSelectionnee()))
        return *dossier;
    return std::nullopt;
}

void WndDossiers::Modifier()
{
    const std::optional<Dossier> dossier = DossierSelectionne();
    if (!dossier)
        return;
    if (FabriqueFenetres::Courante().SaisirDossier(nullptr, dossier))
        Recharger();
}

void WndDossiers::Supprimer()
{
    const std::optional<Dossier> d = DossierSelectionne();
    if (!d)
        return;

    DossierRepository depot(Environnement::Base);
    const qint64 ecritures = depot.CompterEcrituresHistoriques(d->Id);

    QStringList details;
    if (d->NbJournaux > 0)
        details.append(u"  - "_s + QString::number(d->NbJournaux) + u" journal(aux) de banque"_s);
    if (d->NbRegles > 0)
        details.append(u"  - "_s + QString::number(d->NbRegles) + u" règle(s) de ventilation"_s);
    if (ecritures > 0)
        details.append(u"  - "_s + QString::number(ecritures) + u" écriture(s) d'historique"_s);
    else if (ecritures < 0)
        details.append(u"  - un historique d'écritures dont le volume n'a pas pu être déterminé"_s);

    QStringList lignes {u"Supprimer le dossier "_s + d->RaisonSociale + u" ?"_s, QString()};
    if (!details.isEmpty()) {
        lignes.append(u"Seront également supprimés définitivement :"_s);
        lignes.append(details);
        lignes.append(QString());
    }
    lignes.append(u"Cette suppression est irréversible."_s);

    Dialogues::MessageDialogue confirmation;
    confirmation.Message = u"Supprimer ce dossier ?"_s;
    confirmation.Explication = lignes.join(u'\n');
    confirmation.Symbole = Dialogues::Icone::Attention;
    confirmation.TexteAction = u"Supprimer"_s;
    confirmation.TexteAnnuler = u"Annuler"_s;
    confirmation.ParDefaut = Dialogues::Bouton::Annuler;
    if (Dialogues::Courant().Demander(this, confirmation) != Dialogues::Bouton::Action)
        return;

    if (!depot.Supprimer(d->Id)) {
        Dialogues::Courant().Message(this, u"La suppression a échoué.\n\n"_s + depot.DerniereErreur());
        return;
    }
    Environnement::JournaliserInfo(u"Dossier supprimé, identifiant "_s + QString::number(d->Id) + u", avec "_s
        + QString::number(d->NbJournaux) + u" journaux et "_s + QString::number(d->NbRegles) + u" règles."_s);
    Recharger();
}

void WndDossiers::Imprimer()
{
    const qsizetype n = mListe.NombreAffiches();
    if (n == 0) {
        Dialogues::Courant().Message(this, u"Il n'y a rien à imprimer : aucun dossier n'est affiché."_s);
        return;
    }

    const QString recherche = ChampRecherche->text().trimmed();
    QString sousTitre = QString::number(n) + u" dossier(s)"_s;
    if (!recherche.isEmpty())
        sousTitre += u" sur "_s + QString::number(mListe.NombreTous()) + u" — recherche : "_s + recherche;

    std::unique_ptr<RapportPdf> rapport;
    CurseurAttente attente;
    try {
        rapport = std::make_unique<RapportPdf>(u"Dossiers clients"_s, sousTitre);
        rapport->DefinirColonnes(
            {u"Raison sociale"_s, u"Compte d'attente"_s, u"Journaux"_s, u"Règles"_s, u"État"_s},
            {44, 20, 12, 12, 12});
        qint64 journaux = 0;
        qint64 regles = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const Dossier &d = mListe.Affiche(i);
            rapport->AjouterLigne({d.RaisonSociale, d.CompteAttente, QString::number(d.NbJournaux),
                QString::number(d.NbRegles), d.Actif ? u"Actif"_s : u"Inactif"_s});
            journaux += d.NbJournaux;
            regles += d.NbRegles;
        }
        rapport->AjouterTotal(u"Total"_s,
            QString::number(journaux) + u" journaux, "_s + QString::number(regles) + u" règles"_s);
    } catch (const Erreur &e) {
        attente.Retablir();
        Dialogues::Courant().Message(this, u"La préparation du document a échoué.\n\n"_s + e.Message());
        return;
    } catch (const std::exception &e) {
        attente.Retablir();
        Dialogues::Courant().Message(
            this, u"La préparation du document a échoué.\n\n"_s + QString::fromUtf8(e.what()));
        return;
    }
    attente.Retablir();

    const QString fichier = Dialogues::Courant().ChoisirFichierAEnregistrer(
        this, u"Enregistrer la liste des dossiers"_s, u"dossiers_clients.pdf"_s);
    if (fichier.isEmpty())
        return;
    bool enregistre = false;
    {
        const CurseurAttente enregistrement;
        enregistre = rapport->Enregistrer(fichier);
    }
    if (!enregistre) {
        Dialogues::Courant().Message(this, u"L'enregistrement a échoué.\n\n"_s + rapport->DerniereErreur());
        return;
    }
    Environnement::JournaliserInfo(
        u"Liste des dossiers imprimée : "_s + QString::number(rapport->NombreDeLignes()) + u" lignes."_s);

    const QString chemin = QDir::toNativeSeparators(fichier);
    Dialogues::MessageDialogue suite;
    suite.Message = u"Le document a été enregistré."_s;
    suite.Explication = chemin;
    suite.TexteAction = u"Ouvrir"_s;
    suite.TexteAnnuler = u"Fermer"_s;
    suite.ParDefaut = Dialogues::Bouton::Annuler;
    if (Dialogues::Courant().Demander(this, suite) != Dialogues::Bouton::Action)
        return;
    if (!OuvreurSysteme::OuvrirFichier(fichier))
        Dialogues::Courant().Message(
            this, u"Le document n'a pas pu être ouvert automatiquement.\n\n"_s + chemin);
}

QString WndDossiers::TexteCellule(const Dossier &dossier, int colonne)
{
    switch (colonne) {
    case 0:
        return dossier.RaisonSociale;
    case 1:
        return dossier.CompteAttente;
    case 2:
        return QString::number(dossier.NbJournaux);
    case 3:
        return QString::number(dossier.NbRegles);
    case 4:
        return dossier.Actif ? u"Actif"_s : u"Inactif"_s;
    default:
        return {};
    }
}

ListeAffichee<Dossier>::CleTri WndDossiers::CleTri(const Dossier &dossier, qint64 colonne)
{
    switch (colonne) {
    case 1:
        return {0, dossier.CompteAttente};
    case 2:
        return {dossier.NbJournaux, {}};
    case 3:
        return {dossier.NbRegles, {}};
    case 4:
        return {dossier.Actif ? 0 : 1, {}};
    default:
        return {0, dossier.RaisonSociale};
    }
}
