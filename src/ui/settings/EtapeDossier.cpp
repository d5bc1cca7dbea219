/*
 * Collects the first client file's company name and suspense account, both registered through
 * Exiger so that the base Refus turns down either one left blank. PreparerTextes writes the help
 * and a default account, and DossierSaisi builds the record from the trimmed fields without
 * storing it.
 */
#include "ui/settings/EtapeDossier.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

EtapeDossier::EtapeDossier(QWidget *parent)
    : EtapeAssistant(u"Page2"_s, u"Premier dossier client"_s,
        u"Un dossier par client dont vous convertissez les relevés."_s, parent)
{
    QLabel *libelleRaisonSociale
        = AjouterLibelle(u"LibelleRaisonSociale"_s, u"Raison sociale du premier dossier client"_s, 24);
    mChampRaisonSociale = AjouterChamp(libelleRaisonSociale, u"ChampRaisonSociale"_s, 704);
    AjouterEspace(12);
    QLabel *libelleCompteAttente = AjouterLibelle(u"LibelleCompteAttente"_s, u"Compte d'attente"_s, 24);
    mChampCompteAttente = AjouterChamp(libelleCompteAttente, u"ChampCompteAttente"_s, 160);
    AjouterEspace(12);
    mAideDossier = AjouterLibelle(u"AideDossier"_s, QString(), 96, true);
    Colonne()->addStretch();
    setTabOrder(mChampRaisonSociale, mChampCompteAttente);
    // Checked in this order: with both fields blank, the company-name message comes first.
    Exiger({{mChampRaisonSociale, u"La raison sociale est obligatoire."_s},
        {mChampCompteAttente, u"Le compte d'attente est obligatoire."_s}});
}

void EtapeDossier::PreparerTextes()
{
    mAideDossier->setText(u"Le compte d'attente reçoit les opérations qu'aucune règle de ventilation ne "
                          u"reconnaît. Il n'est jamais vide : mieux vaut une écriture en attente qu'une "
                          u"opération perdue."_s
        + u"\n\n"_s + u"D'autres dossiers pourront être créés ensuite par le bouton « Bases »."_s);
    // Rewritten at each PreparerTextes call, replacing what was typed before.
    mChampCompteAttente->setText(u"471000"_s);
}

Dossier EtapeDossier::DossierSaisi() const
{
    Dossier dossier;
    // Both fields are trimmed, so surrounding spaces never reach the record.
    dossier.RaisonSociale = mChampRaisonSociale->text().trimmed();
    dossier.CompteAttente = mChampCompteAttente->text().trimmed();
    dossier.Actif = true;
    return dossier;
}
