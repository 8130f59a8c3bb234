#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string_view>

#include "platform/files/file_status.h"

namespace rlz::files {

// Marks a database as an indexed file of ours (header bytes 68-71), so that a foreign SQLite
// database that happens to carry the right name is refused rather than used.
inline constexpr std::uint32_t kApplicationId = 0x524C5A49;  // "RLZI"

// One table: the raw key bytes as the key, so that key order is byte order, and the raw record.
inline constexpr std::string_view kCreateTable =
    "CREATE TABLE records(key BLOB PRIMARY KEY, record BLOB NOT NULL) WITHOUT ROWID";

// The change history beside the records: one row for every add, replace and delete, written in
// the transaction of the change itself, with the raw record before and after it (NULL for none).
inline constexpr std::string_view kCreateHistory =
    "CREATE TABLE history(change INTEGER PRIMARY KEY, at TEXT NOT NULL, user TEXT NOT NULL, "
    "host TEXT NOT NULL, program TEXT NOT NULL, key BLOB NOT NULL, before BLOB, after BLOB)";

// Gives a new, empty database our application id and tables, in one transaction.
[[nodiscard]] Outcome install_schema(sqlite3* connection);

// kWrongOrganisation unless the database holds exactly our records table, with or without the
// history (a file made before there was one).
[[nodiscard]] Outcome verify_schema(sqlite3* connection);

// Whether the file already keeps its change history.
[[nodiscard]] Outcome has_history(sqlite3* connection, bool& present);

// Gives a file of ours made before there was a history its history, in one transaction.
[[nodiscard]] Outcome install_history(sqlite3* connection);

}  // namespace rlz::files
