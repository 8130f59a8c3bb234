#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>

#include "platform/files/file_status.h"

namespace rlz::files {

struct ConnectionCloser {
  void operator()(sqlite3* connection) const { sqlite3_close_v2(connection); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

// Opens the database at `path` with `flags` (never SQLITE_OPEN_CREATE unless the caller means
// it) and extended result codes. The path is always taken as a plain file name, never as a URI,
// even where SQLite is built to read "file:" names as URIs.
[[nodiscard]] Outcome open_connection(const std::string& path, int flags, Connection& connection);

}  // namespace rlz::files
