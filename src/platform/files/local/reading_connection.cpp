#include "platform/files/local/reading_connection.h"

#include <unistd.h>

#include <cstdio>

#include "platform/files/file_name.h"
#include "platform/files/local/indexed_probe.h"
#include "platform/files/local/sqlite_errors.h"

namespace rlz::files {
namespace {

// The file, its directory, and the log and its index where they lie beside it already, as a
// writer's open finds them.
bool may_write(const std::string& path) {
  return probe_indexed_file(path, true).ok() && probe_companions(path).ok();
}

// The file's name as a "file:" URI, every byte that could mean something there escaped.
std::string uri_of(const std::string& path) {
  std::string uri = path.starts_with('/') ? "file:" : "file:./";
  for (const unsigned char byte : path) {
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                       (byte >= '0' && byte <= '9') || byte == '/' || byte == '.' ||
                       byte == '-' || byte == '_';
    if (plain) {
      uri += static_cast<char>(byte);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      uri += escaped;
    }
  }
  return uri;
}

// SQLite opens lazily: the first read is where the log and its index are wanted.
int first_read(sqlite3* connection) {
  return sqlite3_exec(connection, "PRAGMA schema_version", nullptr, nullptr, nullptr);
}

bool wants_to_write(int result) {
  const int primary = result & 0xff;
  return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN;
}

}  // namespace

Outcome open_for_reading(const std::string& path, int flags, Connection& connection) {
  if (may_write(path)) return open_connection(path, flags | SQLITE_OPEN_READWRITE, connection);
  Outcome outcome = open_connection(path, flags | SQLITE_OPEN_READONLY, connection);
  if (!outcome.ok()) return outcome;
  const int result = first_read(connection.get());
  if (result == SQLITE_OK || !wants_to_write(result)) return {};
  connection.reset();
  if (::access((path + "-wal").c_str(), F_OK) == 0) {
    return {FileStatus::kNoPermission,
            "SQLite cannot read the log " + path + "-wal without writing its index " + path +
                "-shm, and this user may not write in " + directory_of(path)};
  }
  // No log beside the file: no program has it open, for SQLite keeps the log while any
  // connection is open. One that opens it now writes its changes into a log of its own; only a
  // checkpoint writes into the file, and that comes after a thousand pages of changes or when
  // the last writer closes, long after the moments that a reading here takes.
  sqlite3* opened = nullptr;
  const int immutable =
      sqlite3_open_v2((uri_of(path) + "?immutable=1").c_str(), &opened,
                      (flags & ~SQLITE_OPEN_READWRITE) | SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                      nullptr);
  connection.reset(opened);
  if (immutable != SQLITE_OK) return sqlite_failure(opened, immutable);
  sqlite3_extended_result_codes(opened, 1);
  return {};
}

}  // namespace rlz::files
