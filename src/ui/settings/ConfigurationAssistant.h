#pragma once

#include "records/Dossier.h"
#include "records/JournalBanque.h"

#include <QString>

// What the first-run wizard collected from its steps: shown by the recapitulation, stored by "Terminer".
struct ConfigurationAssistant
{
    QString Donnees;         // native path of the proposed data folder
    QString MotDePasseSaisi; // as typed; empty: no password
    Dossier Client;
    JournalBanque Journal;
};
