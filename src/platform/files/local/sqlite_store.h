#pragma once

#include <array>
#include <chrono>
#include <span>
#include <string>
#include <vector>

#include "platform/files/file_status.h"
#include "platform/files/file_types.h"
#include "platform/files/local/master_watch.h"
#include "platform/files/local/open_mark.h"
#include "platform/files/local/sqlite_connection.h"
#include "platform/files/local/sqlite_statement.h"
#include "platform/files/record_store.h"

namespace rlz::files {

// The local record manager: one indexed file as an SQLite database, with its connection, its
// statements and the event's transaction.
class SqliteStore final : public RecordStore {
 public:
  // Opens an existing file of ours whose every record has `layout`, its key included, or in
  // output mode creates one where nothing is; anything else at the path is left as it is.
  [[nodiscard]] static OpenedStore open(const std::string& path, OpenMode mode,
                                        const RecordLayout& layout);

  Outcome find(StartRelation relation, std::span<const char> key, std::vector<char>& found_key,
               std::vector<char>& found_record) override;
  Outcome insert(std::span<const char> key, std::span<const char> record) override;
  Outcome update(std::span<const char> key, std::span<const char> record) override;
  Outcome erase(std::span<const char> key) override;
  Outcome end_event() override;

  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

 private:
  SqliteStore(std::string path, OpenMode mode, const RecordLayout& layout);

  Outcome open_file();
  // What the event's transaction holds: a read snapshot, or the write lock as well.
  enum class Hold { kNothing, kSnapshot, kWriteLock };

  // Every operation runs inside the event's transaction, begun by the first of them. Reads take
  // only a snapshot of the last committed state, so they never wait for a writer; the first
  // change takes the write lock, waiting for it up to the lock bound, and goes on only if nobody
  // changed the file since the event's reads. When the transaction cannot begin or take the
  // lock, the file changed meanwhile, or SQLite has rolled it back after a failure, every later
  // operation of the event fails the same way at once: a refused event does nothing at all,
  // neither the part after the lock has come free nor a wait for each of its operations.
  Outcome join_event(Hold needed);
  Outcome refuse_event(Outcome why);
  // Takes the write lock within the event's snapshot, where nobody has written since it began.
  bool upgrade_snapshot();
  // Commits the transaction, if one is running; one that fails to commit is rolled back.
  Outcome finish_transaction();
  // SQLite's count of the changes this connection has seen, its own and other processes'.
  unsigned data_version();
  // Runs the look-up of `relation` from `key` in the event's transaction; the found vectors are
  // left as they were when there is no record.
  Outcome look_up(StartRelation relation, std::span<const char> key, std::vector<char>& found_key,
                  std::vector<char>& found_record);
  // Whether every look-up the event made before it took the write lock would find the same now.
  Outcome still_as_read();
  // SQLite's busy handler: tries again every moment up to the lock bound.
  static int wait_for_turn(void* store, int tries);
  Outcome connect();
  Outcome check_integrity();
  Outcome run_quick_check();
  Outcome check_keys();
  // Whether the records' table carries the rule of the layout, as this version makes it.
  Outcome records_carry_the_rule(bool& ruled);
  Outcome execute(const char* sql);  // a statement whose answer nobody needs
  Outcome prepare_statements();
  enum class Change { kAdd, kReplace, kDelete };
  // Makes the change and records it in the history, in the event's transaction; when the
  // history cannot take it, the whole event is rolled back and refused.
  Outcome change(Change kind, std::span<const char> key, std::span<const char> record);
  Outcome record_change(std::span<const char> key, std::span<const char> before,
                        std::span<const char> after);
  Outcome failure(int result_code) const;

  std::string path_;
  OpenMode mode_;
  RecordLayout layout_;
  OpenMark mark_;  // outlives the connection: closing its descriptor must not drop SQLite's locks
  Connection connection_;
  Statement begin_read_;
  Statement begin_write_;
  Statement take_write_lock_;  // from within a snapshot, where that is still the last state
  Statement commit_;
  Statement rollback_;
  std::array<Statement, 5> find_;  // by StartRelation
  Statement insert_;
  Statement update_;
  Statement erase_;
  Statement history_;  // only while open for writing
  MasterWatch watch_;
  Outcome refusal_;  // why the event's transaction could not begin or go on
  Hold held_ = Hold::kNothing;
  // A look-up the event made on its snapshot, with what it found (nothing: no record).
  struct Read {
    StartRelation relation;
    std::vector<char> key;
    std::vector<char> found_key;
    std::vector<char> found_record;
  };
  std::vector<Read> reads_;
  std::chrono::steady_clock::time_point waiting_since_;
};

}  // namespace rlz::files
