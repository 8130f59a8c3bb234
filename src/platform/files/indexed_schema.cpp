#include "platform/files/indexed_schema.h"

#include <string>

#include "platform/files/sqlite_errors.h"
#include "platform/files/sqlite_statement.h"

namespace rlz::files {

Outcome install_schema(sqlite3* connection) {
  const std::string script = "BEGIN IMMEDIATE; PRAGMA application_id = " +
                             std::to_string(static_cast<std::int32_t>(kApplicationId)) + "; " +
                             std::string(kCreateTable) + "; " + std::string(kCreateHistory) +
                             "; COMMIT;";
  const int result = sqlite3_exec(connection, script.c_str(), nullptr, nullptr, nullptr);
  return result == SQLITE_OK ? Outcome{} : sqlite_failure(connection, result);
}

Outcome verify_schema(sqlite3* connection) {
  Statement query;
  int result = query.prepare(connection, "SELECT type, name, sql FROM sqlite_schema");
  if (result != SQLITE_OK) return sqlite_failure(connection, result);
  Statement::Run run(query);
  int objects = 0;
  bool ours = true;
  bool with_records = false;
  while ((result = run.step()) == SQLITE_ROW) {
    ++objects;
    const auto as_view = [&run](int column) {
      const auto bytes = run.column(column);
      return std::string_view(bytes.data(), bytes.size());
    };
    const bool records = as_view(1) == "records" && as_view(2) == kCreateTable;
    const bool history = as_view(1) == "history" && as_view(2) == kCreateHistory;
    ours = ours && as_view(0) == "table" && (records || history);
    with_records = with_records || records;
  }
  if (result != SQLITE_DONE) return sqlite_failure(connection, result);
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
  outcome = sqlite_failure(connection, result);
  if (sqlite3_get_autocommit(connection) == 0) {
    sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  return outcome;
}

}  // namespace rlz::files
