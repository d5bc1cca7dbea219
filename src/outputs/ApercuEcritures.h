#pragma once

#include "outputs/RapportPdf.h"
#include "records/LignesLot.h"
#include "records/LotTraitement.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <memory>

// The printable preview "Aperçu des écritures" of a saved processing batch: one row per entry line, the batch's
// stored totals, an imbalance line when they differ, and a summary of the ventilation; and the file name proposed
// for it. The functions keep no state; errors raised while the report is drawn reach the caller.
namespace ApercuEcritures {

// The filled report, not saved (its footer comes with its first save); null when there is no batch or no entry
// line. With `arret`, the filling stops as soon as it holds (read every few thousand lines) and null comes back.
std::unique_ptr<RapportPdf> ConstruireApercu(const LotTraitement *lot, const LignesLot &lignes,
    const QString &raisonSociale, const QString &nomJournal, const std::atomic<bool> *arret = nullptr);

// The export file name of the company name and the batch reference with the extension "pdf";
// "apercu_ecritures.pdf" when there is no batch.
QString NomFichierApercu(const LotTraitement *lot, const QString &raisonSociale);

// "12 dont 9 ventilées et 3 en compte d'attente": the same words for every count.
QString ResumeVentilation(qint64 nbOperations, qint64 nbVentilees);

} // namespace ApercuEcritures
