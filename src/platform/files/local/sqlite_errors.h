#pragma once

#include <sqlite3.h>

#include "platform/files/file_status.h"

namespace rlz::files {

// The file status for a failed SQLite call on `connection`, with SQLite's words for it.
[[nodiscard]] Outcome sqlite_failure(sqlite3* connection, int result_code);

}  // namespace rlz::files
