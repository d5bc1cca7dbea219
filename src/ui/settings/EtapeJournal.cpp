/*
 * Collects the first bank journal's name, code and bank account, all three required through
 * Exiger. A reminder line above names the client file, written by RappelerDossier from a company
 * name passed in; JournalSaisi builds the record from the trimmed fields and leaves its client
 * file to the storing.
 */
#include "ui/settings/EtapeJournal.h"

#include "ui/common/apparence/StylesControles.h"
#include "ui/common/apparence/Theme.h"
#include "ui/settings/ControlesFenetre.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

EtapeJournal::EtapeJournal(QWidget *parent)
    : EtapeAssistant(
        u"Page3"_s, u"Premier journal de banque"_s, u"Un journal par compte bancaire du dossier."_s, parent)
{
    // Empty until RappelerDossier fills it.
    mRappelDossier = AjouterLibelle(u"RappelDossier"_s, QString(), 24);
    AjouterEspace(8);
    QLabel *libelleNomJournal = AjouterLibelle(u"LibelleNomJournal"_s, u"Nom du journal de banque"_s, 24);
    mChampNomJournal = AjouterChamp(libelleNomJournal, u"ChampNomJournal"_s, 704);
    AjouterEspace(12);
    QLabel *libelleCodeJournal = AjouterLibelle(u"LibelleCodeJournal"_s, u"Code journal"_s, 24);
    mChampCodeJournal = AjouterChamp(libelleCodeJournal, u"ChampCodeJournal"_s, 160);
    AjouterEspace(12);
    QLabel *libelleCompteBanque
        = AjouterLibelle(u"LibelleCompteBanque"_s, u"Compte comptable de banque"_s, 24);
    mChampCompteBanque = AjouterChamp(libelleCompteBanque, u"ChampCompteBanque"_s, 160);
    AjouterEspace(12);
    AjouterLibelle(u"AideJournal"_s,
        u"Le code journal est celui de Coala : il figurera dans chaque écriture produite. Le compte de "
        u"banque est la contrepartie de toutes les opérations du relevé."_s,
        76, true);
    Colonne()->addStretch();
    setTabOrder(mChampNomJournal, mChampCodeJournal);
    setTabOrder(mChampCodeJournal, mChampCompteBanque);
    // Checked as name, code, then account: the first blank one is refused and takes the focus.
    Exiger({{mChampNomJournal, u"Le nom du journal est obligatoire."_s},
        {mChampCodeJournal, u"Le code journal est obligatoire."_s},
        {mChampCompteBanque, u"Le compte comptable de banque est obligatoire."_s}});
}

void EtapeJournal::AppliquerTheme()
{
    EtapeAssistant::AppliquerTheme();
    // The reminder stands out from the captions: 14 points, in the accent colour.
    ControlesFenetre::AppliquerPolice(mRappelDossier, 14);
    // Set after the base call, which had given the reminder the help style because it was added
    // through AjouterLibelle.
    StylesControles::DefinirCouleurTexte(mRappelDossier, Theme::CouleurAccent());
}

void EtapeJournal::PreparerTextes()
{
    // Only the bank account gets a default, rewritten at each opening; name and code keep what was
    // typed.
    mChampCompteBanque->setText(u"512000"_s);
}

void EtapeJournal::RappelerDossier(const QString &raisonSociale)
{
    ControlesFenetre::Ecrire(mRappelDossier, u"Dossier : "_s + raisonSociale, Theme::CouleurAccent());
}

JournalBanque EtapeJournal::JournalSaisi() const
{
    JournalBanque journal;
    journal.NomJournal = mChampNomJournal->text().trimmed();
    // Example: " bq " is stored as "BQ".
    journal.CodeJournal = mChampCodeJournal->text().trimmed().toUpper();
    journal.CompteBanque = mChampCompteBanque->text().trimmed();
    journal.Actif = true;
    return journal;
}
