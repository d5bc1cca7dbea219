/*
 * Holds the SQL texts of the schema. There is one script per version from 1 up to the target, each
 * ending with the insert of its version into schema_version, plus extra indexes and the
 * per-journal batch counter with its triggers. The functions only build text and run nothing.
 * Statements within a list depend on earlier ones, and later versions alter tables that version 1
 * creates. CompteurLots keeps nombre_lots_journal equal to the count of lot_traitement rows per
 * journal through triggers. SqlComplet tells whether its five objects exist, and Creation rebuilds
 * them whole.
 */
#include "storage/ScriptsSchema.h"

using namespace Qt::Literals::StringLiterals;

namespace ScriptsSchema {

qint64 VersionSchemaCible()
{
    // This must equal the highest ScriptVersionN below and the version that script inserts into
    // schema_version.
    return 4;
}

QStringList ScriptVersion1()
{
    // Each index follows its table, and the schema_version row comes last. CHECK (id = 1) holds
    // parametre to one row, which the INSERT fills with its defaults. NOCASE unique indexes make
    // 'Dupont' and 'DUPONT' the same name, and a journal code is unique only within its client
    // file. In ecriture_lot exactly one of debit_cts and credit_cts must be zero: 1500/0 passes,
    // while 0/0 and 1500/200 are refused.
    return {
        u"CREATE TABLE schema_version (version INTEGER NOT NULL, "
        "applique_le TEXT NOT NULL DEFAULT (datetime('now')))"_s,

        u"CREATE TABLE parametre (id INTEGER PRIMARY KEY CHECK (id = 1), "
        "raison_sociale TEXT NOT NULL DEFAULT 'DEMO', "
        "mot_de_passe_hash TEXT NOT NULL DEFAULT '', "
        "mot_de_passe_sel TEXT NOT NULL DEFAULT '', "
        "mode_reseau INTEGER NOT NULL DEFAULT 0 CHECK (mode_reseau IN (0,1)), "
        "repertoire_export TEXT, "
        "retention_ecritures_mois INTEGER NOT NULL DEFAULT 12 CHECK (retention_ecritures_mois >= 0), "
        "modifie_le TEXT NOT NULL DEFAULT (datetime('now')))"_s,

        u"INSERT INTO parametre (id) VALUES (1)"_s,

        u"CREATE TABLE dossier (id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "raison_sociale TEXT NOT NULL, "
        "compte_attente TEXT NOT NULL, "
        "actif INTEGER NOT NULL DEFAULT 1 CHECK (actif IN (0,1)), "
        "cree_le TEXT NOT NULL DEFAULT (datetime('now')))"_s,

        u"CREATE UNIQUE INDEX ux_dossier_raison_sociale ON dossier (raison_sociale COLLATE NOCASE)"_s,

        u"CREATE TABLE journal_banque (id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "dossier_id INTEGER NOT NULL REFERENCES dossier(id) ON DELETE CASCADE, "
        "nom_journal TEXT NOT NULL, "
        "code_journal TEXT NOT NULL, "
        "compte_banque TEXT NOT NULL, "
        "cree_le TEXT NOT NULL DEFAULT (datetime('now')))"_s,

        u"CREATE INDEX ix_journal_dossier ON journal_banque (dossier_id)"_s,

        u"CREATE UNIQUE INDEX ux_journal_code ON journal_banque (dossier_id, code_journal COLLATE NOCASE)"_s,

        u"CREATE TABLE ventilation_auto (id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "dossier_id INTEGER REFERENCES dossier(id) ON DELETE CASCADE, "
        "declencheur TEXT NOT NULL, "
        "declencheur_normalise TEXT NOT NULL DEFAULT '', "
        "compte_affectation TEXT NOT NULL, "
        "ordre INTEGER NOT NULL DEFAULT 0, "
        "portee TEXT, "
        "type_critere TEXT, "
        "montant_min_cts INTEGER, "
        "montant_max_cts INTEGER, "
        "sens TEXT, "
        "date_debut TEXT, "
        "date_fin TEXT, "
        "actif INTEGER, "
        "cree_le TEXT NOT NULL DEFAULT (datetime('now')))"_s,

        u"CREATE INDEX ix_ventilation_dossier ON ventilation_auto (dossier_id, ordre, id)"_s,

        u"CREATE INDEX ix_ventilation_declencheur ON ventilation_auto (dossier_id, declencheur_normalise)"_s,

        u"CREATE TABLE lot_traitement (id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "reference TEXT NOT NULL UNIQUE, "
        "dossier_id INTEGER NOT NULL REFERENCES dossier(id) ON DELETE CASCADE, "
        "journal_banque_id INTEGER NOT NULL REFERENCES journal_banque(id) ON DELETE CASCADE, "
        "fichier_source TEXT NOT NULL, "
        "empreinte_source TEXT, "
        "format_source TEXT NOT NULL CHECK (format_source IN ('OFX','QIF','CSV')), "
        "avec_ventilation INTEGER NOT NULL DEFAULT 0, "
        "sans_centralisation INTEGER NOT NULL DEFAULT 0, "
        "nb_operations INTEGER NOT NULL DEFAULT 0, "
        "nb_ventilees INTEGER NOT NULL DEFAULT 0, "
        "total_debit_cts INTEGER NOT NULL DEFAULT 0, "
        "total_credit_cts INTEGER NOT NULL DEFAULT 0, "
        "traite_le TEXT NOT NULL DEFAULT (datetime('now')))"_s,

        u"CREATE INDEX ix_lot_dossier ON lot_traitement (dossier_id, traite_le DESC)"_s,

        u"CREATE TABLE ecriture_lot (id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "lot_id INTEGER NOT NULL REFERENCES lot_traitement(id) ON DELETE CASCADE, "
        "ligne INTEGER NOT NULL, "
        "date_ecriture TEXT NOT NULL, "
        "code_journal TEXT NOT NULL, "
        "compte TEXT NOT NULL, "
        "libelle TEXT NOT NULL DEFAULT '', "
        "piece TEXT, "
        "debit_cts INTEGER NOT NULL DEFAULT 0, "
        "credit_cts INTEGER NOT NULL DEFAULT 0, "
        "ventilee INTEGER NOT NULL DEFAULT 0 CHECK (ventilee IN (0,1)), "
        "CHECK ((debit_cts = 0) <> (credit_cts = 0)))"_s,

        u"CREATE INDEX ix_ecriture_lot ON ecriture_lot (lot_id, ligne)"_s,

        u"INSERT INTO schema_version (version) VALUES (1)"_s,
    };
}

QStringList ScriptVersion2()
{
    // SQLite requires a default for an added NOT NULL column, so every existing journal gets actif
    // = 1.
    return {
        u"ALTER TABLE journal_banque ADD COLUMN actif INTEGER NOT NULL DEFAULT 1"_s,
        u"INSERT INTO schema_version (version) VALUES (2)"_s,
    };
}

QStringList ScriptVersion3()
{
    // Existing parametre rows receive these defaults: both options set to 1, and the label
    // 'Centralisation Banque'.
    return {
        u"ALTER TABLE parametre ADD COLUMN ignorer_accents INTEGER NOT NULL DEFAULT 1"_s,
        u"ALTER TABLE parametre ADD COLUMN ignorer_montants_nuls INTEGER NOT NULL DEFAULT 1"_s,
        u"ALTER TABLE parametre ADD COLUMN libelle_centralisation TEXT NOT NULL DEFAULT 'Centralisation Banque'"_s,
        u"INSERT INTO schema_version (version) VALUES (3)"_s,
    };
}

QStringList ScriptVersion4()
{
    // The UPDATE sets assistant_termine to 1 when dossier has any row. A database without one
    // keeps the default 0.
    return {
        u"ALTER TABLE parametre ADD COLUMN assistant_termine INTEGER NOT NULL DEFAULT 0"_s,
        u"UPDATE parametre SET assistant_termine = 1 WHERE EXISTS (SELECT 1 FROM dossier)"_s,
        u"INSERT INTO schema_version (version) VALUES (4)"_s,
    };
}

QList<IndexOuverture> IndexAOuverture()
{
    // Each statement carries IF NOT EXISTS, so repeating it leaves an existing index untouched.
    // The first string of each pair is the index's name.
    return {
        {u"ix_lot_journal"_s,
            u"CREATE INDEX IF NOT EXISTS ix_lot_journal ON lot_traitement (journal_banque_id)"_s},
        {u"ix_lot_traite_le"_s,
            u"CREATE INDEX IF NOT EXISTS ix_lot_traite_le ON lot_traitement (traite_le, id)"_s},
    };
}

namespace CompteurLots {

QByteArray SqlComplet()
{
    // Each of the five names matches at most one sqlite_master row, so complet is 1 only when the
    // table and all four triggers exist. With one trigger missing the count is 4 and complet is 0.
    return "SELECT COUNT(*) = 5 AS complet FROM sqlite_master WHERE (type = 'table' AND name = "
           "'nombre_lots_journal') OR (type = 'trigger' AND name IN ('tr_lot_nombre_insertion', "
           "'tr_lot_nombre_suppression', 'tr_lot_nombre_changement_journal', "
           "'tr_journal_nombre_suppression'))";
}

// The counts are kept by triggers. An insert first adds a row at 0 with INSERT OR IGNORE, then
// adds 1. A delete subtracts 1 and leaves a row at 0 rather than removing it. A change of journal
// moves one unit from the old id to the new one, and the WHEN clause skips updates that keep the
// same id.
QStringList Creation()
{
    // Whatever remains is dropped first, so a partial set is replaced whole. The final INSERT then
    // seeds the counts from existing batches: a journal with three batches starts at 3 and its
    // next batch raises it to 4. A journal with no batch gets no row rather than 0.
    return {
        u"DROP TRIGGER IF EXISTS tr_lot_nombre_insertion"_s,
        u"DROP TRIGGER IF EXISTS tr_lot_nombre_suppression"_s,
        u"DROP TRIGGER IF EXISTS tr_lot_nombre_changement_journal"_s,
        u"DROP TRIGGER IF EXISTS tr_journal_nombre_suppression"_s,
        u"DROP TABLE IF EXISTS nombre_lots_journal"_s,

        u"CREATE TABLE nombre_lots_journal (journal_banque_id INTEGER PRIMARY KEY, nombre INTEGER NOT NULL)"_s,

        u"CREATE TRIGGER tr_lot_nombre_insertion AFTER INSERT ON lot_traitement BEGIN "
        "INSERT OR IGNORE INTO nombre_lots_journal (journal_banque_id, nombre) "
        "VALUES (NEW.journal_banque_id, 0); "
        "UPDATE nombre_lots_journal SET nombre = nombre + 1 WHERE journal_banque_id = NEW.journal_banque_id; "
        "END"_s,

        // Also fired by the cascade of a journal's or a client file's deletion.
        u"CREATE TRIGGER tr_lot_nombre_suppression AFTER DELETE ON lot_traitement BEGIN "
        "UPDATE nombre_lots_journal SET nombre = nombre - 1 WHERE journal_banque_id = OLD.journal_banque_id; "
        "END"_s,

        u"CREATE TRIGGER tr_lot_nombre_changement_journal AFTER UPDATE OF journal_banque_id ON "
        u"lot_traitement "
        "WHEN OLD.journal_banque_id IS NOT NEW.journal_banque_id BEGIN "
        "UPDATE nombre_lots_journal SET nombre = nombre - 1 WHERE journal_banque_id = OLD.journal_banque_id; "
        "INSERT OR IGNORE INTO nombre_lots_journal (journal_banque_id, nombre) "
        "VALUES (NEW.journal_banque_id, 0); "
        "UPDATE nombre_lots_journal SET nombre = nombre + 1 WHERE journal_banque_id = NEW.journal_banque_id; "
        "END"_s,

        // Whichever of this trigger and the batches' cascade runs first, the journal's row is gone at the end.
        u"CREATE TRIGGER tr_journal_nombre_suppression AFTER DELETE ON journal_banque BEGIN "
        "DELETE FROM nombre_lots_journal WHERE journal_banque_id = OLD.id; "
        "END"_s,

        u"INSERT INTO nombre_lots_journal (journal_banque_id, nombre) "
        "SELECT journal_banque_id, COUNT(*) FROM lot_traitement GROUP BY journal_banque_id"_s,
    };
}

} // namespace CompteurLots

} // namespace ScriptsSchema
