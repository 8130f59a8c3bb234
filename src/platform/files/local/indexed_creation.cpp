#include "platform/files/local/indexed_creation.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/file_name.h"
#include "platform/files/file_sync.h"
#include "platform/files/local/group_sharing.h"
#include "platform/files/local/indexed_schema.h"
#include "platform/files/local/sqlite_connection.h"
#include "platform/files/local/sqlite_errors.h"

namespace rlz::files {
namespace {

// The draft becomes the master only once it is whole and synced, and a draft left by a crash is
// never taken for one: nothing written into it needs a sync or a journal before that one sync.
constexpr const char* kDraftWritingSql = "PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY";

Outcome run(sqlite3* connection, const char* sql) {
  const int result = sqlite3_exec(connection, sql, nullptr, nullptr, nullptr);
  return result == SQLITE_OK ? Outcome{} : sqlite_failure(connection, result);
}

// The schema goes in while the file is still in rollback mode, so that the header on disk carries
// our application id from the start; WAL is switched on last and stays on the file.
Outcome build_empty_file(const std::string& path, const RecordLayout& layout) {
  Connection connection;
  Outcome outcome = open_connection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, connection);
  if (!outcome.ok()) return outcome;
  outcome = run(connection.get(), kDraftWritingSql);
  if (outcome.ok()) outcome = install_schema(connection.get(), layout);
  if (outcome.ok()) outcome = run(connection.get(), "PRAGMA journal_mode = WAL");
  if (!outcome.ok()) return outcome;
  connection.reset();
  return sync_path(path, O_RDONLY);
}

}  // namespace

Outcome create_indexed_file(const std::string& path, const RecordLayout& layout) {
  // The write-ahead log or the rollback journal of a master that is gone: SQLite would play it
  // into the new file and bring the old master's last changes, or pages of it, back into it. It
  // is the only copy of those changes, so it stays.
  for (const char* companion : {"-wal", "-journal"}) {
    const std::string log = path + companion;
    if (::access(log.c_str(), F_OK) == 0) {
      return {FileStatus::kIoError, "the log " + log + " lies where the new file would go"};
    }
  }
  const std::string draft = path + ".new" + std::to_string(::getpid());
  ::unlink(draft.c_str());  // a leftover of an earlier attempt of a process with our id
  Outcome outcome = build_empty_file(draft, layout);
  if (outcome.ok()) outcome = share_with_directory_group(draft);
  if (outcome.ok() && ::link(draft.c_str(), path.c_str()) != 0 && errno != EEXIST) {
    outcome = system_failure(FileStatus::kIoError, errno);
  }
  ::unlink(draft.c_str());
  if (!outcome.ok()) return outcome;
  return sync_path(directory_of(path), O_RDONLY | O_DIRECTORY);
}

}  // namespace rlz::files
