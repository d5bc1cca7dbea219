#include "ui/clients/WndDossiers.h"

#include "platform/OuvreurSysteme.h"
#include "storage/DossierRepository.h"
#include "storage/Environnement.h"
#include "ui/common/Dialogues.h"
#include "ui/common/FabriqueFenetres.h"
#include "ui/common/attente/AttenteFenetre.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace {

// The empty-state message is 460 pixels wide, still centred over the list, so that each sentence keeps to one
// line in the fonts used here, and three lines high, so that a failed read's reason shows whole. The suspense
// account's column takes 23 % of the list: its title needs 171 pixels.
const FenetreListe::Disposition DispositionDossiers {u"WndDossiers"_s, {810, 540},
    // Title, search field's hint and width, the counter beside the search field, the empty-state message's size,
    // the columns and their widths on screen.
    {u"Dossiers clients"_s, u"Rechercher un dossier"_s, 290, false, {460, 112},
        {u"Raison sociale"_s, u"Compte d'attente"_s, u"Journaux"_s, u"Règles"_s, u"État"_s},
        {42, 23, 12, 12, 11}},
    // Widths of the columns on paper.
    {44, 20, 12, 12, 12},
    // Nouns, first line of the empty state, name proposed for the printed list.
    u"dossier"_s, u"dossiers"_s, u"Aucun dossier enregistré."_s, u"dossiers_clients.pdf"_s};

} // namespace

WndDossiers::WndDossiers(QWidget *parent)
    : FenetreEnregistrements(
        DispositionDossiers, {2, 3},
        [](const Dossier &d) {
            return QStringList {d.RaisonSociale, d.CompteAttente};
        },
        parent)
{
}

void WndDossiers::BoutonNouveau_Pressed()
{
    if (const std::optional<Dossier> cree = FabriqueFenetres::Courante().SaisirDossier(nullptr, std::nullopt))
        RechargerApresCreation(cree->Id);
}

WndDossiers::Lecture WndDossiers::PreparerLecture() const
{
    return [base = Environnement::Base](QString &erreur) {
        DossierRepository depot(base);
        QList<Dossier> dossiers = depot.ListerAvecComptages(true);
        erreur = depot.DerniereErreur();
        return dossiers;
    };
}

void WndDossiers::ModifierLigne(const Dossier &dossier)
{
    if (FabriqueFenetres::Courante().SaisirDossier(nullptr, dossier))
        Recharger();
}

void WndDossiers::SupprimerLigne(const Dossier &d)
{
    // The count and the deletion run on a thread while the window waits for them, repainting (AttenteFenetre::AttendreSurFil).
    DossierRepository depot(Environnement::Base);
    const qint64 ecritures
        = AttenteFenetre::AttendreSurFil(this, [&] { return depot.CompterEcrituresHistoriques(d.Id); });

    QStringList details;
    if (d.NbJournaux > 0)
        details.append(u"  - "_s + QString::number(d.NbJournaux) + u" journal(aux) de banque"_s);
    if (d.NbRegles > 0)
        details.append(u"  - "_s + QString::number(d.NbRegles) + u" règle(s) de ventilation"_s);
    if (ecritures > 0)
        details.append(u"  - "_s + QString::number(ecritures) + u" écriture(s) d'historique"_s);
    else if (ecritures < 0)
        details.append(u"  - un historique d'écritures dont le volume n'a pas pu être déterminé"_s);

    QStringList lignes {u"Supprimer le dossier "_s + Affichable(d.RaisonSociale) + u" ?"_s, QString()};
    if (!details.isEmpty()) {
        lignes.append(u"Seront également supprimés définitivement :"_s);
        lignes.append(details);
        lignes.append(QString());
    }
    lignes.append(u"Cette suppression est irréversible."_s);

    if (!Confirmer(
            u"Supprimer ce dossier ?"_s, lignes.join(u'\n'), Dialogues::Icone::Attention, u"Supprimer"_s))
        return;

    if (!SupprimerSurFil([&] { return depot.Supprimer(d.Id); }, [&] { return depot.DerniereErreur(); }))
        return;
    Environnement::JournaliserInfo(u"Dossier supprimé, identifiant "_s + QString::number(d.Id) + u", avec "_s
        + QString::number(d.NbJournaux) + u" journaux et "_s + QString::number(d.NbRegles) + u" règles."_s);
    Recharger();
}

QString WndDossiers::SousTitreImpression() const
{
    const QString recherche = Cadre().Recherche().trimmed();
    QString sousTitre = QString::number(mListe.NombreAffiches()) + u" dossier(s)"_s;
    if (!recherche.isEmpty())
        sousTitre += u" sur "_s + QString::number(mListe.NombreTous()) + u" — recherche : "_s + recherche;
    return sousTitre;
}

std::optional<std::pair<QString, QString>> WndDossiers::TotalImpression() const
{
    qint64 journaux = 0;
    qint64 regles = 0;
    for (qsizetype i = 0; i < mListe.NombreAffiches(); ++i) {
        journaux += mListe.Affiche(i).NbJournaux;
        regles += mListe.Affiche(i).NbRegles;
    }
    return std::pair {
        u"Total"_s, QString::number(journaux) + u" journaux, "_s + QString::number(regles) + u" règles"_s};
}

void WndDossiers::DocumentEnregistre(const QString &fichier, qint64 lignes)
{
    Environnement::JournaliserInfo(
        u"Liste des dossiers imprimée : "_s + QString::number(lignes) + u" lignes."_s);

    const QString chemin = Affichable(QDir::toNativeSeparators(fichier));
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

QStringList WndDossiers::Cellules(const Dossier &dossier) const
{
    return {dossier.RaisonSociale, dossier.CompteAttente, QString::number(dossier.NbJournaux),
        QString::number(dossier.NbRegles), Etat(dossier.Actif)};
}
