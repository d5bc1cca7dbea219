#pragma once

#include <QString>
#include <QtGlobal>

// One account whose statement a file holds (an OFX file may hold several: a current account, its deferred card,
// a savings account), as a reader found it: enough for a user to tell it from the others.
struct CompteReleve
{
    // Names the account for the reader (ChoisirCompte): its kind and its number as the file writes them.
    QString Cle;
    // The account's number as the file writes it (ACCTID); empty when the file gives none.
    QString Numero;
    // A card's statement (OFX CCSTMTRS) rather than a bank account's.
    bool Carte = false;
    // The operations read for it, and the first and last of their dates (YYYY-MM-DD).
    qsizetype NbOperations = 0;
    QString Debut;
    QString Fin;

    // "…1234": the number's last four characters only, as a statement shows it to someone beside the user.
    QString NumeroMasque() const;
    // "Compte bancaire …1234 : 12 opération(s) du 01/03/2024 au 31/03/2024".
    QString Libelle() const;
};
