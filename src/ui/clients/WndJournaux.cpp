#include "ui/clients/WndJournaux.h"

#include "storage/DossierRepository.h"
#include "storage/Environnement.h"
#include "storage/JournalBanqueRepository.h"
#include "ui/clients/OutilsFenetres.h"
#include "ui/common/Dialogues.h"
#include "ui/common/FabriqueFenetres.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/common/apparence/ChoixAbrege.h"
#include "ui/common/apparence/Theme.h"
#include "ui/common/attente/AttenteFenetre.h"
#include "ui/common/attente/LectureSansAttente.h"
#include "ui/common/attente/ReponseFenetre.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using namespace OutilsFenetres;

namespace {

// The empty-state message is 480 pixels wide, still centred over the list, so that each sentence keeps to one line
// in the fonts used here, and three lines high, so that a failed read's reason shows whole. "Compte banque" and
// "Traitements" take 19 % and 14 % of the list: their titles need 156 and 116 pixels.
const FenetreListe::Disposition DispositionJournaux {u"WndJournaux"_s, {920, 560},
    // Title, search field's hint and width, the counter on its own line, the empty-state message's size, the
    // columns and their widths on screen.
    {u"Journaux de banque"_s, u"Nom, code ou compte"_s, 270, true, {480, 112},
        {u"Dossier"_s, u"Nom du journal"_s, u"Code"_s, u"Compte banque"_s, u"Traitements"_s, u"État"_s},
        {23, 23, 9, 19, 14, 12}},
    // Widths of the columns on paper.
    {24, 26, 10, 16, 12, 12},
    // Nouns, first line of the empty state, name proposed for the printed list.
    u"journal"_s, u"journaux"_s, u"Aucun journal de banque pour cette sélection."_s,
    u"journaux_banque.pdf"_s};

} // namespace

WndJournaux::WndJournaux(QWidget *parent)
    : FenetreEnregistrements(
        DispositionJournaux, {4},
        [](const JournalBanque &j) {
            return QStringList {j.NomJournal, j.CodeJournal, j.CompteBanque};
        },
        parent)
    , mLectureDossiers(std::make_unique<LectureSansAttente>(this))
{
    // The caption spans the pop-up menu's height, so that both texts stand on one line; "Dossier" needs 71 pixels
    // in the fonts used here.
    LibelleFiltre = CreerLibelle(this, u"LibelleFiltre"_s, u"Dossier"_s, 0, 0, 74, 30);
    LibelleFiltre->setFixedSize(74, 30);
    FiltreDossier = new ChoixAbrege(this);
    FiltreDossier->setObjectName(u"FiltreDossier"_s);
    FiltreDossier->setFixedSize(246, 30);
    Accessibilite::LierLibelle(LibelleFiltre, FiltreDossier);
    Cadre().AjouterFiltre(LibelleFiltre, FiltreDossier);
    SuivreLecture(*mLectureDossiers);
    connect(
        FiltreDossier, &QComboBox::currentIndexChanged, this, &WndJournaux::FiltreDossier_SelectionChanged);
}

WndJournaux::~WndJournaux() = default;

void WndJournaux::FiltreDossier_SelectionChanged()
{
    Recharger();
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
    if (const std::optional<JournalBanque> cree
        = FabriqueFenetres::Courante().SaisirJournal(nullptr, std::nullopt, d))
        RechargerApresCreation(cree->Id);
}

void WndJournaux::AppliquerTheme()
{
    FenetreListe::AppliquerTheme();
    StylerLibelle(LibelleFiltre, 14, false, Theme::CouleurTexteSecondaire());
    FiltreDossier->setFont(Theme::FonteInterface(14));
}

void WndJournaux::done(int resultat)
{
    FenetreEnregistrements::done(resultat);
    mLectureDossiers->Abandonner();
}

void WndJournaux::LireALOuverture()
{
    ChargerDossiers();
}

namespace {

// The client files of the filter, with what the journals' sort by client file needs.
struct DossiersLus
{
    QList<Dossier> Dossiers;
    QHash<qint64, QString> Noms;
    QHash<qint64, qint64> Rangs;
    qint64 RangSupprime = 0;
};

} // namespace

