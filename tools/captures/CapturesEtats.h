#pragma once

#include "OutilsCaptures.h"

#include <QDir>
#include <QString>

class DialoguesCaptures;

// The states of the windows that the manual does not show: a refused file, the choice of an account, the date
// order assumed or refused, a run waiting for a held database, the windows that read a held database, a copy from
// a client file without rules and the data folder's questions at start-up.
namespace CapturesEtats {

// Renders each state into the output folder; `maison` is the demo's home, `donnees` its data folder.
void Capturer(const QDir &sources, const QDir &maison, const QString &donnees, DialoguesCaptures &dialogues,
    const OutilsCaptures::Demo &demo);

} // namespace CapturesEtats
