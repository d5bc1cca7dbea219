#pragma once

// Where the firm's data lives: the one entry of this room, for the start-up and the settings window.
//
// Decide (Decider): the plan of a start over a fresh snapshot of the folders that matter; the rule itself is
// DecisionDonnees's, pure. Paths (CheminsDonnees): a configured folder read, compared and shown. Carry out (Executer, and the acts of ActesDonnees the questions' answers ask for): every
// act on a data folder's files, checked again under its locks. Move (DeplacementBase, by its steps): the database
// file into another folder. The types these speak of come with this header; the room's other headers are its own.
#include "placement/ActesDonnees.h"
#include "placement/CacheEmpreintes.h"
#include "placement/CheminsDonnees.h"
#include "placement/DecisionDonnees.h"
#include "placement/DeplacementBase.h"
#include "placement/DossierDonnees.h"
#include "placement/IdentiteBase.h"
#include "placement/MarqueDeplacement.h"
#include "placement/VerrouDeplacement.h"

#include <QString>

namespace Placement {

// The start's plan for `dossier` (the folder the configuration names, or the one the start chose itself:
// `choisi`), with `precedent` the folder named before it (empty when none), `iniPresent` whether quillmare.ini
// exists, `baseVideVoulue` whether an empty database was wished or granted there.
DecisionDonnees::Plan Decider(
    const QString &dossier, const QString &precedent, bool iniPresent, bool choisi, bool baseVideVoulue);

// Carries out one act of a plan (ActesDonnees::Executer): true when done, false with the reason.
bool Executer(const DecisionDonnees::Retrait &acte, QString &pourquoi);

} // namespace Placement
