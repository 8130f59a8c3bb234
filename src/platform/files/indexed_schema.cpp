/*
 * Creates the one table of a record file and recognises it again later. The table's SQL is built
 * from the record layout, with record_rule() supplying its CHECK, and verify_schema() compares
 * that text with the one SQLite stored. Wording and spacing are therefore part of the file format:
 * a changed text no longer matches the files created with it.
 */
#include "platform/files/indexed_schema.h"

#include <string>

#include "platform/files/sqlite_errors.h"
#include "platform/files/sqlite_statement.h"

namespace rlz::files {

std::string record_rule(const RecordLayout& layout) {
  // A key equal to the key bytes of a blob of the record's length is itself a blob of the key's
  // length: the rule needs no tests of the key's own, which halves what it costs at open.
  const auto number = [](std::size_t value) { return std::to_string(value); };
  // SQL's substr counts from 1, hence the + 1: record length 100, key offset 0 and key length 8
  // give length(record) = 100 AND substr(record, 1, 8) = key.
  return "typeof(record) = 'blob' AND length(record) = " + number(layout.record_length) +
         " AND substr(record, " + number(layout.key_offset + 1) + ", " + number(layout.key_length) +
         ") = key";
}

std::string create_table_sql(const RecordLayout& layout) {
  return "CREATE TABLE records(key BLOB PRIMARY KEY, record BLOB NOT NULL, CHECK(" +
         record_rule(layout) + ")) WITHOUT ROWID";
}

Outcome install_schema(sqlite3* connection, const RecordLayout& layout) {
  // One transaction covers the application id and the table, so neither is committed without the
  // other; IMMEDIATE takes the write lock at the start.
  const std::string script = "BEGIN IMMEDIATE; PRAGMA application_id = " +
                             std::to_string(static_cast<std::int32_t>(kApplicationId)) + "; " +
                             create_table_sql(layout) + "; COMMIT;";
  const int result = sqlite3_exec(connection, script.c_str(), nullptr, nullptr, nullptr);
  return result == SQLITE_OK ? Outcome{} : sqlite_failure(connection, result);
}

Outcome verify_schema(sqlite3* connection, const RecordLayout& layout) {
  const std::string table_of_layout = create_table_sql(layout);
  Statement query;
  int result = query.prepare(connection, "SELECT type, name, sql FROM sqlite_schema");
  if (result != SQLITE_OK) return sqlite_failure(connection, result);
  Statement::Run run(query);
  int objects = 0;
  bool ours = true;
  while ((result = run.step()) == SQLITE_ROW) {
    ++objects;
    const auto as_view = [&run](int column) {
      const auto bytes = run.column(column);
      return std::string_view(bytes.data(), bytes.size());
    };
    const auto sql = as_view(2);
    ours = ours && as_view(0) == "table" && as_view(1) == "records" &&
           (sql == table_of_layout || sql == kCreateTableOfEarlierVersions);
  }
  // The loop ends on an error as well, and rows seen before one prove nothing about the whole
  // schema.
  if (result != SQLITE_DONE) return sqlite_failure(connection, result);
  // The count matters beside the flag: an empty database leaves `ours` true with 0 objects, and an
  // added index or view makes 2, so both are refused.
  if (objects != 1 || !ours) return {FileStatus::kWrongOrganisation, "not a record file of ours"};
  return {};
}

}  // namespace rlz::files
