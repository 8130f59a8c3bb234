/*
 * Runs prepared SQLite statements on one connection to an existing master file. The constructor
 * opens the connection and prepares every statement, and the destructor releases them. Reads pass
 * through fetch(), record changes through change(), and statements without parameters through
 * run(); each helper resets its statement after stepping, so that it can be used again. The caller
 * groups work between begin() and commit(), as otherwise SQLite commits each change on its own.
 */
#include "raw_master.h"

#include <algorithm>
#include <cstdlib>

#include "platform/files/local/indexed_schema.h"

namespace rlz::files::bench {

RawMaster::RawMaster(const std::string& path) {
  // Without SQLITE_OPEN_CREATE a missing file aborts instead of being created empty. NOMUTEX means
  // that only one thread at a time may use the connection.
  if (sqlite3_open_v2(path.c_str(), &connection_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    std::abort();
  }
  sqlite3_busy_timeout(connection_, 1500);
  // SQLite does not store this setting in the file, so each connection has to set it.
  sqlite3_exec(connection_, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
  // IMMEDIATE takes the write lock at the start, so a transaction that reads and then updates does
  // not have to upgrade its lock midway.
  begin_ = prepare("BEGIN IMMEDIATE");
  commit_ = prepare("COMMIT");
  equal_ = prepare("SELECT record FROM records WHERE key = ?1");
  after_ = prepare("SELECT record FROM records WHERE key > ?1 ORDER BY key LIMIT 1");
  before_ = prepare("SELECT record FROM records WHERE key < ?1 ORDER BY key DESC LIMIT 1");
  insert_ = prepare("INSERT INTO records(key, record) VALUES(?1, ?2)");
  update_ = prepare("UPDATE records SET record = ?2 WHERE key = ?1");
  erase_ = prepare("DELETE FROM records WHERE key = ?1");
  history_ = prepare(std::string(kRecordChange).c_str());
  quick_check_ = prepare("PRAGMA quick_check(1)");
  // The rule is negated, so the query looks for the first key that breaks it; when none does, the
  // scan covers the whole table.
  const std::string key_check =
      "SELECT hex(key) FROM records WHERE NOT (" + record_rule({50, 0, 4}) + ") LIMIT 1";
  key_check_ = prepare(key_check.c_str());
}

RawMaster::~RawMaster() {
  // Statements go first, since sqlite3_close_v2 keeps a connection alive while any remain
  // unfinalized.
  for (auto* statement : {begin_, commit_, equal_, after_, before_, insert_, update_, erase_,
                          history_, quick_check_, key_check_}) {
    sqlite3_finalize(statement);
  }
  sqlite3_close_v2(connection_);
}

sqlite3_stmt* RawMaster::prepare(const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v3(connection_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
      SQLITE_OK) {
    std::abort();
  }
  return statement;
}

void RawMaster::run(sqlite3_stmt* statement) {
  // One step is enough: BEGIN and COMMIT return no rows, and the checks do their scanning before
  // that step returns.
  sqlite3_step(statement);
  sqlite3_reset(statement);
}

void RawMaster::begin() { run(begin_); }
void RawMaster::commit() { run(commit_); }
void RawMaster::quick_check() { run(quick_check_); }
void RawMaster::key_check() { run(key_check_); }

bool RawMaster::fetch(sqlite3_stmt* statement, std::span<const char> key, std::span<char> record) {
  // SQLITE_STATIC makes no copy, so the key must stay unchanged during the step. It may overlap
  // the record, which is written only afterwards.
  sqlite3_bind_blob(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  const bool found = sqlite3_step(statement) == SQLITE_ROW;
  if (found) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, 0));
    // The column's bytes are valid only until the reset, so they are copied first. The stored
    // record must be at least as long as the span; with no row the span stays untouched.
    std::copy_n(bytes, record.size(), record.begin());
  }
  sqlite3_reset(statement);
  return found;
}

bool RawMaster::read_key(std::span<const char> key, std::span<char> record) {
  return fetch(equal_, key, record);
}
bool RawMaster::read_after(std::span<const char> key, std::span<char> record) {
  return fetch(after_, key, record);
}
bool RawMaster::read_before(std::span<const char> key, std::span<char> record) {
  return fetch(before_, key, record);
}

bool RawMaster::change(sqlite3_stmt* statement, std::span<const char> key,
                       std::span<const char> record) {
  sqlite3_bind_blob(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  // DELETE has no second parameter, so erase() passes an empty record and this binding is skipped.
  if (!record.empty()) {
    sqlite3_bind_blob(statement, 2, record.data(), static_cast<int>(record.size()), SQLITE_STATIC);
  }
  // SQLITE_DONE also comes back when an UPDATE or DELETE matches no row, so true does not prove
  // that a record changed.
  const bool done = sqlite3_step(statement) == SQLITE_DONE;
  sqlite3_reset(statement);
  return done;
}

bool RawMaster::insert(std::span<const char> key, std::span<const char> record) {
  return change(insert_, key, record);
}
bool RawMaster::update(std::span<const char> key, std::span<const char> record) {
  return change(update_, key, record);
}
bool RawMaster::erase(std::span<const char> key) { return change(erase_, key, {}); }

bool RawMaster::record_change(std::span<const char> key, std::span<const char> before,
                              std::span<const char> after) {
  // As the program names itself: who, on which machine, with which program.
  static constexpr std::string_view kUser = "operator";
  static constexpr std::string_view kHost = "workstation";
  static constexpr std::string_view kProgram = "RLZ630";
  for (const auto& [column, text] : {std::pair{1, kUser}, {2, kHost}, {3, kProgram}}) {
    sqlite3_bind_text(history_, column, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  }
  int column = 4;
  for (const auto image : {key, before, after}) {
    if (image.empty()) {
      // A reset keeps old bindings, so NULL must be bound explicitly: an insert after an update
      // would otherwise repeat the earlier before image in parameter 5.
      sqlite3_bind_null(history_, column++);
    } else {
      sqlite3_bind_blob(history_, column++, image.data(), static_cast<int>(image.size()),
                        SQLITE_STATIC);
    }
  }
  const bool done = sqlite3_step(history_) == SQLITE_DONE;
  sqlite3_reset(history_);
  return done;
}

}  // namespace rlz::files::bench
