#include "ui/clients/WndJournaux.h"

#include "outputs/RapportPdf.h"
#include "records/Erreurs.h"
#include "storage/DossierRepository.h"
#include "storage/Environnement.h"
#include "storage/JournalBanqueRepository.h"
#include "ui/clients/ModeleTableau.h"
#include "ui/clients/OutilsFenetres.h"
#include "ui/clients/VueListe.h"
#include "ui/common/CurseurAttente.h"
#include "ui/common/Dialogues.h"
#include "ui/common/FabriqueFenetres.h"
#include "ui/common/StylesControles.h"
#include "ui/common/Theme.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace OutilsFenetres;

WndJournaux::WndJournaux(QWidget *parent)
    : QDialog(parent)
    , mListe(
          [](const JournalBanque &j) {
              return QStringList {j.NomJournal, j.CodeJournal, j.CompteBanque};
          },
          [this](const JournalBanque &j, qint64 colonne) { return CleTri(j, colonne); })
{
    setObjectName(u"WndJournaux"_s);
    PreparerCadre(this, u"Journaux de banque"_s, 920, 560);

    TitreEcran = CreerLibelle(this, u"TitreEcran"_s, u"Journaux de banque"_s, 16, 16, 888, 36);
    // The caption is wider than first drawn (50) and the pop-up menu starts further right (72), ending where it
    // was drawn: "Dossier" needs 71 pixels in the fonts used here. The caption also spans the pop-up menu's
    // height (first drawn 60, 28) so that both texts stand on one line.
    LibelleFiltre = CreerLibelle(this, u"LibelleFiltre"_s, u"Dossier"_s, 16, 54, 74, 30);
    FiltreDossier = new QComboBox(this);
    FiltreDossier->setObjectName(u"FiltreDossier"_s);
    FiltreDossier->setGeometry(96, 54, 246, 30);
    ChampRecherche = CreerChamp(this, u"ChampRecherche"_s, 354, 54, 270, 30);
    ChampRecherche->setPlaceholderText(u"Nom, code ou compte"_s);
    Compteur = CreerLibelle(this, u"Compteur"_s, QString(), 16, 92, 888, 25);
    Liste = new VueListe(this);
    Liste->setObjectName(u"Liste"_s);
    Liste->setGeometry(16, 118, 888, 380);
    // Wider than first drawn (380), still centred over the list: each sentence keeps to one line.
    MessageVide = CreerLibelle(this, u"MessageVide"_s, QString(), 220, 288, 480, 56, true);
    MessageVide->setAlignment(Qt::AlignCenter);
    MessageVide->hide();
    BoutonNouveau = CreerBouton(this, u"BoutonNouveau"_s, u"Nouveau"_s, 16, 510, 140, 34);
    BoutonModifier = CreerBouton(this, u"BoutonModifier"_s, u"Modifier"_s, 164, 510, 140, 34);
    BoutonSupprimer = CreerBouton(this, u"BoutonSupprimer"_s, u"Supprimer"_s, 312, 510, 140, 34);
    BoutonImprimer = CreerBouton(this, u"BoutonImprimer"_s, u"Imprimer"_s, 460, 510, 140, 34);
    BoutonFermer = CreerBouton(this, u"BoutonFermer"_s, u"Fermer"_s, 764, 510, 140, 34);
    BoutonFermer->setDefault(true);

    setTabOrder(FiltreDossier, ChampRecherche);
    setTabOrder(ChampRecherche, Liste);
    setTabOrder(Liste, BoutonNouveau);
    setTabOrder(BoutonNouveau, BoutonModifier);
    setTabOrder(BoutonModifier, BoutonSupprimer);
    setTabOrder(BoutonSupprimer, BoutonImprimer);
    setTabOrder(BoutonImprimer, BoutonFermer);

    mModele = new ModeleTableau(
        {u"Dossier"_s, u"Nom du journal"_s, u"Code"_s, u"Compte banque"_s, u"Traitements"_s, u"État"_s},
        [this] { return mListe.NombreAffiches(); },
        [this](qsizetype ligne, int colonne) { return TexteCellule(mListe.Affiche(ligne), colonne); }, this);
    Liste->setModel(mModele);
    MessageVide->raise();

    connect(
        FiltreDossier, &QComboBox::currentIndexChanged, this, &WndJournaux::FiltreDossier_SelectionChanged);
    connect(ChampRecherche, &QLineEdit::textChanged, this, &WndJournaux::ChampRecherche_TextChanged);
    connect(Liste->horizontalHeader(), &QHeaderView::sectionClicked, this,
        [this](int colonne) { Liste_HeaderPressed(colonne); });
    connect(Liste->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &WndJournaux::Liste_SelectionChanged);
    connect(Liste, &QAbstractItemView::doubleClicked, this, &WndJournaux::Liste_DoublePressed);
    connect(BoutonNouveau, &QPushButton::clicked, this, &WndJournaux::BoutonNouveau_Pressed);
    connect(BoutonModifier, &QPushButton::clicked, this, &WndJournaux::BoutonModifier_Pressed);
    connect(BoutonSupprimer, &QPushButton::clicked, this, &WndJournaux::BoutonSupprimer_Pressed);
    connect(BoutonImprimer, &QPushButton::clicked, this, &WndJournaux::BoutonImprimer_Pressed);
    connect(BoutonFermer, &QPushButton::clicked, this, &WndJournaux::BoutonFermer_Pressed);
}

