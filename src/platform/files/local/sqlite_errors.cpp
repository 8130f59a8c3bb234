/*
 * Turns a SQLite result code and the message that goes with it into an Outcome.
 */
#include "platform/files/local/sqlite_errors.h"

namespace rlz::files {
namespace {

FileStatus status_of(int result_code) {
  // The low byte is the primary code: SQLITE_BUSY_SNAPSHOT, 517, gives 5, SQLITE_BUSY, and so
  // kLocked.
  switch (result_code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return FileStatus::kLocked;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return FileStatus::kNoPermission;
    case SQLITE_CONSTRAINT: return FileStatus::kDuplicateKey;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return FileStatus::kWrongOrganisation;
    default: return FileStatus::kIoError;
  }
}

}  // namespace

Outcome sqlite_failure(sqlite3* connection, int result_code) {
  // Without a handle, as when SQLite had no memory for one, only the code's general text is left.
  const char* words =
      connection != nullptr ? sqlite3_errmsg(connection) : sqlite3_errstr(result_code);
  return {status_of(result_code), words};
}

}  // namespace rlz::files
