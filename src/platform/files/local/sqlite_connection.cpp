/*
 * Opens a database and reports a failed open as an Outcome.
 */
#include "platform/files/local/sqlite_connection.h"

#include "platform/files/local/sqlite_errors.h"

namespace rlz::files {

Outcome open_connection(const std::string& path, int flags, Connection& connection) {
  const std::string plain_name = path.starts_with('/') ? path : "./" + path;
  sqlite3* opened = nullptr;
  const int result = sqlite3_open_v2(plain_name.c_str(), &opened, flags, nullptr);
  // Owned before the result is checked: a failed open usually leaves a handle too, which must be
  // closed and holds the error message.
  connection.reset(opened);
  if (result != SQLITE_OK) return sqlite_failure(opened, result);
  sqlite3_extended_result_codes(opened, 1);
  return {};
}

}  // namespace rlz::files