void WndJournaux::showEvent(QShowEvent *evenement)
{
    if (!mOuvert) {
        mOuvert = true;
        Event_Opening();
    }
    QDialog::showEvent(evenement);
}

void WndJournaux::FiltreDossier_SelectionChanged()
{
    Recharger();
}

void WndJournaux::ChampRecherche_TextChanged()
{
    Rafraichir();
}

bool WndJournaux::Liste_HeaderPressed(qint64 colonne)
{
    mListe.CliquerColonne(colonne);
    Rafraichir();
    return true;
}

void WndJournaux::Liste_SelectionChanged()
{
    MettreAJourBoutons();
}

void WndJournaux::Liste_DoublePressed()
{
    if (JournalSelectionne())
        Modifier();
}

void WndJournaux::BoutonNouveau_Pressed()
{
    const std::optional<Dossier> d = DossierFiltre();
    if (!d) {
        Dialogues::Courant().Message(this,
            u"Choisissez d'abord un dossier dans la liste déroulante.\n\n"_s
                + u"Un journal de banque appartient toujours à un dossier client précis."_s);
        return;
    }
    if (FabriqueFenetres::Courante().SaisirJournal(nullptr, std::nullopt, d))
        Recharger();
}

void WndJournaux::BoutonModifier_Pressed()
{
    Modifier();
}

void WndJournaux::BoutonSupprimer_Pressed()
{
    Supprimer();
}

void WndJournaux::BoutonImprimer_Pressed()
{
    Imprimer();
}

void WndJournaux::BoutonFermer_Pressed()
{
    reject();
}

void WndJournaux::Event_Opening()
{
    setWindowTitle(u"Journaux de banque"_s);
    StylesControles::DefinirCouleurFond(this, Theme::CouleurFond());
    mListe.DefinirTri(0, false);
    AppliquerTheme();
    PreparerListe();
    ChargerDossiers();
    Recharger();
}

void WndJournaux::AppliquerTheme()
{
    StylerLibelle(TitreEcran, 18, true, Theme::CouleurTexte());
    StylerLibelle(LibelleFiltre, 14, false, Theme::CouleurTexteSecondaire());
    FiltreDossier->setFont(Theme::FonteInterface(14));
    ChampRecherche->setFont(Theme::FonteInterface(14));
    StylerLibelle(Compteur, 12, false, Theme::CouleurTexteSecondaire());
    Liste->setFont(Theme::FonteInterface(14));
    Liste->horizontalHeader()->setFont(Theme::FonteInterface(14));
    StylerLibelle(MessageVide, 14, false, Theme::CouleurTexteSecondaire());
    for (QPushButton *bouton : {BoutonNouveau, BoutonModifier, BoutonSupprimer, BoutonImprimer, BoutonFermer})
        StylesControles::AppliquerBouton(bouton);
}