void WndJournaux::ChargerDossiers()
{
    // Read and ranked on a thread, as the journals are: on many long names the case folding of the ranks takes a
    // while. Read without waiting on the database: while a commit holds it, the read waits on a worker, which
    // holds nothing of the window, and the journals are read once the client files have come (their sort by
    // client file ranks their names).
    const auto lire = [base = Environnement::Base] {
        DossiersLus lus;
        DossierRepository depot(base);
        lus.Dossiers = depot.ListerTous();
        for (const Dossier &d : std::as_const(lus.Dossiers)) {
            if (!lus.Noms.contains(d.Id))
                lus.Noms.insert(d.Id, d.RaisonSociale);
        }
        // Each name folded once; its rank is its place among the distinct folded names.
        const QString supprime = u"(dossier supprimé)"_s.toCaseFolded();
        QHash<qint64, QString> plis;
        QStringList ordre {supprime};
        for (auto it = lus.Noms.cbegin(); it != lus.Noms.cend(); ++it) {
            const QString pli = it.value().toCaseFolded();
            plis.insert(it.key(), pli);
            ordre.append(pli);
        }
        ordre.sort();
        ordre.removeDuplicates();
        const auto rang = [&ordre](const QString &pli) {
            return static_cast<qint64>(std::lower_bound(ordre.cbegin(), ordre.cend(), pli) - ordre.cbegin());
        };
        for (auto it = plis.cbegin(); it != plis.cend(); ++it)
            lus.Rangs.insert(it.key(), rang(it.value()));
        lus.RangSupprime = rang(supprime);
        return lus;
    };
    const auto montrer = [this](DossiersLus lus) {
        // The client file filtered on stays chosen when it is still there (an answer that came late, after the
        // user chose it); otherwise every client file's journals are shown.
        const std::optional<Dossier> filtre = DossierFiltre();
        mDossiers = std::move(lus.Dossiers);
        mNomsDossiers = std::move(lus.Noms);
        mRangsNoms = std::move(lus.Rangs);
        mRangDossierSupprime = lus.RangSupprime;
        QStringList lignes {u"Tous les dossiers"_s};
        for (const Dossier &d : std::as_const(mDossiers))
            lignes.append(d.RaisonSociale);
        // The journals are read right after: the choice made here need not read them too.
        ChoixParIdentifiant::Remplir(FiltreDossier, lignes,
            static_cast<int>(ChoixParIdentifiant::Place(mDossiers, filtre ? filtre->Id : 0) + 1));
        // A name longer than the pop-up list is cut there; its tooltip shows it whole.
        for (qsizetype i = 0; i < mDossiers.size(); ++i)
            FiltreDossier->setItemData(
                static_cast<int>(i + 1), mDossiers.at(i).RaisonSociale, Qt::ToolTipRole);
        Recharger();
    };
    mLectureDossiers->Lire<DossiersLus>(lire, montrer, LectureSansAttente::Place::SurFil);
}

std::optional<Dossier> WndJournaux::DossierFiltre() const
{
    const qsizetype i = FiltreDossier->currentIndex();
    if (i <= 0 || i > mDossiers.size())
        return std::nullopt;
    return mDossiers.at(i - 1);
}

WndJournaux::Lecture WndJournaux::PreparerLecture() const
{
    const std::optional<Dossier> d = DossierFiltre();
    return [base = Environnement::Base, dossierId = d ? d->Id : 0](QString &erreur) {
        JournalBanqueRepository depot(base);
        QList<JournalBanque> journaux = depot.ListerAvecComptages(dossierId);
        erreur = depot.DerniereErreur();
        return journaux;
    };
}

QString WndJournaux::NomDossier(qint64 dossierId) const
{
    return mNomsDossiers.value(dossierId, u"(dossier supprimé)"_s);
}

QString WndJournaux::TexteAucuneLigne() const
{
    if (mDossiers.isEmpty())
        return u"Aucun dossier n'existe encore.\nCréez d'abord un dossier client."_s;
    return FenetreListe::TexteAucuneLigne();
}

QString WndJournaux::EchecLecture() const
{
    const QString echec = mLectureDossiers->Erreur();
    return echec.isEmpty() ? FenetreListe::EchecLecture() : echec;
}

void WndJournaux::MettreAJourBoutons()
{
    FenetreListe::MettreAJourBoutons();
    const std::optional<JournalBanque> j = JournalSelectionne();
    Cadre().DefinirTexteSupprimer(j && !j->PeutEtreSupprime() && j->Actif ? u"Désactiver"_s : u"Supprimer"_s);
    Cadre().ActiverNouveau(!mDossiers.isEmpty());
}

void WndJournaux::ModifierLigne(const JournalBanque &j)
{
    std::optional<Dossier> dossier;
    for (const Dossier &d : std::as_const(mDossiers)) {
        if (d.Id == j.DossierId) {
            dossier = d;
            break;
        }
    }
    if (FabriqueFenetres::Courante().SaisirJournal(nullptr, j, dossier))
        Recharger();
}

