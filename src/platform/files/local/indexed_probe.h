#pragma once

#include <string>

#include "platform/files/file_status.h"

namespace rlz::files {

// Looks at what lies at `path` before SQLite may touch it, reading only: kNotFound when nothing
// is there; kNoPermission for a directory, an unreadable file, or (when `for_writing`) a file
// that may not be written; kWrongOrganisation for anything whose header is not that of one of
// our databases. SQLite would take an empty file for a new database and write to it, and would
// roll back a foreign database's journal, so only what passes here is handed to it.
[[nodiscard]] Outcome probe_indexed_file(const std::string& path, bool for_writing);

// Before a file is opened for writing: kNoPermission unless everything SQLite writes beside it
// may be written (its log and shared-memory index where they are, the directory where it makes
// or removes them). Otherwise the file would open and then every event, look-ups included,
// would fail.
[[nodiscard]] Outcome probe_companions(const std::string& path);

}  // namespace rlz::files
