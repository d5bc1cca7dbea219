/*
 * Opens each client-file and bank-journal window for a single use: built on the stack, prepared,
 * shown modally by exec, then read back before it is destroyed on return. The entry functions give
 * the record entered, or none.
 */
#include "ui/clients/FenetresClients.h"

#include "ui/clients/WndDossierSaisie.h"
#include "ui/clients/WndDossiers.h"
#include "ui/clients/WndJournalSaisie.h"
#include "ui/clients/WndJournaux.h"

namespace FenetresClients {

std::optional<Dossier> SaisirDossier(QWidget *parent, const std::optional<Dossier> &dossier)
{
    WndDossierSaisie fenetre(parent);
    fenetre.Preparer(dossier);
    fenetre.exec();
    // Read once exec has returned; an entry not validated gives no record.
    if (!fenetre.Valide())
        return std::nullopt;
    return fenetre.DossierSaisi();
}

std::optional<JournalBanque> SaisirJournal(
    QWidget *parent, const std::optional<JournalBanque> &journal, const std::optional<Dossier> &dossier)
{
    WndJournalSaisie fenetre(parent);
    fenetre.Preparer(journal, dossier);
    fenetre.exec();
    if (!fenetre.Valide())
        return std::nullopt;
    return fenetre.JournalSaisi();
}

void OuvrirDossiers(QWidget *parent)
{
    // The list window reads its records on opening; exec returns once it is closed.
    WndDossiers fenetre(parent);
    fenetre.exec();
}

void OuvrirJournaux(QWidget *parent)
{
    WndJournaux fenetre(parent);
    fenetre.exec();
}

} // namespace FenetresClients