void WndJournaux::PreparerListe()
{
    // Widths moved from the two name columns (first drawn 26 % each) and the code (10 %) to "Compte banque"
    // (14 %) and "Traitements" (12 %), whose titles need 156 and 116 pixels in the fonts used here.
    Liste->DefinirColonnes({23, 23, 9, 19, 14, 12}, 28);
}

void WndJournaux::ChargerDossiers()
{
    DossierRepository depot(Environnement::Base);
    mDossiers = depot.ListerTous();
    mNomsDossiers.clear();
    for (const Dossier &d : std::as_const(mDossiers)) {
        if (!mNomsDossiers.contains(d.Id))
            mNomsDossiers.insert(d.Id, d.RaisonSociale);
    }
    QStringList noms {u"(dossier supprimé)"_s};
    for (const QString &nom : std::as_const(mNomsDossiers))
        noms.append(nom);
    QStringList plies;
    for (const QString &nom : std::as_const(noms))
        plies.append(nom.toCaseFolded());
    plies.sort();
    plies.removeDuplicates();
    const auto rang = [&plies](const QString &nom) {
        return static_cast<qint64>(
            std::lower_bound(plies.cbegin(), plies.cend(), nom.toCaseFolded()) - plies.cbegin());
    };
    mRangsNoms.clear();
    for (auto it = mNomsDossiers.cbegin(); it != mNomsDossiers.cend(); ++it)
        mRangsNoms.insert(it.key(), rang(it.value()));
    mRangDossierSupprime = rang(u"(dossier supprimé)"_s);

    // The opening reads the journals itself right after: choosing row 0 here need not read them too.
    const QSignalBlocker blocage(FiltreDossier);
    FiltreDossier->clear();
    FiltreDossier->addItem(u"Tous les dossiers"_s);
    for (const Dossier &d : std::as_const(mDossiers)) {
        FiltreDossier->addItem(d.RaisonSociale);
        // A name longer than the pop-up list is cut there; its tooltip shows it whole.
        FiltreDossier->setItemData(FiltreDossier->count() - 1, d.RaisonSociale, Qt::ToolTipRole);
    }
    FiltreDossier->setCurrentIndex(0);
}

std::optional<Dossier> WndJournaux::DossierFiltre() const
{
    const qsizetype i = FiltreDossier->currentIndex();
    if (i <= 0 || i > mDossiers.size())
        return std::nullopt;
    return mDossiers.at(i - 1);
}

void WndJournaux::Recharger()
{
    JournalBanqueRepository depot(Environnement::Base);
    const std::optional<Dossier> d = DossierFiltre();
    mListe.Charger(depot.ListerAvecComptages(d ? d->Id : 0));
    if (!depot.DerniereErreur().isEmpty())
        Dialogues::Courant().Message(
            this, u"Les journaux n'ont pas pu être lus.\n\n"_s + depot.DerniereErreur());
    Rafraichir();
}

void WndJournaux::Rafraichir()
{
    mListe.Rafraichir(ChampRecherche->text());
    mModele->Recharger();
    Liste->clearSelection();
    MettreAJourEtatVide();
    MettreAJourCompteur();
    MettreAJourBoutons();
}

QString WndJournaux::NomDossier(qint64 dossierId) const
{
    return mNomsDossiers.value(dossierId, u"(dossier supprimé)"_s);
}

void WndJournaux::MettreAJourEtatVide()
{
    if (mListe.NombreAffiches() > 0) {
        MessageVide->hide();
        return;
    }
    if (mDossiers.isEmpty())
        MessageVide->setText(u"Aucun dossier n'existe encore.\nCréez d'abord un dossier client."_s);
    else if (mListe.NombreTous() == 0)
        MessageVide->setText(
            u"Aucun journal de banque pour cette sélection.\nUtilisez le bouton Nouveau pour en créer un."_s);
    else
        MessageVide->setText(u"Aucun journal ne correspond à cette recherche."_s);
    MessageVide->show();
}

void WndJournaux::MettreAJourCompteur()
{
    Compteur->setText(mListe.Compteur(u"journal"_s, u"journaux"_s));
}

