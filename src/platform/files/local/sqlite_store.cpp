#include "platform/files/local/sqlite_store.h"

#include <unistd.h>

#include <memory>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/files/change_identity.h"
#include "platform/files/local/indexed_creation.h"
#include "platform/files/local/indexed_probe.h"
#include "platform/files/local/indexed_schema.h"
#include "platform/files/local/reading_connection.h"
#include "platform/files/local/sqlite_errors.h"

namespace rlz::files {
namespace {

// How long a writer waits for another process's lock before it gets kLocked instead, and how
// long between its tries.
constexpr auto kLockBound = std::chrono::milliseconds(1500);
constexpr auto kLockRetryPause = std::chrono::milliseconds(1);

// The page cache while the file is worked on: SQLite's usual 2,000 KiB, which holds a whole
// master of 10,000 records (under 700 KiB) and then some.
constexpr const char* kWorkingCacheSql = "PRAGMA cache_size = -2000";
// The integrity check reads every page once and needs only the few on its path in memory.
// With the working cache it would keep the whole file there from the first moment on.
constexpr const char* kCheckingCacheSql = "PRAGMA cache_size = 16";
// How the integrity check reports a record that breaks its table's rule.
constexpr std::string_view kRuleBroken = "CHECK constraint failed";

// By StartRelation: the nearest key on the relation's side, that side's nearest first.
constexpr std::array<std::string_view, 5> kFindSql = {
    "SELECT key, record FROM records WHERE key = ?1",
    "SELECT key, record FROM records WHERE key > ?1 ORDER BY key LIMIT 1",
    "SELECT key, record FROM records WHERE key >= ?1 ORDER BY key LIMIT 1",
    "SELECT key, record FROM records WHERE key < ?1 ORDER BY key DESC LIMIT 1",
    "SELECT key, record FROM records WHERE key <= ?1 ORDER BY key DESC LIMIT 1",
};

}  // namespace

SqliteStore::SqliteStore(std::string path, OpenMode mode, const RecordLayout& layout)
    : path_(std::move(path)), mode_(mode), layout_(layout) {}

OpenedStore SqliteStore::open(const std::string& path, OpenMode mode, const RecordLayout& layout) {
  std::unique_ptr<SqliteStore> store(new SqliteStore(path, mode, layout));
  Outcome outcome = store->open_file();
  if (!outcome.ok()) store.reset();
  return {std::move(outcome), std::move(store)};
}

SqliteStore::~SqliteStore() {
  // Closing folds the log into the file under the connection: into a master copied over this
  // one that would mix two masters, so the log stays as it is.
  if (watch_.noted() && !watch_.check(connection_.get(), path_).ok()) {
    sqlite3_db_config(connection_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  }
}

Outcome SqliteStore::failure(int result_code) const {
  return sqlite_failure(connection_.get(), result_code);
}

Outcome SqliteStore::open_file() {
  const bool writing = mode_ != OpenMode::kInput;
  Outcome outcome = probe_indexed_file(path_, writing);
  if (outcome.status == FileStatus::kNotFound && mode_ == OpenMode::kOutput) {
    outcome = create_indexed_file(path_, layout_);
    if (outcome.ok()) outcome = probe_indexed_file(path_, writing);
  }
  if (outcome.ok() && writing) outcome = probe_companions(path_);
  if (outcome.ok()) outcome = mark_.share(path_);
  if (!outcome.ok()) return outcome;
  const bool came_with_a_log = ::access((path_ + "-wal").c_str(), F_OK) == 0;
  outcome = connect();
  if (outcome.ok()) outcome = verify_schema(connection_.get(), layout_);
  if (outcome.ok()) outcome = check_integrity();
  // A master made before there was a history gains it the first time it is opened for writing.
  if (outcome.ok() && writing) outcome = install_history(connection_.get());
  if (outcome.ok()) outcome = prepare_statements();
  if (outcome.ok()) watch_.note(connection_.get(), path_);
  // A file refused here is left as it was found: closing must not fold the log that came with
  // it into it and delete the log. A log that this connection made is removed as usual.
  if (!outcome.ok() && came_with_a_log && connection_) {
    sqlite3_db_config(connection_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  }
  return outcome;
}

Outcome SqliteStore::connect() {
  // Never SQLITE_OPEN_CREATE: only create_indexed_file() makes a file.
  Outcome outcome =
      mode_ == OpenMode::kInput
          ? open_for_reading(path_, SQLITE_OPEN_NOMUTEX, connection_)
          : open_connection(path_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, connection_);
  if (!outcome.ok()) return outcome;
  if (mode_ != OpenMode::kInput && sqlite3_db_readonly(connection_.get(), "main") == 1) {
    return {FileStatus::kNoPermission, "SQLite could open the file for reading only"};
  }
  sqlite3_busy_handler(connection_.get(), &SqliteStore::wait_for_turn, this);
  // WAL is a property of the file; how hard a commit syncs belongs to each connection.
  return execute("PRAGMA synchronous = FULL");
}

Outcome SqliteStore::check_integrity() {
  Outcome outcome = execute(kCheckingCacheSql);
  if (outcome.ok()) outcome = run_quick_check();
  // The integrity check holds every record to the table's own rule, which a table made by an
  // earlier version lacks; a record that breaks the rule is named by the key check.
  bool ruled = false;
  if (outcome.ok()) outcome = records_carry_the_rule(ruled);
  if ((outcome.ok() && !ruled) || outcome.detail.starts_with(kRuleBroken)) {
    Outcome keys = check_keys();
    if (!keys.ok() || outcome.ok()) outcome = std::move(keys);
  }
  if (outcome.ok()) outcome = execute(kWorkingCacheSql);
  return outcome;
}

Outcome SqliteStore::records_carry_the_rule(bool& ruled) {
  Statement query;
  int result =
      query.prepare(connection_.get(), "SELECT sql FROM sqlite_schema WHERE name = 'records'");
  if (result != SQLITE_OK) return failure(result);
  Statement::Run run(query);
  result = run.step();
  if (result != SQLITE_ROW) return failure(result);
  const auto sql = run.column(0);
  ruled = std::string_view(sql.data(), sql.size()) == create_table_sql(layout_);
  return {};
}

Outcome SqliteStore::run_quick_check() {
  Statement check;
  int result = check.prepare(connection_.get(), "PRAGMA quick_check(1)");
  if (result != SQLITE_OK) return failure(result);
  Statement::Run run(check);
  result = run.step();
  if (result != SQLITE_ROW) return failure(result);
  const auto verdict = run.column(0);
  const std::string_view words(verdict.data(), verdict.size());
  if (words != "ok") return {FileStatus::kWrongOrganisation, std::string(words)};
  return {};
}

Outcome SqliteStore::check_keys() {
  Statement check;
  int result = check.prepare(connection_.get(), "SELECT hex(key) FROM records WHERE NOT (" +
                                                    record_rule(layout_) + ") LIMIT 1");
  if (result != SQLITE_OK) return failure(result);
  Statement::Run run(check);
  result = run.step();
  if (result == SQLITE_DONE) return {};
  if (result != SQLITE_ROW) return failure(result);
  const auto key = run.column(0);
  return {FileStatus::kWrongOrganisation,
          "the record under the key x'" + std::string(key.data(), key.size()) +
              "' is not a record of " + std::to_string(layout_.record_length) +
              " bytes with that key in its bytes " + std::to_string(layout_.key_offset + 1) +
              " to " + std::to_string(layout_.key_offset + layout_.key_length)};
}

Outcome SqliteStore::execute(const char* sql) {
  const int result = sqlite3_exec(connection_.get(), sql, nullptr, nullptr, nullptr);
  return result == SQLITE_OK ? Outcome{} : failure(result);
}

Outcome SqliteStore::prepare_statements() {
  std::vector<std::pair<Statement*, std::string_view>> statements = {
      {&begin_read_, "BEGIN"},
      {&begin_write_, "BEGIN IMMEDIATE"},
      // A change that changes nothing: like every change, it first takes the write lock.
      {&take_write_lock_, "DELETE FROM records WHERE 0"},
      {&commit_, "COMMIT"},
      {&rollback_, "ROLLBACK"},
      {&insert_, "INSERT INTO records(key, record) VALUES(?1, ?2)"},
      {&update_, "UPDATE records SET record = ?2 WHERE key = ?1"},
      {&erase_, "DELETE FROM records WHERE key = ?1"},
  };
  for (std::size_t i = 0; i < find_.size(); ++i) statements.emplace_back(&find_[i], kFindSql[i]);
  if (mode_ != OpenMode::kInput) statements.emplace_back(&history_, kRecordChange);
  for (const auto& [statement, sql] : statements) {
    const int result = statement->prepare(connection_.get(), sql);
    if (result != SQLITE_OK) return failure(result);
  }
  return {};
}

// SQLite's own handler sleeps longer and longer between tries, up to 100 ms: under steady work
// of other windows, one that has slept long finds the lock taken again each time it looks, and
// waits out the bound while the others' events take milliseconds. Trying every millisecond, a
// window takes the lock at the first free moment, as soon as any that came after it.
int SqliteStore::wait_for_turn(void* store, int tries) {
  auto& since = static_cast<SqliteStore*>(store)->waiting_since_;
  const auto now = std::chrono::steady_clock::now();
  if (tries == 0) since = now;
  if (now - since >= kLockBound) return 0;
  std::this_thread::sleep_for(kLockRetryPause);
  return 1;
}

unsigned SqliteStore::data_version() {
  unsigned version = 0;
  sqlite3_file_control(connection_.get(), "main", SQLITE_FCNTL_DATA_VERSION, &version);
  return version;
}

Outcome SqliteStore::refuse_event(Outcome why) {
  if (sqlite3_get_autocommit(connection_.get()) == 0) Statement::Run(rollback_).step();
  reads_.clear();
  refusal_ = std::move(why);
  return refusal_;
}

Outcome SqliteStore::join_event(Hold needed) {
  if (!refusal_.ok()) return refusal_;
  if (held_ != Hold::kNothing && sqlite3_get_autocommit(connection_.get()) != 0) {
    // SQLite rolled the event's transaction back after a failure (a full disk, say): what is
    // left of the event must not go on in a transaction of its own.
    return refuse_event(
        {FileStatus::kIoError, "the event's transaction was rolled back after a failure"});
  }
  if (held_ >= needed) return {};
  if (held_ == Hold::kNothing) {
    Outcome still_the_master = watch_.check(connection_.get(), path_);
    if (!still_the_master.ok()) return refuse_event(std::move(still_the_master));
  }
  const bool has_read = held_ == Hold::kSnapshot;
  if (has_read && upgrade_snapshot()) {
    held_ = needed;
    reads_.clear();
    return {};
  }
  // SQLite would not wait for the lock while the snapshot is held, and could not take it at all
  // once another process has changed the file: the snapshot ends, the lock is waited for, and
  // the change goes on only where the file is still what the event read.
  const unsigned version_read = has_read ? data_version() : 0;
  if (has_read && sqlite3_get_autocommit(connection_.get()) == 0) {
    const int result = Statement::Run(commit_).step();
    if (result != SQLITE_DONE) return refuse_event(failure(result));
  }
  const int result = Statement::Run(needed == Hold::kWriteLock ? begin_write_ : begin_read_).step();
  if (result != SQLITE_DONE) return refuse_event(failure(result));
  held_ = needed;
  // Another program's change refuses the event only where the event would now read otherwise
  // what it has read: a change of other records is no conflict.
  if (has_read && data_version() != version_read) {
    Outcome as_read = still_as_read();
    if (!as_read.ok()) return refuse_event(std::move(as_read));
  }
  reads_.clear();
  return {};
}

bool SqliteStore::upgrade_snapshot() {
  // SQLite takes the lock at once or not at all here: it fails while another connection holds
  // the lock, or has written since the snapshot began, and then the snapshot stays as it was.
  return Statement::Run(take_write_lock_).step() == SQLITE_DONE;
}

Outcome SqliteStore::still_as_read() {
  for (const Read& read : reads_) {
    std::vector<char> found_key;
    std::vector<char> found_record;
    const Outcome outcome = look_up(read.relation, read.key, found_key, found_record);
    if (!outcome.ok() && outcome.status != FileStatus::kNoRecord) return outcome;
    if (found_key != read.found_key || found_record != read.found_record) {
      return {FileStatus::kChangedSinceRead,
              "another program changed a record after this event read it; nothing of the event "
              "was written",
              lang::FailureCause::kChangedSinceRead};
    }
  }
  return {};
}

Outcome SqliteStore::end_event() {
  const bool wrote = held_ == Hold::kWriteLock;
  refusal_ = {};
  reads_.clear();
  held_ = Hold::kNothing;
  const Outcome outcome = finish_transaction();
  // A read changes neither the log nor the file.
  if (wrote) watch_.note_own_commit(connection_.get(), path_);
  return outcome;
}

Outcome SqliteStore::finish_transaction() {
  if (sqlite3_get_autocommit(connection_.get()) != 0) return {};
  int result = Statement::Run(commit_).step();
  if (result == SQLITE_DONE) return {};
  Outcome outcome = failure(result);
  if (sqlite3_get_autocommit(connection_.get()) == 0) {
    result = Statement::Run(rollback_).step();
    if (result != SQLITE_DONE) outcome.detail += "; rollback: " + failure(result).detail;
  }
  return outcome;
}

Outcome SqliteStore::find(StartRelation relation, std::span<const char> key,
                          std::vector<char>& found_key, std::vector<char>& found_record) {
  Outcome outcome = join_event(Hold::kSnapshot);
  if (!outcome.ok()) return outcome;
  Read read{relation, {key.begin(), key.end()}, {}, {}};
  outcome = look_up(relation, key, read.found_key, read.found_record);
  if (outcome.ok()) {
    found_key = read.found_key;
    found_record = read.found_record;
  }
  // Under the write lock the event reads the last state itself; before it, what it read must
  // still be so when it takes the lock.
  if (held_ == Hold::kSnapshot && (outcome.ok() || outcome.status == FileStatus::kNoRecord)) {
    reads_.push_back(std::move(read));
  }
  return outcome;
}

Outcome SqliteStore::look_up(StartRelation relation, std::span<const char> key,
                             std::vector<char>& found_key, std::vector<char>& found_record) {
  Statement::Run run(find_[static_cast<std::size_t>(relation)]);
  const int result = run.bind(1, key).step();
  if (result == SQLITE_DONE) return {FileStatus::kNoRecord, {}};
  if (result != SQLITE_ROW) return failure(result);
  const auto stored_key = run.column(0);
  const auto stored_record = run.column(1);
  found_key.assign(stored_key.begin(), stored_key.end());
  found_record.assign(stored_record.begin(), stored_record.end());
  return {};
}

Outcome SqliteStore::insert(std::span<const char> key, std::span<const char> record) {
  return change(Change::kAdd, key, record);
}

Outcome SqliteStore::update(std::span<const char> key, std::span<const char> record) {
  return change(Change::kReplace, key, record);
}

Outcome SqliteStore::erase(std::span<const char> key) { return change(Change::kDelete, key, {}); }

Outcome SqliteStore::change(Change kind, std::span<const char> key, std::span<const char> record) {
  Outcome outcome = join_event(Hold::kWriteLock);
  if (!outcome.ok()) return outcome;
  std::vector<char> before;
  if (kind != Change::kAdd) {
    Statement::Run find(find_[static_cast<std::size_t>(StartRelation::kEqual)]);
    const int found = find.bind(1, key).step();
    if (found == SQLITE_DONE) return {FileStatus::kNoRecord, {}};
    if (found != SQLITE_ROW) return failure(found);
    const auto stored = find.column(1);
    before.assign(stored.begin(), stored.end());
  }
  Statement& statement = kind == Change::kAdd       ? insert_
                         : kind == Change::kReplace ? update_
                                                    : erase_;
  Statement::Run run(statement);
  run.bind(1, key);
  if (!record.empty()) run.bind(2, record);
  const int result = run.step();
  if (result != SQLITE_DONE) return failure(result);
  return record_change(key, before, record);
}

Outcome SqliteStore::record_change(std::span<const char> key, std::span<const char> before,
                                   std::span<const char> after) {
  const ChangeIdentity& identity = change_identity();
  Statement::Run run(history_);
  // An empty image binds as NULL: no record before an add, none after a delete.
  run.bind(1, identity.user).bind(2, identity.host).bind(3, identity.program);
  run.bind(4, key).bind(5, before).bind(6, after);
  const int result = run.step();
  if (result == SQLITE_DONE) return {};
  // A change without its history must not be committed: the event ends here, undone.
  refusal_ = (result & 0xff) == SQLITE_MISMATCH
                 ? Outcome{FileStatus::kWrongOrganisation,
                           "the change history is damaged: its last change number is the largest "
                           "there can be, so no change can follow it; nothing of the event was "
                           "written"}
                 : failure(result);
  if (sqlite3_get_autocommit(connection_.get()) == 0) Statement::Run(rollback_).step();
  return refusal_;
}

}  // namespace rlz::files
