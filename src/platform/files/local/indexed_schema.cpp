/*
 * Builds the SQL text of an indexed file's tables and recognises such a file by comparing that
 * text with what SQLite stored. Creation and verification share the same strings, so changing even
 * a space in them makes existing files count as foreign. The history table is optional: new files
 * get it at once, and a file without it passes verification and can be given it later.
 */
#include "platform/files/local/indexed_schema.h"

#include <string>

#include "platform/files/local/sqlite_errors.h"
#include "platform/files/local/sqlite_statement.h"

namespace rlz::files {

std::string record_rule(const RecordLayout& layout) {
  // A key equal to the key bytes of a blob of the record's length is itself a blob of the key's
  // length: the rule needs no tests of the key's own, which halves what it costs at open.
  const auto number = [](std::size_t value) { return std::to_string(value); };
  // The offset counts from 0 and substr from 1: a key of 3 bytes at offset 4 gives substr(record,
  // 5, 3). The type test comes with the length test because length() counts characters, not bytes,
  // for text.
  return "typeof(record) = 'blob' AND length(record) = " + number(layout.record_length) +
         " AND substr(record, " + number(layout.key_offset + 1) + ", " + number(layout.key_length) +
         ") = key";
}

// The layout's numbers become part of the stored text, so a file made for another record length or
// key position does not match.
std::string create_table_sql(const RecordLayout& layout) {
  return "CREATE TABLE records(key BLOB PRIMARY KEY, record BLOB NOT NULL, CHECK(" +
         record_rule(layout) + ")) WITHOUT ROWID";
}

Outcome install_schema(sqlite3* connection, const RecordLayout& layout) {
  const std::string script = "BEGIN IMMEDIATE; PRAGMA application_id = " +
                             std::to_string(static_cast<std::int32_t>(kApplicationId)) + "; " +
                             create_table_sql(layout) + "; " + std::string(kCreateHistory) +
                             "; COMMIT;";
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
  // Each row must be one of the two tables, so an added index, view or trigger refuses the file.
  // The primary key of a WITHOUT ROWID table adds no index row here.
  bool ours = true;
  bool with_records = false;
  while ((result = run.step()) == SQLITE_ROW) {
    ++objects;
    const auto as_view = [&run](int column) {
      const auto bytes = run.column(column);
      return std::string_view(bytes.data(), bytes.size());
    };
    const auto sql = as_view(2);
    const bool records = as_view(1) == "records" &&
                         (sql == table_of_layout || sql == kCreateTableOfEarlierVersions);
    const bool history = as_view(1) == "history" && sql == kCreateHistory;
    ours = ours && as_view(0) == "table" && (records || history);
    with_records = with_records || records;
  }
  if (result != SQLITE_DONE) return sqlite_failure(connection, result);
  // An empty schema leaves `ours` true; the records table being required is what refuses it.
  if (objects > 2 || !ours || !with_records) {
    return {FileStatus::kWrongOrganisation, "not a record file of ours"};
  }
  return {};
}

Outcome has_history(sqlite3* connection, bool& present) {
  Statement query;
  int result = query.prepare(connection, "SELECT 1 FROM sqlite_schema WHERE name = 'history'");
  if (result != SQLITE_OK) return sqlite_failure(connection, result);
  Statement::Run run(query);
  result = run.step();
  if (result != SQLITE_ROW && result != SQLITE_DONE) return sqlite_failure(connection, result);
  present = result == SQLITE_ROW;
  return {};
}

Outcome install_history(sqlite3* connection) {
  bool present = false;
  Outcome outcome = has_history(connection, present);
  if (!outcome.ok() || present) return outcome;
  const std::string script = "BEGIN IMMEDIATE; " + std::string(kCreateHistory) + "; COMMIT;";
  const int result = sqlite3_exec(connection, script.c_str(), nullptr, nullptr, nullptr);
  if (result == SQLITE_OK) return {};
  // Taken before the rollback, which would replace the connection's error message.
  outcome = sqlite_failure(connection, result);
  // If BEGIN itself failed, autocommit is still on and there is nothing to roll back; a later
  // failure can leave the transaction open, holding the write lock.
  if (sqlite3_get_autocommit(connection) == 0) {
    sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  return outcome;
}

}  // namespace rlz::files
