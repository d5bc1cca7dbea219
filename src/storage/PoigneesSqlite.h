#pragma once

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// Owning handles of the SQLite engine: a connection closed (sqlite3_close_v2) and a statement finalised
// (sqlite3_finalize) when their owner lets them go.
namespace PoigneesSqlite {

struct FermerConnexion
{
    void operator()(sqlite3 *db) const noexcept;
};

struct FinaliserInstruction
{
    void operator()(sqlite3_stmt *instruction) const noexcept;
};

using Connexion = std::unique_ptr<sqlite3, FermerConnexion>;
using Instruction = std::unique_ptr<sqlite3_stmt, FinaliserInstruction>;

} // namespace PoigneesSqlite
