#pragma once

#include <QByteArray>
#include <QStringList>

// The statements that build each version of the database schema, in execution order. Each call builds a fresh
// list. The last statement of every list records its version in schema_version, so a version counts as
// applied exactly when its transaction has committed. No statement is conditional: run against a schema that
// already has what it creates, it fails, and with it the whole version.
namespace ScriptsSchema {

// The version this program knows and brings every database to.
qint64 VersionSchemaCible();

// Version table, settings row, client files, bank journals, keyword rules, batches and entry lines (16
// statements).
QStringList ScriptVersion1();
// The active flag of bank journals (2 statements).
QStringList ScriptVersion2();
// The processing options of the settings row (4 statements).
QStringList ScriptVersion3();
// The first-run wizard flag, set when client files already exist (3 statements).
QStringList ScriptVersion4();

// An index that the versions above lack and that every database gets when it is opened, whatever program made
// it: the schema's version does not change for it, so an earlier program still opens the file (and keeps the
// index up to date as it writes). Created only when no index of that name exists.
struct IndexOuverture
{
    QString Nom;
    QString Creation; // CREATE INDEX IF NOT EXISTS …
};

// The foreign keys that counts, joins and cascades follow and that no index of the versions above leads with:
// the batches of a bank journal (counted by the journal lists, deleted with their journal). Then the batches in
// the order of their processing time, which the purge of old entry lines walks from where it last stopped.
QList<IndexOuverture> IndexAOuverture();

// The number of batches of each bank journal, stored in nombre_lots_journal and kept by triggers on the batches
// and the journals, so that every program writing the file (an earlier one included) and every cascade keeps it
// right, and the journal lists read it in time independent of the history. Like the index above it is added at
// opening without changing the schema's version; an earlier program, which looks only for its own tables and
// indexes, still opens the file. A journal without a row has no batch.
namespace CompteurLots {

// A query answering in column complet 1 when the table and its four triggers all exist, else 0: the counts
// can be read only then. It reads only the schema, never the history.
QByteArray SqlComplet();
// Drops any part left of the counter, creates the table and its triggers and fills the table from the batches
// stored, in one transaction. The triggers avoid UPSERT, which SQLite libraries before 3.24 cannot read, so
// that a workstation with an older library still parses the file's schema.
QStringList Creation();

} // namespace CompteurLots

} // namespace ScriptsSchema
