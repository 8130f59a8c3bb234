#pragma once

#include <string>

#include "platform/files/file_status.h"
#include "platform/files/local/sqlite_connection.h"

namespace rlz::files {

// Opens the database at `path` to be read, never written by this connection, so that it leaves
// nothing beside the file once it is closed and reads where this user may only read:
// - where the user may write the file, its directory and the companions beside it, as a writer would open it: the last
//   connection to close folds the log into the file and removes the log and its index, which a
//   read-only connection cannot do and would leave behind;
// - elsewhere read-only, and where SQLite cannot then make the index that it reads the log
//   through, and no log lies beside the file, as a file that nobody changes (see the .cpp);
// - where a log lies beside the file and its index cannot be made, not at all: SQLite cannot
//   read the log without writing the index, and the answer says so.
[[nodiscard]] Outcome open_for_reading(const std::string& path, int flags, Connection& connection);

}  // namespace rlz::files
