#pragma once

#include "records/RegleVentilation.h"

#include <QList>
#include <QtGlobal>

// The rules window's list as it shows, for what acts on it without knowing the list: every rule, the rows shown,
// the selection and the filter's state.
struct EtatListeRegles
{
    // Every rule in stored order; the rows shown, as positions in it.
    QList<RegleVentilation> Tous;
    QList<qsizetype> Affiches;
    // The selected rule's rank (its position in Tous plus 1), 0 when none is selected.
    qint64 Rang = 0;
    // True while the filter holds more than spaces: the rows shown are not the rules' neighbours.
    bool Filtree = false;
};
