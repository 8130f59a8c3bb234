#include "platform/files/indexed_schema.h"

#include <string>

#include "platform/files/sqlite_errors.h"
#include "platform/files/sqlite_statement.h"

namespace rlz::files {

Outcome install_schema(sqlite3* connection) {
  const std::string script = "BEGIN IMMEDIATE; PRAGMA application_id = " +
                             std::to_string(static_cast<std::int32_t>(kApplicationId)) + "; " +
                             std::string(kCreateTable) + "; COMMIT;";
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
  while ((result = run.step()) == SQLITE_ROW) {
    ++objects;
    const auto as_view = [&run](int column) {
      const auto bytes = run.column(column);
      return std::string_view(bytes.data(), bytes.size());
    };
    ours = ours && as_view(0) == "table" && as_view(1) == "records" && as_view(2) == kCreateTable;
  }
  if (result != SQLITE_DONE) return sqlite_failure(connection, result);
  if (objects != 1 || !ours) return {FileStatus::kWrongOrganisation, "not a record file of ours"};
  return {};
}

}  // namespace rlz::files
