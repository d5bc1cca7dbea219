#include "ui/clients/WndDossierSaisie.h"

#include "storage/DossierRepository.h"
#include "storage/Environnement.h"
#include "ui/clients/OutilsFenetres.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/common/apparence/StylesControles.h"
#include "ui/common/apparence/Theme.h"
#include "ui/common/attente/AttenteFenetre.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;
using namespace OutilsFenetres;

WndDossierSaisie::WndDossierSaisie(QWidget *parent)
    : DialogueOuvrant(parent)
{
    setObjectName(u"WndDossierSaisie"_s);
    // 20 pixels wider than first drawn (520): the check box's caption needs 508 pixels in the fonts used here.
    // The labels are 2 pixels taller than first drawn (26 and 22 rather than 24 and 20, the titles 2 pixels
    // higher, the check box 32 rather than 30 from 2 pixels higher): a line of Noto Sans, the interface font of
    // many desktops, is that much taller than one of DejaVu Sans.
    PreparerCadre(this, u"Dossier"_s, 540, 300);

    std::tie(LibelleRaison, ChampRaison, std::ignore, ErreurRaison)
        = CreerRubrique(this, u"Raison"_s, u"Raison sociale"_s, 14, 508, 508);
    std::tie(LibelleCompte, ChampCompte, AideCompte, ErreurCompte) = CreerRubrique(
        this, u"Compte"_s, u"Compte d'attente"_s, 104, 508, 140, u"Reçoit les opérations non reconnues"_s);
    CaseActif = CreerCase(
        this, u"CaseActif"_s, u"Dossier actif — proposé dans la liste de traitement"_s, 16, 194, 508, 32);
    BoutonEnregistrer = CreerBouton(this, u"BoutonEnregistrer"_s, u"Enregistrer"_s, 236, 250, 140, 34);
    BoutonAnnuler = CreerBouton(this, u"BoutonAnnuler"_s, u"Annuler"_s, 384, 250, 140, 34);
    BoutonEnregistrer->setDefault(true);

    setTabOrder(ChampRaison, ChampCompte);
    setTabOrder(ChampCompte, CaseActif);
    setTabOrder(CaseActif, BoutonEnregistrer);
    setTabOrder(BoutonEnregistrer, BoutonAnnuler);

    connect(BoutonEnregistrer, &QPushButton::clicked, this, &WndDossierSaisie::BoutonEnregistrer_Pressed);
    connect(BoutonAnnuler, &QPushButton::clicked, this, &WndDossierSaisie::BoutonAnnuler_Pressed);
}

void WndDossierSaisie::Preparer(const std::optional<Dossier> &dossier)
{
    mCreation = !dossier.has_value();
    mDossier = dossier.value_or(Dossier());
}

void WndDossierSaisie::BoutonEnregistrer_Pressed()
{
    Enregistrer();
}

void WndDossierSaisie::BoutonAnnuler_Pressed()
{
    mValide = false;
    reject();
}

void WndDossierSaisie::Event_Opening()
{
    setWindowTitle(mCreation ? u"Nouveau dossier"_s : u"Modifier le dossier"_s);
    StylesControles::DefinirCouleurFond(this, Theme::CouleurFond());
    mValide = false;
    AppliquerTheme();
    Remplir();
}

void WndDossierSaisie::AppliquerTheme()
{
    StylesControles::AppliquerLibelle14(LibelleRaison);
    ChampRaison->setFont(Theme::FonteInterface(14));
    StylesControles::AppliquerErreur12(ErreurRaison);
    StylesControles::AppliquerLibelle14(LibelleCompte);
    ChampCompte->setFont(Theme::FonteChasseFixe(14));
    StylesControles::AppliquerAide12(AideCompte);
    StylesControles::AppliquerErreur12(ErreurCompte);
    CaseActif->setFont(Theme::FonteInterface(14));
    StylesControles::AppliquerBouton(BoutonEnregistrer);
    StylesControles::AppliquerBouton(BoutonAnnuler);
}

void WndDossierSaisie::Remplir()
{
    ChampRaison->setText(mDossier.RaisonSociale);
    CaseActif->setChecked(mDossier.Actif);
    if (mCreation && mDossier.CompteAttente.trimmed().isEmpty())
        ChampCompte->setText(u"471000"_s);
    else
        ChampCompte->setText(mDossier.CompteAttente);
    EffacerErreurs();
}

void WndDossierSaisie::AfficherErreur(QLabel *libelle, const QString &message)
{
    if (libelle)
        libelle->setText(message);
}

void WndDossierSaisie::EffacerErreurs()
{
    AfficherErreur(ErreurRaison, QString());
    AfficherErreur(ErreurCompte, QString());
}

void WndDossierSaisie::Enregistrer()
{
    EffacerErreurs();

    // The attempt works on a copy: a refused save leaves the held client file as it was given.
    Dossier saisi = mDossier;
    saisi.RaisonSociale = ChampRaison->text().trimmed();
    saisi.CompteAttente = ChampCompte->text().trimmed();
    saisi.Actif = CaseActif->isChecked();

    if (saisi.RaisonSociale.isEmpty())
        AfficherErreur(ErreurRaison, u"La raison sociale est obligatoire."_s);
    if (saisi.CompteAttente.isEmpty())
        AfficherErreur(ErreurCompte, u"Le compte d'attente est obligatoire."_s);
    if (saisi.RaisonSociale.isEmpty()) {
        ChampRaison->setFocus();
        return;
    }
    if (saisi.CompteAttente.isEmpty()) {
        ChampCompte->setFocus();
        return;
    }

    // The check and the save run on a thread while the window waits for them, repainting: the save completes
    // before the window goes on, and a commit holding the database never freezes it. A close asked meanwhile is
    // done only once the client file is stored; a check that could not be made stores nothing.
    AttenteFenetre::Enregistrement enregistrement(this);
    DossierRepository depot(Environnement::Base);
    if (AttenteFenetre::AttendreSurFil(
            this, [&] { return depot.RaisonSocialeExiste(saisi.RaisonSociale, saisi.Id); })) {
        AfficherErreur(ErreurRaison,
            enregistrement.TexteEchec(u"Un dossier portant cette raison sociale existe déjà."_s));
        ChampRaison->setFocus();
        return;
    }
    if (ArreterApresControle(this, enregistrement, ErreurRaison, depot.DerniereErreur(),
            u"Dossier non enregistré"_s, u"de sa raison sociale"_s))
        return;
    if (!AttenteFenetre::AttendreSurFil(this, [&] { return depot.Enregistrer(&saisi); })) {
        Environnement::JournaliserErreur(depot.DerniereErreur());
        AfficherRefus(ErreurRaison, enregistrement.TexteEchec(depot.DerniereErreur()));
        return;
    }
    enregistrement.Reussi();

    mDossier = saisi;
    Environnement::JournaliserInfo(
        (mCreation ? u"Dossier créé, identifiant "_s : u"Dossier modifié, identifiant "_s)
        + QString::number(mDossier.Id) + u"."_s);
    mValide = true;
    accept();
}
