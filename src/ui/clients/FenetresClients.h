#pragma once

#include "records/Dossier.h"
#include "records/JournalBanque.h"

#include <optional>

class QWidget;

// How the client-file and bank-journal windows are opened for one use: created, prepared, shown modally, read
// back and discarded. The application's window factory calls these.
namespace FenetresClients {

std::optional<Dossier> SaisirDossier(QWidget *parent, const std::optional<Dossier> &dossier);
std::optional<JournalBanque> SaisirJournal(
    QWidget *parent, const std::optional<JournalBanque> &journal, const std::optional<Dossier> &dossier);
void OuvrirDossiers(QWidget *parent);
void OuvrirJournaux(QWidget *parent);

} // namespace FenetresClients
