/*
 * Inserts client files, bank journals, processing batches with their entry lines and
 * auto-allocation rules straight through a Connexion, each insert returning the new row's id from
 * DernierId. Callers must follow the rows' links: a journal needs its file's id, a batch needs
 * both the file's and the journal's. Compter runs a count query for checking what a window wrote.
 */
#pragma once

#include "storage/Connexion.h"

#include <QString>

// Rows written straight into a test database, for the list windows' tests.
namespace DonneesClients {

// Without the last two arguments the file gets the waiting account 471000 and is active.
inline qint64 AjouterDossier(
    Connexion &base, const QString &nom, const QString &compte = QStringLiteral("471000"), bool actif = true)
{
    return base
        .Executer("INSERT INTO dossier (raison_sociale, compte_attente, actif) VALUES (?, ?, ?)", nom, compte,
            actif)
        .DernierId;
}

inline qint64 AjouterJournal(Connexion &base, qint64 dossierId, const QString &nom, const QString &code,
    const QString &compte = QStringLiteral("512000"), bool actif = true)
{
    return base
        .Executer("INSERT INTO journal_banque (dossier_id, nom_journal, code_journal, compte_banque, actif) "
                  "VALUES (?, ?, ?, ?, ?)",
            dossierId, nom, code, compte, actif)
        .DernierId;
}

// A batch of the journal with `lignes` entry lines.
inline qint64 AjouterLot(Connexion &base, qint64 dossierId, qint64 journalId, int lignes = 0)
{
    // Shared by every call in the process and never reset, so the references REF-1, REF-2 and so
    // on stay distinct within any one database.
    static int numero = 0;
    const qint64 lot = base.Executer("INSERT INTO lot_traitement (reference, dossier_id, journal_banque_id, "
                                     "fichier_source, format_source) VALUES (?, ?, ?, 'releve.qif', 'QIF')",
                               QStringLiteral("REF-%1").arg(++numero), dossierId, journalId)
                           .DernierId;
    // Entry lines are numbered from 1 to `lignes` and all carry the same fixed values; zero lines
    // leaves the batch empty.
    for (int i = 0; i < lignes; ++i)
        base.Executer(
            "INSERT INTO ecriture_lot (lot_id, ligne, date_ecriture, code_journal, compte, debit_cts) "
            "VALUES (?, ?, '2025-01-01', 'BQ', '512000', 100)",
            lot, i + 1);
    return lot;
}

inline void AjouterRegle(Connexion &base, qint64 dossierId, const QString &motCle)
{
    base.Executer(
        "INSERT INTO ventilation_auto (dossier_id, declencheur, compte_affectation) VALUES (?, ?, '606000')",
        dossierId, motCle);
}

// The query must name its count column "n" and take one parameter; a query that returns no row
// gives -1.
inline qint64 Compter(Connexion &base, const char *sql, qint64 valeur)
{
    Requete q = base.Selectionner(sql, valeur);
    return q.Suivante() ? q.Entier("n") : -1;
}

} // namespace DonneesClients
