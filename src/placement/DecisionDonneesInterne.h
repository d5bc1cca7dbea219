#pragma once

#include "placement/CheminsDonnees.h"
#include "placement/DecisionDonnees.h"

#include <QDir>
#include <QString>

// What the parts of DecisionDonnees share and nobody else reads: the comparison of folders in a snapshot, and the
// rules the executor's check and the start-up's plan both ask.
namespace DecisionDonnees::Interne {

// Two paths name the same folder once cleaned; read from the snapshot only, never from the disk.
inline bool Meme(const QString &a, const QString &b)
{
    return !a.isEmpty() && !b.isEmpty() && QDir::cleanPath(a) == QDir::cleanPath(b);
}

using CheminsDonnees::Natif;

// The set-aside source of `precedent` belongs to a move into `dossier`.
inline bool SourceEcarteeVers(const EtatDossier &precedent, const EtatDossier &dossier)
{
    return precedent.SourceEcartee && precedent.Marque && !Meme(precedent.Chemin, dossier.Chemin)
        && Meme(precedent.Marque->Vers, dossier.Chemin);
}

// Why a move's undo may not give its checked copy's name back to the database of `dossier` (empty: it may).
QString RaisonNePasRendre(const EtatDossier &dossier);

} // namespace DecisionDonnees::Interne