void WndJournaux::SupprimerLigne(const JournalBanque &j)
{
    // The counts, the deletion and the deactivation run on a thread while the window waits for them, repainting
    // (AttenteFenetre::AttendreSurFil).
    JournalBanqueRepository depot(Environnement::Base);
    // The batches are counted when the button is pressed, and again once the deletion is confirmed: a batch may
    // have been saved on this journal meanwhile, and the delete would take it with the journal. A failed count
    // refuses the deletion; batches turn it into the offer to deactivate. True when the count stopped it.
    const auto arreteParDecompte = [this, &j, &depot] {
        const qint64 lots = AttenteFenetre::AttendreSurFil(this, [&] { return depot.CompterLots(j.Id); });
        if (lots < 0)
            Dialogues::Courant().Message(this,
                u"Impossible de vérifier si ce journal a produit des traitements.\n\n"_s
                    + u"La suppression est refusée par précaution.\n"_s + depot.DerniereErreur());
        else if (lots > 0)
            ProposerDesactivation(j, lots, depot);
        return lots != 0;
    };
    if (arreteParDecompte())
        return;
    if (!Confirmer(u"Supprimer ce journal de banque ?"_s,
            Affichable(j.NomJournal) + u" ("_s + Affichable(j.CodeJournal) + u")\n\n"_s
                + u"Aucun traitement n'a été produit sur ce journal.\nCette suppression est irréversible."_s,
            Dialogues::Icone::Attention, u"Supprimer"_s))
        return;
    if (arreteParDecompte())
        return;

    if (!SupprimerSurFil([&] { return depot.Supprimer(j.Id); }, [&] { return depot.DerniereErreur(); }))
        return;
    Environnement::JournaliserInfo(u"Journal supprimé, identifiant "_s + QString::number(j.Id) + u"."_s);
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

    const QString explication = Affichable(journal.NomJournal) + u" ("_s + Affichable(journal.CodeJournal)
        + u") a produit "_s + QString::number(nombreLots) + u" traitement(s).\n\n"_s
        + u"Le supprimer effacerait définitivement l'historique comptable bâti dessus.\n\n"_s
        + u"Vous pouvez le DÉSACTIVER : il conservera son historique, mais ne sera "_s
        + u"plus proposé pour de nouveaux traitements."_s;
    if (!Confirmer(
            u"Ce journal ne peut pas être supprimé."_s, explication, Dialogues::Icone::Note, u"Désactiver"_s))
        return;

    AttenteFenetre::Enregistrement enregistrement(this);
    if (!AttenteFenetre::AttendreSurFil(this, [&] { return depot.DefinirActif(journal.Id, false); })) {
        Environnement::JournaliserErreur(depot.DerniereErreur());
        Dialogues::Courant().Message(
            this, u"La désactivation a échoué.\n\n"_s + enregistrement.TexteEchec(depot.DerniereErreur()));
        return;
    }
    enregistrement.Reussi();
    Environnement::JournaliserInfo(
        u"Journal désactivé, identifiant "_s + QString::number(journal.Id) + u"."_s);
    Recharger();
}

QString WndJournaux::SousTitreImpression() const
{
    QString sousTitre = QString::number(mListe.NombreAffiches()) + u" journal(aux)"_s;
    if (const std::optional<Dossier> d = DossierFiltre())
        sousTitre += u" — dossier : "_s + d->RaisonSociale;
    const QString recherche = Cadre().Recherche().trimmed();
    if (!recherche.isEmpty())
        sousTitre += u" — recherche : "_s + recherche;
    return sousTitre;
}

void WndJournaux::DocumentEnregistre(const QString &fichier, qint64)
{
    Dialogues::Courant().Message(
        this, u"Le document a été enregistré.\n\n"_s + Affichable(QDir::toNativeSeparators(fichier)));
}

QStringList WndJournaux::Cellules(const JournalBanque &journal) const
{
    return {NomDossier(journal.DossierId), journal.NomJournal, journal.CodeJournal, journal.CompteBanque,
        QString::number(journal.NbLots), Etat(journal.Actif)};
}

WndJournaux::CleTri WndJournaux::Cle(const JournalBanque &journal, qint64 colonne) const
{
    // By the client file's name as column 0 shows it (also an unknown column), through its rank among the names.
    if (colonne == 0 || colonne < 0 || colonne > 5)
        return {mRangsNoms.value(journal.DossierId, mRangDossierSupprime), {}};
    return FenetreEnregistrements::Cle(journal, colonne);
}
