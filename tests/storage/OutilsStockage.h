#pragma once

#include "records/Erreurs.h"
#include "storage/Connexion.h"

#include <QString>
#include <gtest/gtest.h>

namespace TestStorage {

// Building a T on no connection raises the null-object error "<nomClasse> : la base ne peut pas être Nil.".
template <typename T> void AttendreRefusBaseNulle(const QString &nomClasse)
{
    try {
        T objet(nullptr);
        FAIL() << "objet créé sur une base nulle";
    } catch (const ErreurObjetNul &e) {
        EXPECT_EQ(e.Message(), nomClasse + QStringLiteral(" : la base ne peut pas être Nil."));
    }
}

// A batch of the journal written straight into the tables, with `nombreLignes` entry lines of 1.00 each; its id.
inline qint64 InsererLot(
    Connexion &base, const QString &reference, qint64 dossierId, qint64 journalId, int nombreLignes)
{
    const qint64 lotId
        = base.Executer("INSERT INTO lot_traitement (reference, dossier_id, journal_banque_id, "
                        "fichier_source, format_source) VALUES (?, ?, ?, 'releve.qif', 'QIF')",
                  reference, dossierId, journalId)
              .DernierId;
    for (int i = 1; i <= nombreLignes; ++i)
        base.Executer("INSERT INTO ecriture_lot (lot_id, ligne, date_ecriture, code_journal, compte, "
                      "debit_cts) VALUES (?, ?, '2024-03-15', 'BQ', '512000', 100)",
            lotId, i);
    return lotId;
}

} // namespace TestStorage