void WndJournaux::MettreAJourBoutons()
{
    const std::optional<JournalBanque> j = JournalSelectionne();
    BoutonModifier->setEnabled(j.has_value());
    BoutonSupprimer->setEnabled(j.has_value());
    BoutonSupprimer->setText(j && !j->PeutEtreSupprime() && j->Actif ? u"Désactiver"_s : u"Supprimer"_s);
    BoutonNouveau->setEnabled(!mDossiers.isEmpty());
}

std::optional<JournalBanque> WndJournaux::JournalSelectionne() const
{
    if (const JournalBanque *journal = mListe.Selectionne(Liste->LigneSelectionnee()))
        return *journal;
    return std::nullopt;
}

void WndJournaux::Modifier()
{
    const std::optional<JournalBanque> j = JournalSelectionne();
    if (!j)
        return;
    std::optional<Dossier> dossier;
    for (const Dossier &d : std::as_const(mDossiers)) {
        if (d.Id == j->DossierId) {
            dossier = d;
            break;
        }
    }
    if (FabriqueFenetres::Courante().SaisirJournal(nullptr, j, dossier))
        Recharger();
}

void WndJournaux::Supprimer()
{
    const std::optional<JournalBanque> j = JournalSelectionne();
    if (!j)
        return;

    JournalBanqueRepository depot(Environnement::Base);
    const auto refuserSansDecompte = [this, &depot] {
        Dialogues::Courant().Message(this,
            u"Impossible de vérifier si ce journal a produit des traitements.\n\n"_s
                + u"La suppression est refusée par précaution.\n"_s + depot.DerniereErreur());
    };
    qint64 lots = depot.CompterLots(j->Id);
    if (lots < 0) {
        refuserSansDecompte();
        return;
    }
    if (lots > 0) {
        ProposerDesactivation(*j, lots, depot);
        return;
    }

    Dialogues::MessageDialogue confirmation;
    confirmation.Message = u"Supprimer ce journal de banque ?"_s;
    confirmation.Explication = j->NomJournal + u" ("_s + j->CodeJournal + u")\n\n"_s
        + u"Aucun traitement n'a été produit sur ce journal.\nCette suppression est irréversible."_s;
    confirmation.Symbole = Dialogues::Icone::Attention;
    confirmation.TexteAction = u"Supprimer"_s;
    confirmation.TexteAnnuler = u"Annuler"_s;
    confirmation.ParDefaut = Dialogues::Bouton::Annuler;
    if (Dialogues::Courant().Demander(this, confirmation) != Dialogues::Bouton::Action)
        return;

    // A batch may have been saved on this journal while the confirmation was open; the delete would take it
    // with the journal, so the count is made again just before it.
    lots = depot.CompterLots(j->Id);
    if (lots < 0) {
        refuserSansDecompte();
        return;
    }
    if (lots > 0) {
        ProposerDesactivation(*j, lots, depot);
        return;
    }

    if (!depot.Supprimer(j->Id)) {
        Dialogues::Courant().Message(this, u"La suppression a échoué.\n\n"_s + depot.DerniereErreur());
        return;
    }
    Environnement::JournaliserInfo(u"Journal supprimé, identifiant "_s + QString::number(j->Id) + u"."_s);
    Recharger();
}

