#include "platform/files/server/server_store.h"

#include <array>
#include <string>
#include <utility>

#include "platform/files/change_identity.h"
#include "platform/files/server/pg_connection.h"
#include "platform/files/server/server_schema.h"

namespace rlz::files {
namespace {

using server::Connection;
using server::libpq;
using server::Result;
using server::succeeded;

// REPEATABLE READ: every read of an event sees one snapshot, and a write to a record that another
// workstation changed after it fails instead of overwriting that change. Readers never wait for
// writers; a writer waits for another's lock at most the bound, as on a local file.
constexpr const char* kBeginWritingSql = "BEGIN ISOLATION LEVEL REPEATABLE READ";
constexpr const char* kBeginReadingSql = "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";
constexpr const char* kLockBoundSql = "SET lock_timeout = 1500";

// By StartRelation: the nearest key on the relation's side, that side's nearest first.
constexpr std::array<const char*, 5> kFindSql = {
    "SELECT key, record FROM rlz630_records WHERE file = $1 AND key = $2",
    "SELECT key, record FROM rlz630_records WHERE file = $1 AND key > $2 ORDER BY key LIMIT 1",
    "SELECT key, record FROM rlz630_records WHERE file = $1 AND key >= $2 ORDER BY key LIMIT 1",
    "SELECT key, record FROM rlz630_records WHERE file = $1 AND key < $2"
    " ORDER BY key DESC LIMIT 1",
    "SELECT key, record FROM rlz630_records WHERE file = $1 AND key <= $2"
    " ORDER BY key DESC LIMIT 1",
};
// Each change and its line of the change history in one statement: the same transaction, and
// no round trip more than the change alone. The history's line count is the change's.
// A taken key must not abort the event's transaction, as a failed statement would.
constexpr const char* kInsertSql =
    "WITH done AS (INSERT INTO rlz630_records (file, key, record) VALUES ($1, $2, $3)"
    "  ON CONFLICT DO NOTHING RETURNING key, record)"
    " INSERT INTO rlz630_history (file, os_user, host, program, key, record_before, record_after)"
    " SELECT $1, $4::text, $5::text, $6::text, key, NULL::bytea, record FROM done";
// The record before comes from the event's snapshot; one changed by another workstation since
// fails the update instead, as without the history.
constexpr const char* kUpdateSql =
    "WITH old AS (SELECT key, record FROM rlz630_records WHERE file = $1 AND key = $2),"
    " done AS (UPDATE rlz630_records r SET record = $3 FROM old"
    "  WHERE r.file = $1 AND r.key = old.key RETURNING r.key, old.record AS before, r.record)"
    " INSERT INTO rlz630_history (file, os_user, host, program, key, record_before, record_after)"
    " SELECT $1, $4::text, $5::text, $6::text, key, before, record FROM done";
constexpr const char* kEraseSql =
    "WITH done AS (DELETE FROM rlz630_records WHERE file = $1 AND key = $2 RETURNING key, record)"
    " INSERT INTO rlz630_history (file, os_user, host, program, key, record_before, record_after)"
    " SELECT $1, $3::text, $4::text, $5::text, key, record, NULL::bytea FROM done";

class ServerStore final : public RecordStore {
 public:
  ServerStore(std::string name, OpenMode mode) : name_(std::move(name)), mode_(mode) {}

  Outcome open() {
    Outcome outcome = connect();
    if (outcome.ok()) outcome = server::open_file(connection_, name_, mode_);
    return outcome;
  }

  Outcome find(StartRelation relation, std::span<const char> key, std::vector<char>& found_key,
               std::vector<char>& found_record) override {
    Result found;
    const Outcome outcome =
        run_in_event(kFindSql[static_cast<std::size_t>(relation)], {name_, key}, found);
    if (!outcome.ok()) return outcome;
    if (libpq().PQntuples(found.get()) == 0) return {FileStatus::kNoRecord, {}};
    const auto record = server::field(found.get(), 0, 1);
    const auto stored_key = server::field(found.get(), 0, 0);
    found_key.assign(stored_key.begin(), stored_key.end());
    found_record.assign(record.begin(), record.end());
    return {};
  }

