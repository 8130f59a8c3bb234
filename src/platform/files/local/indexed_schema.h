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

// The change history beside the records: one row for every add, replace and delete, written in
// the transaction of the change itself, with the raw record before and after it (NULL for none).
inline constexpr std::string_view kCreateHistory =
    "CREATE TABLE history(change INTEGER PRIMARY KEY, at TEXT NOT NULL, user TEXT NOT NULL, "
    "host TEXT NOT NULL, program TEXT NOT NULL, key BLOB NOT NULL, before BLOB, after BLOB)";

// One row of the history: ?1 user, ?2 host, ?3 program, ?4 key, ?5 before, ?6 after. Numbered
// explicitly: after the largest number there can be, SQLite would pick one at random. Where the
// last one cannot grow, the addition overflows into a real number, which no change number can
// be, and the insert fails.
inline constexpr std::string_view kRecordChange =
    "INSERT INTO history(change, at, user, host, program, key, before, after) SELECT "
    "coalesce(max(change), 0) + 1, strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime'), "
    "?1, ?2, ?3, ?4, ?5, ?6 FROM history";

// What every row must be for records of `layout`: a record of the layout's length, and a key
// that is the key bytes of that record. An SQL condition on the columns key and record.
[[nodiscard]] std::string record_rule(const RecordLayout& layout);

// Our table with the rule of `layout` as its constraint, as new files get it.
[[nodiscard]] std::string create_table_sql(const RecordLayout& layout);

// Gives a new, empty database our application id, the table for `layout` and the history, in
// one transaction.
[[nodiscard]] Outcome install_schema(sqlite3* connection, const RecordLayout& layout);

// kWrongOrganisation unless the database holds exactly our table, for `layout` or as earlier
// versions made it, with or without the history (a file made before there was one).
[[nodiscard]] Outcome verify_schema(sqlite3* connection, const RecordLayout& layout);

// Whether the file already keeps its change history.
[[nodiscard]] Outcome has_history(sqlite3* connection, bool& present);

// Gives a file of ours made before there was a history its history, in one transaction.
[[nodiscard]] Outcome install_history(sqlite3* connection);

}  // namespace rlz::files
