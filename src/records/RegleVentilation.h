#pragma once

#include <QString>
#include <QtGlobal>

// A keyword rule of a client file: an operation whose label contains Declencheur goes to CompteAffectation.
// Rules are tried by ascending Ordre, then Id; the last one that matches decides.
class RegleVentilation
{
public:
    QString CompteAffectation;
    QString CreeLe;
    QString Declencheur;
    QString DeclencheurNormalise; // follows Declencheur only through AppliquerNormalisation
    qint64 DossierId = 0;
    qint64 Id = 0;
    qint64 Ordre = 0;

    // Mirrors of further stored columns that nothing reads or writes.
    QString ActifRegle;
    QString DateDebut;
    QString DateFin;
    qint64 MontantMaxCts = 0;
    qint64 MontantMinCts = 0;
    QString Portee;
    QString Sens;
    QString TypeCritere;

    // Field by field, so that tests compare whole records.
    bool operator==(const RegleVentilation &) const = default;

    // DeclencheurNormalise becomes the normal form of Declencheur.
    void AppliquerNormalisation();
    bool EstGlobale() const { return DossierId <= 0; }
    bool EstNouveau() const { return Id <= 0; }
    // "" when valid, else the first failing French message (presence tests only).
    QString Valider() const;
};
