#pragma once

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

} // namespace ScriptsSchema
