/*
 * Shows the folder where the data will live, lets another be picked and says at once whether it
 * can be used. PreparerTextes seeds the chosen and initial paths from
 * Environnement::RepertoireDonnees, the button replaces the choice through a folder dialog,
 * Diagnostiquer rewrites the message after each change, and Refus repeats the write checks before
 * the wizard moves on.
 */
#include "ui/settings/EtapeDonnees.h"

#include "placement/Placement.h"
#include "platform/OutilsDonnees.h"
#include "storage/Environnement.h"
#include "ui/common/Dialogues.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/common/apparence/StylesControles.h"
#include "ui/common/apparence/Theme.h"
#include "ui/settings/ControlesFenetre.h"
#include "ui/settings/OutilsParametres.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using CheminsDonnees::Natif;

EtapeDonnees::EtapeDonnees(QWidget *parent)
    : EtapeAssistant(u"Page0"_s, u"Où ranger les données ?"_s,
        u"Dossiers clients, journaux, règles de ventilation et historique des traitements seront rangés à "
        u"cet endroit."_s,
        parent)
{
    using namespace ControlesFenetre;
    // The caption ends where the button's top begins: the field sits centred on the button's row.
    QLabel *libelleChemin
        = AjouterLibelle(u"LibelleChemin"_s, u"Répertoire où seront rangées les données du cabinet"_s, 22);
    auto *ligne = new QHBoxLayout;
    ligne->setSpacing(8);
    mChampChemin = Accessibilite::Lier(libelleChemin, CreerChamp(this, u"ChampChemin"_s, 0, 0, 586, 30));
    mChampChemin->setFixedHeight(30);
    // Read-only, so the folder changes only through the dialog and the text follows
    // mRepertoireChoisi.
    mChampChemin->setReadOnly(true);
    mBoutonChoisirChemin = CreerBouton(this, u"BoutonChoisirChemin"_s, u"Choisir…"_s, 0, 0, 110, 34);
    mBoutonChoisirChemin->setFixedSize(110, 34);
    connect(mBoutonChoisirChemin, &QPushButton::clicked, this,
        [this] { BoutonChoisirChemin_Pressed(mBoutonChoisirChemin); });
    // The 586-pixel width is only a start: stretch 1 lets the field take what the 110-pixel button
    // and the 8-pixel spacing leave of the row.
    ligne->addWidget(mChampChemin, 1, Qt::AlignVCenter);
    ligne->addWidget(mBoutonChoisirChemin);
    Colonne()->addLayout(ligne);
    AjouterEspace(6);
    // The wrapped texts are taller than first drawn (the diagnosis 80 rather than 76): their lines in Noto Sans,
    // the interface font of many desktops, need that much.
    mDiagnostic = AjouterLibelle(u"Diagnostic"_s, QString(), 80, true);
    AjouterEspace(8);
    AjouterLibelle(u"AideDonnees"_s,
        u"Sur un poste unique, l'emplacement proposé convient. En cabinet à plusieurs postes, choisissez un "
        u"répertoire partagé du serveur : tous les postes travailleront alors sur les mêmes dossiers et les "
        u"mêmes règles de ventilation."_s,
        76, true);
    Colonne()->addStretch();
    setTabOrder(mChampChemin, mBoutonChoisirChemin);
}

void EtapeDonnees::AppliquerTheme()
{
    EtapeAssistant::AppliquerTheme();
    // The path field and its button stand on a row of their own, outside the column's fields; the diagnosis is
    // read at 14 points.
    ControlesFenetre::AppliquerChamp(mChampChemin);
    StylesControles::AppliquerBouton(mBoutonChoisirChemin);
    ControlesFenetre::AppliquerPolice(mDiagnostic, 14);
    StylesControles::DefinirCouleurTexte(mDiagnostic, Theme::CouleurTexteSecondaire());
}