  Outcome insert(std::span<const char> key, std::span<const char> record) override {
    return change(kInsertSql, key, record, FileStatus::kDuplicateKey);
  }

  Outcome update(std::span<const char> key, std::span<const char> record) override {
    return change(kUpdateSql, key, record, FileStatus::kNoRecord);
  }

  Outcome erase(std::span<const char> key) override {
    const ChangeIdentity& identity = change_identity();
    Result erased;
    const Outcome outcome = run_in_event(
        kEraseSql, {name_, key, identity.user, identity.host, identity.program}, erased);
    return outcome.ok() ? changed_one(erased.get(), FileStatus::kNoRecord) : outcome;
  }

  Outcome end_event() override {
    const bool was_in_event = std::exchange(in_event_, false);
    refusal_ = {};
    if (!was_in_event) return {};
    switch (connection_.transaction_status()) {
      case PQTRANS_INTRANS: {
        const Result committed = connection_.run("COMMIT");
        if (succeeded(committed.get())) return {};
        Outcome outcome = connection_.failure(committed.get());
        if (connection_.is_lost()) {
          outcome.detail += "; whether the event's changes were stored is not known";
        }
        return outcome;
      }
      case PQTRANS_INERROR: {
        // The event was refused and said so when it was; nothing of it may stay.
        const Result rolled_back = connection_.run("ROLLBACK");
        return succeeded(rolled_back.get()) ? Outcome{} : connection_.failure(rolled_back.get());
      }
      default: return {};  // the connection is gone, and the transaction with it
    }
  }

 private:
  Outcome connect() {
    Outcome outcome = connection_.connect();
    if (!outcome.ok()) return outcome;
    const Result bounded = connection_.run(kLockBoundSql);
    return succeeded(bounded.get()) ? Outcome{} : connection_.failure(bounded.get());
  }

  // Runs an operation's statement in the event's transaction, begun by the event's first
  // statement in the same round trip. A connection found lost then (the server restarted since
  // the last event) is made again once: nothing of the event has happened yet. A statement that
  // fails ends the transaction on the server, so the rest of the event is refused the same way.
  Outcome run_in_event(const char* sql, std::initializer_list<std::span<const char>> parameters,
                       Result& answer) {
    if (!refusal_.ok()) return refusal_;
    if (in_event_) {
      answer = connection_.run(sql, parameters);
    } else {
      const char* begin_sql = mode_ == OpenMode::kInput ? kBeginReadingSql : kBeginWritingSql;
      if (connection_.is_lost()) refusal_ = connect();
      if (!refusal_.ok()) return refusal_;
      in_event_ = true;  // from here on, end_event() ends whatever the server began
      answer = connection_.run_after(begin_sql, sql, parameters);
      if (!succeeded(answer.get()) && connection_.is_lost()) {
        refusal_ = connect();
        if (!refusal_.ok()) return refusal_;
        answer = connection_.run_after(begin_sql, sql, parameters);
      }
    }
    if (!succeeded(answer.get())) refusal_ = connection_.failure(answer.get());
    return refusal_;
  }

  Outcome change(const char* sql, std::span<const char> key, std::span<const char> record,
                 FileStatus when_none) {
    const ChangeIdentity& identity = change_identity();
    Result changed;
    const Outcome outcome = run_in_event(
        sql, {name_, key, record, identity.user, identity.host, identity.program}, changed);
    return outcome.ok() ? changed_one(changed.get(), when_none) : outcome;
  }

  static Outcome changed_one(PGresult* result, FileStatus when_none) {
    if (std::string_view(libpq().PQcmdTuples(result)) == "0") {
      return {when_none, {}};
    }
    return {};
  }

  std::string name_;
  OpenMode mode_;
  Connection connection_;
  Outcome refusal_;  // why the rest of the event is refused
  bool in_event_ = false;
};

}  // namespace

OpenedStore open_server_store(std::string_view name, OpenMode mode) {
  auto store = std::make_unique<ServerStore>(std::string(name), mode);
  const Outcome outcome = store->open();
  if (!outcome.ok()) return {outcome, nullptr};
  return {outcome, std::move(store)};
}

}  // namespace rlz::files
