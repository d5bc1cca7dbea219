#include "ui/clients/FenetresClients.h"

namespace FenetresClients {

std::optional<Dossier> SaisirDossier(QWidget *, const std::optional<Dossier> &)
{
    return std::nullopt;
}

std::optional<JournalBanque> SaisirJournal(
    QWidget *, const std::optional<JournalBanque> &, const std::optional<Dossier> &)
{
    return std::nullopt;
}

void OuvrirDossiers(QWidget *) { }

void OuvrirJournaux(QWidget *) { }

} // namespace FenetresClients