void WndJournaux::ProposerDesactivation(
    const JournalBanque &journal, qint64 nombreLots, JournalBanqueRepository &depot)
{
    if (!journal.Actif) {
        Dialogues::Courant().Message(this,
            u"Ce journal a produit "_s + QString::number(nombreLots) + u" traitement(s) et "_s
                + u"ne peut pas être supprimé : son historique comptable disparaîtrait avec lui."_s
                + u"\n\nIl est déjà désactivé."_s);
        return;
    }

    Dialogues::MessageDialogue offre;
    offre.Message = u"Ce journal ne peut pas être supprimé."_s;
    offre.Explication = journal.NomJournal + u" ("_s + journal.CodeJournal + u") a produit "_s
        + QString::number(nombreLots) + u" traitement(s).\n\n"_s
        + u"Le supprimer effacerait définitivement l'historique comptable bâti dessus.\n\n"_s
        + u"Vous pouvez le DÉSACTIVER : il conservera son historique, mais ne sera "_s
        + u"plus proposé pour de nouveaux traitements."_s;
    offre.Symbole = Dialogues::Icone::Note;
    offre.TexteAction = u"Désactiver"_s;
    offre.TexteAnnuler = u"Annuler"_s;
    offre.ParDefaut = Dialogues::Bouton::Annuler;
    if (Dialogues::Courant().Demander(this, offre) != Dialogues::Bouton::Action)
        return;

    if (!depot.DefinirActif(journal.Id, false)) {
        Dialogues::Courant().Message(this, u"La désactivation a échoué.\n\n"_s + depot.DerniereErreur());
        return;
    }
    Environnement::JournaliserInfo(
        u"Journal désactivé, identifiant "_s + QString::number(journal.Id) + u"."_s);
    Recharger();
}

void WndJournaux::Imprimer()
{
    const qsizetype n = mListe.NombreAffiches();
    if (n == 0) {
        Dialogues::Courant().Message(this, u"Il n'y a rien à imprimer : aucun journal n'est affiché."_s);
        return;
    }

    QString sousTitre = QString::number(n) + u" journal(aux)"_s;
    if (const std::optional<Dossier> d = DossierFiltre())
        sousTitre += u" — dossier : "_s + d->RaisonSociale;
    const QString recherche = ChampRecherche->text().trimmed();
    if (!recherche.isEmpty())
        sousTitre += u" — recherche : "_s + recherche;

    std::unique_ptr<RapportPdf> rapport;
    CurseurAttente attente;
    try {
        rapport = std::make_unique<RapportPdf>(u"Journaux de banque"_s, sousTitre);
        rapport->DefinirColonnes(
            {u"Dossier"_s, u"Nom du journal"_s, u"Code"_s, u"Compte banque"_s, u"Traitements"_s, u"État"_s},
            {24, 26, 10, 16, 12, 12});
        for (qsizetype i = 0; i < n; ++i) {
            const JournalBanque &j = mListe.Affiche(i);
            rapport->AjouterLigne({NomDossier(j.DossierId), j.NomJournal, j.CodeJournal, j.CompteBanque,
                QString::number(j.NbLots), j.Actif ? u"Actif"_s : u"Inactif"_s});
        }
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
        this, u"Enregistrer la liste des journaux"_s, u"journaux_banque.pdf"_s);
    if (fichier.isEmpty())
        return;
    bool enregistre = false;
    {
        const CurseurAttente enregistrement;
        enregistre = rapport->Enregistrer(fichier);
    }
    if (enregistre)
        Dialogues::Courant().Message(
            this, u"Le document a été enregistré.\n\n"_s + QDir::toNativeSeparators(fichier));
    else
        Dialogues::Courant().Message(this, u"L'enregistrement a échoué.\n\n"_s + rapport->DerniereErreur());
}

QString WndJournaux::TexteCellule(const JournalBanque &journal, int colonne) const
{
    switch (colonne) {
    case 0:
        return NomDossier(journal.DossierId);
    case 1:
        return journal.NomJournal;
    case 2:
        return journal.CodeJournal;
    case 3:
        return journal.CompteBanque;
    case 4:
        return QString::number(journal.NbLots);
    case 5:
        return journal.Actif ? u"Actif"_s : u"Inactif"_s;
    default:
        return {};
    }
}

ListeAffichee<JournalBanque>::CleTri WndJournaux::CleTri(const JournalBanque &journal, qint64 colonne) const
{
    switch (colonne) {
    case 1:
        return {0, journal.NomJournal};
    case 2:
        return {0, journal.CodeJournal};
    case 3:
        return {0, journal.CompteBanque};
    case 4:
        return {journal.NbLots, {}};
    case 5:
        return {journal.Actif ? 0 : 1, {}};
    default:
        // By the client file's name as column 0 shows it, through its rank among the names.
        return {mRangsNoms.value(journal.DossierId, mRangDossierSupprime), {}};
    }
}