void EtapeDonnees::PreparerTextes()
{
    // Only a folder in use is copied: mRepertoireChoisi keeps its path as given, and
    // mCheminInitial keeps its native form, which CheminPropose returns and Diagnostiquer compares
    // against.
    if (!Environnement::RepertoireDonnees.isEmpty()) {
        mRepertoireChoisi = Environnement::RepertoireDonnees;
        mCheminInitial = Natif(Environnement::RepertoireDonnees);
        mChampChemin->setText(mCheminInitial);
    }
    Diagnostiquer();
}

QString EtapeDonnees::CheminPropose() const
{
    // Since PreparerTextes seeds both members with the same folder, the two branches agree until
    // the button picks another one.
    return mRepertoireChoisi.isEmpty() ? mCheminInitial : Natif(mRepertoireChoisi);
}

void EtapeDonnees::BoutonChoisirChemin_Pressed(QPushButton *)
{
    const QString dossier = Dialogues::Courant().ChoisirDossier(
        window(), u"Répertoire des données de Quillmare"_s, mChampChemin->text().trimmed());
    // An empty answer leaves the previous choice and its diagnosis as they were.
    if (dossier.isEmpty())
        return;
    mRepertoireChoisi = dossier;
    mChampChemin->setText(Natif(dossier));
    Diagnostiquer();
}

RefusEtape EtapeDonnees::Refus()
{
    if (mRepertoireChoisi.isEmpty())
        return {u"Choisissez un répertoire pour les données."_s};
    // The write check is run again rather than read from the diagnosis, so leaving the step
    // depends on the folder as it is now.
    if (int erreur = 0; !OutilsDonnees::AccessibleEnEcriture(mRepertoireChoisi, true, &erreur))
        return {OutilsDonnees::EstPlein(erreur)
                ? DossierDonnees::TextePlein(erreur)
                : u"Ce répertoire n'autorise pas l'écriture. Choisissez-en un autre."_s};
    // An empty reason from RaisonCheminRefuse makes an empty message, which RefusEtape accepts;
    // any other reason refuses the path.
    return {DossierDonnees::RaisonCheminRefuse(Natif(mRepertoireChoisi))};
}

void EtapeDonnees::Diagnostiquer()
{
    using ControlesFenetre::Ecrire;
    // The cases are tried in order and the first that holds writes the message: none chosen,
    // EstPlein, not writable, another base already there, then success.
    if (mRepertoireChoisi.isEmpty()) {
        Ecrire(mDiagnostic, u"Aucun répertoire choisi."_s, Theme::CouleurTexteSecondaire());
        return;
    }
    if (int erreur = 0; !OutilsDonnees::AccessibleEnEcriture(mRepertoireChoisi, true, &erreur)) {
        if (OutilsDonnees::EstPlein(erreur)) {
            Ecrire(mDiagnostic, DossierDonnees::TextePlein(erreur), Theme::CouleurErreur());
            return;
        }
        Ecrire(mDiagnostic,
            u"Ce répertoire n'autorise pas l'écriture. C'est le cas des dossiers système (/usr, /opt) : "
            u"choisissez un emplacement sous ~/.local/share, vos documents, ou un partage réseau."_s,
            Theme::CouleurErreur());
        return;
    }
    // Example: with the wizard opened on folder A and A chosen again, its own base raises no
    // warning and the step shows success; choosing another folder B that holds a base shows the
    // warning.
    if (DossierDonnees::ContientBase(mRepertoireChoisi)
        && !OutilsDonnees::MemeChemin(Natif(mRepertoireChoisi), mCheminInitial)) {
        Ecrire(mDiagnostic,
            u"Une base Quillmare existe déjà ici. Elle sera utilisée telle quelle, et cet assistant n'aura "
            u"plus lieu d'être."_s,
            Theme::CouleurAvertissement());
        return;
    }
    Ecrire(mDiagnostic, u"Répertoire accessible en écriture."_s, Theme::CouleurSucces());
}
