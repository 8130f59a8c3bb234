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

// Gives a new, empty database our application id and table, in one transaction.
[[nodiscard]] Outcome install_schema(sqlite3* connection);

// kWrongOrganisation unless the database holds exactly our table.
[[nodiscard]] Outcome verify_schema(sqlite3* connection);

}  // namespace rlz::files
