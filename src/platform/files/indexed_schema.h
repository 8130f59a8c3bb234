#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files/file_status.h"
#include "platform/files/file_types.h"

namespace rlz::files {

// Marks a database as an indexed file of ours (header bytes 68-71), so that a foreign SQLite
// database that happens to carry the right name is refused rather than used.
inline constexpr std::uint32_t kApplicationId = 0x524C5A49;  // "RLZI"

// One table: the raw key bytes as the key, so that key order is byte order, and the raw record.
// Files made by earlier versions have this table without the rule of the layout; they are still
// opened, and the rule is checked when they are.
inline constexpr std::string_view kCreateTableOfEarlierVersions =
    "CREATE TABLE records(key BLOB PRIMARY KEY, record BLOB NOT NULL) WITHOUT ROWID";

// What every row must be for records of `layout`: a record of the layout's length, and a key
// that is the key bytes of that record. An SQL condition on the columns key and record.
[[nodiscard]] std::string record_rule(const RecordLayout& layout);

// Our table with the rule of `layout` as its constraint, as new files get it.
[[nodiscard]] std::string create_table_sql(const RecordLayout& layout);

// Gives a new, empty database our application id and the table for `layout`, in one
// transaction.
[[nodiscard]] Outcome install_schema(sqlite3* connection, const RecordLayout& layout);

// kWrongOrganisation unless the database holds exactly our table, for `layout` or as earlier
// versions made it.
[[nodiscard]] Outcome verify_schema(sqlite3* connection, const RecordLayout& layout);

}  // namespace rlz::files
