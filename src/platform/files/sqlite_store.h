#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "platform/files/file_status.h"
#include "platform/files/file_types.h"
#include "platform/files/record_store.h"
#include "platform/files/sqlite_connection.h"
#include "platform/files/sqlite_statement.h"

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

 private:
  SqliteStore(std::string path, OpenMode mode, const RecordLayout& layout);

  Outcome open_file();
  // Every operation runs inside the event's transaction, begun by the first of them. When it
  // cannot begin (another process holds the file past the lock bound), or SQLite has rolled it
  // back after a failure, every later operation of the event fails the same way at once: a
  // refused event does nothing at all, neither the part after the lock has come free nor a wait
  // for each of its operations.
  Outcome join_event();
  Outcome connect();
  Outcome check_integrity();
  Outcome run_quick_check();
  Outcome check_keys();
  Outcome execute(const char* sql);  // a statement whose answer nobody needs
  Outcome prepare_statements();
  Outcome change(Statement& statement, std::span<const char> key, std::span<const char> record);
  Outcome failure(int result_code) const;

  std::string path_;
  OpenMode mode_;
  RecordLayout layout_;
  Connection connection_;
  Statement begin_;
  Statement commit_;
  Statement rollback_;
  std::array<Statement, 5> find_;  // by StartRelation
  Statement insert_;
  Statement update_;
  Statement erase_;
  Outcome refusal_;        // why the event's transaction could not begin or go on
  bool in_event_ = false;  // the event's transaction was begun
};

}  // namespace rlz::files
