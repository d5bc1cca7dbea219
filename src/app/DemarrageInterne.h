#pragma once

#include "placement/Placement.h"

#include <QList>
#include <QString>
#include <optional>

// What the parts of the start-up share: the start itself (Demarrage.cpp), its questions about where the data is
// (DemarrageQuestions.cpp). Not for other callers.
namespace Demarrage::Interne {

// Where the message on an unwritable data directory suggests to look: the shared application-data folder of
// this system.
QString DossierSuggere();
// Log lines written before the log exists, kept for it.
struct LigneDiffere
{
    bool Erreur = false;
    QString Texte;
    bool Avertissement = false;
};

// What the user answered about a configuration file that exists but names no data folder.
enum class ReponseIni { Reessayer, Habituel, Quitter };

// Asks about the configuration file `fichier`, which exists but names no data folder: empty, cut short (no DONNEES
// in [CHEMINS]), or a link whose target cannot be found. Nothing is chosen in its place without the user's word:
// try again (the file put right, the share connected), work in the usual folder as on a first start (not offered
// for a link, which that start's write would replace), or quit.
ReponseIni DemanderIniSansDonnees(const QString &fichier);

// Decides where the data is over a snapshot of the folders, asks the plan's question when it has one and carries
// out the answer, until no question is left: `dossier` is then the folder the start works in, `plan` its last plan.
// False when the user quit.
bool ResoudreDossier(QString &dossier, QString &precedent, bool &choisi, bool baseVideVoulue,
    DecisionDonnees::Plan &plan, QList<LigneDiffere> &lignes);

} // namespace Demarrage::Interne
