#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_status.h"
#include "platform/files/indexed_file.h"
#include "platform/files/sqlite_connection.h"
#include "platform/files/sqlite_statement.h"

namespace rlz::files {

// One open indexed file: the connection, its statements, the event's transaction and the
// position for sequential reads.
class IndexedFile::Database {
 public:
  enum class Access { kRead, kWrite, kChange };

  Database(std::string path, OpenMode mode);

  // Opens an existing file of ours, or in output mode creates one where nothing is; anything
  // else at the path is left as it is.
  Outcome open();

  // kOk when `database` is open in a mode that allows `access`, else the status that says not.
  static Outcome allows(const Database* database, Access access);
  // The path, or nothing when the file is not open.
  static std::string_view path_of(const Database* database);

  [[nodiscard]] const std::string& path() const { return path_; }

  // Commits the event's transaction, if one is running; one that fails to commit is rolled back.
  Outcome end_event();

  // Reading by key and sequentially; each leaves the position that the next sequential read
  // starts from.
  Outcome read_key(std::span<const char> key, std::span<char> record);
  Outcome start(StartRelation relation, std::span<const char> key);
  Outcome read_adjacent(bool forward, std::span<char> record);

  Outcome insert(std::span<const char> key, std::span<const char> record);
  // kNoRecord when no record has the key.
  Outcome update(std::span<const char> key, std::span<const char> record);
  Outcome erase(std::span<const char> key);

 private:
  // Where the next sequential read starts: at `key` itself (just after a start) or beyond it.
  // Positions are keys, so a record deleted in between does not break them. Just after a start,
  // the record it found is held as well, so the read that follows needs no second query while
  // nothing has changed the file since.
  struct Position {
    std::vector<char> key;
    std::vector<char> record;
    bool valid = false;
    bool inclusive = false;
    bool holds_record = false;
  };

  // Every operation runs inside the event's transaction, begun by the first of them. When it
  // cannot begin (another process holds the file past the lock bound), or SQLite has rolled it
  // back after a failure, every later operation of the event fails the same way at once: a
  // refused event does nothing at all, neither the part after the lock has come free nor a wait
  // for each of its operations.
  Outcome join_event();
  Outcome connect();
  Outcome check_integrity();
  Outcome run_quick_check();
  Outcome execute(const char* sql);  // a statement whose answer nobody needs
  Outcome prepare_statements();
  // The record nearest `key` in the direction of `relation`, copied to `record`, or when that is
  // empty to found_record_; its key goes to found_key_. kNoRecord when there is none.
  Outcome find(StartRelation relation, std::span<const char> key, std::span<char> record);
  // A read or start that succeeded leaves the position at the record it found; one that
  // failed leaves none.
  void settle_position(const Outcome& outcome, bool inclusive);
  Outcome change(Statement& statement, std::span<const char> key, std::span<const char> record);
  Outcome failure(int result_code) const;

  std::string path_;
  OpenMode mode_;
  Connection connection_;
  Statement begin_;
  Statement commit_;
  Statement rollback_;
  std::array<Statement, 5> find_;  // by StartRelation
  Statement insert_;
  Statement update_;
  Statement erase_;
  std::vector<char> found_key_;
  std::vector<char> found_record_;
  Position position_;
  Outcome refusal_;        // why the event's transaction could not begin or go on
  bool in_event_ = false;  // the event's transaction was begun
};

}  // namespace rlz::files
