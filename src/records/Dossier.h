#pragma once

#include <QString>
#include <QtGlobal>

// A client file of the firm, with the suspense account that receives the operations no rule recognises.
class Dossier
{
public:
    bool Actif = true;
    QString CompteAttente;
    QString CreeLe;
    qint64 Id = 0;
    qint64 NbJournaux = 0; // filled only by the listing with counts
    qint64 NbRegles = 0;   // filled only by the listing with counts
    QString RaisonSociale;

    // Field by field, so that tests compare whole records.
    bool operator==(const Dossier &) const = default;

    bool EstNouveau() const { return Id <= 0; }
    // "" when valid, else the first failing French message (presence tests only).
    QString Valider() const;
};
