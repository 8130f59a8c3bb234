#include "platform/files/server/server_store.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files/change_identity.h"
#include "platform/files/server/binary_word.h"
#include "platform/files/server/event_keys.h"
#include "platform/files/server/insert_batch.h"
#include "platform/files/server/pg_connection.h"
#include "platform/files/server/server_schema.h"
#include "platform/files/server/server_statements.h"

namespace rlz::files {
namespace {

using server::Connection;
using server::libpq;
using server::Result;
using server::succeeded;
using namespace server::statements;

// What a change needs of its record, the status when the file does not have it so, and whether
// the record is there after it.
struct ChangeRule {
  bool needs_record;
  FileStatus otherwise;
  bool leaves_record;
};
constexpr ChangeRule kInsert{false, FileStatus::kDuplicateKey, true};
constexpr ChangeRule kUpdate{true, FileStatus::kNoRecord, true};
constexpr ChangeRule kErase{true, FileStatus::kNoRecord, false};

// The statements an event may send: those that only read first (the reads, then the checks that
// a read is unchanged), then the changes.
constexpr std::array<const char*, 16> kEventStatements = {kFindSql[0],
                                                          kFindSql[1],
                                                          kFindSql[2],
                                                          kFindSql[3],
                                                          kFindSql[4],
                                                          kKeysFromSql,
                                                          kFoundUnchangedSql[0],
                                                          kFoundUnchangedSql[1],
                                                          kFoundUnchangedSql[2],
                                                          kFoundUnchangedSql[3],
                                                          kFoundUnchangedSql[4],
                                                          kKeysUnchangedSql,
                                                          kClaimSql,
                                                          kInsertSql,
                                                          kUpdateSql,
                                                          kEraseSql};
constexpr std::size_t kReadingStatements = 12;

// The check that a read's answer is still the same, for the statement of that read.
const char* unchanged_check_for(const char* read) {
  for (std::size_t i = 0; i < kFindSql.size(); ++i) {
    if (read == kFindSql[i]) return kFoundUnchangedSql[i];
  }
  return kKeysUnchangedSql;
}

// An answer as the check of its read builds it on the server: each field of each row as its
// length and its bytes.
std::string image_of(const PGresult* answer) {
  std::string image;
  for (int row = 0; row < libpq().PQntuples(answer); ++row) {
    for (int column = 0; column < libpq().PQnfields(answer); ++column) {
      const auto value = server::field(answer, row, column);
      const std::array<char, 4> length =
          server::binary_word(static_cast<std::uint32_t>(value.size()));
      image.append(length.data(), length.size()).append(value.data(), value.size());
    }
  }
  return image;
}

// The event's first read, sent alone and committed, and what it found: the check that the
// event's transaction sends first if the event goes on.
struct ReadAlone {
  const char* check;
  std::vector<std::string> values;  // the read's own, then what it found
};

// How many of the file's keys an event learns at a time: bulk creation's codes in a master of
// 10,000 in one round trip.
constexpr std::uint32_t kKeysAtATime = 4096;

class ServerStore final : public RecordStore {
 public:
  ServerStore(std::string name, OpenMode mode) : name_(std::move(name)), mode_(mode) {}

  Outcome open() {
    Outcome outcome = connect();
    if (outcome.ok()) outcome = server::open_file(connection_, name_, mode_);
    if (outcome.ok()) outcome = prepare();
    return outcome;
  }

  Outcome find(StartRelation relation, std::span<const char> key, std::vector<char>& found_key,
               std::vector<char>& found_record) override {
    // A record that the event found and has not changed is the same in the event's snapshot:
    // a browse step that shows the record it stepped to asks the server once.
    if (const std::string* known = keys_.record(key);
        known != nullptr && relation == StartRelation::kEqual && refusal_.ok()) {
      found_key.assign(key.begin(), key.end());
      found_record.assign(known->begin(), known->end());
      return {};
    }
    Result found;
    const Outcome outcome = ask(kFindSql[static_cast<std::size_t>(relation)], {name_, key}, found);
    if (!outcome.ok()) return outcome;
    if (libpq().PQntuples(found.get()) == 0) {
      if (relation == StartRelation::kEqual) keys_.learn(key, false);
      return {FileStatus::kNoRecord, {}};
    }
    const auto record = server::field(found.get(), 0, 1);
    const auto stored_key = server::field(found.get(), 0, 0);
    keys_.learn_record(stored_key, record);
    found_key.assign(stored_key.begin(), stored_key.end());
    found_record.assign(record.begin(), record.end());
    return {};
  }

  Outcome insert(std::span<const char> key, std::span<const char> record) override {
    const Outcome outcome = admit(kInsert, key);
    if (outcome.ok()) {
      inserts_.add(key, record);
      changed_ = true;
    }
    return outcome;
  }

  Outcome update(std::span<const char> key, std::span<const char> record) override {
    const Outcome outcome = admit(kUpdate, key);
    if (outcome.ok()) {
      queue_change(kUpdateSql, {name_, key, record});
      changed_ = true;
    }
    return outcome;
  }

  Outcome erase(std::span<const char> key) override {
    const Outcome outcome = admit(kErase, key);
    if (outcome.ok()) {
      queue_change(kEraseSql, {name_, key});
      changed_ = true;
    }
    return outcome;
  }

  // The changes not yet answered and the commit, in one round trip: a change that fails makes
  // the server refuse the commit. Within the event's snapshot a change cannot come to another
  // count than the one its status was told from without failing.
  Outcome end_event() override {
    keys_.forget();
    // A refusal was reported when it came.
    const bool refused = !std::exchange(refusal_, {}).ok();
    const bool changed = std::exchange(changed_, false);
    Outcome outcome = (in_event_ || changed) && !refused ? commit(changed) : Outcome{};
    in_event_ = false;
    read_alone_.reset();
    // Nothing of a refused event may stay, nor of a read that failed alone; a lost connection
    // took its transaction with it. An event that changed nothing has no failed change to tell of.
    if (!connection_.is_lost() && connection_.transaction_status() != PQTRANS_IDLE) {
      const Result rolled_back = connection_.run("ROLLBACK");
      if (!succeeded(rolled_back.get()) && outcome.ok() && changed) {
        outcome = connection_.failure(rolled_back.get());
      }
    }
    return outcome;
  }

 private:
  Outcome commit(bool changed) {
    queue(kCommitSql, {});
    Result committed;
    const Outcome outcome = take_answers(committed, true);
    // An event that changed nothing lost nothing with its end: the next connects again.
    return changed ? outcome : Outcome{};
  }

  Outcome connect() {
    Outcome outcome = connection_.connect();
    if (!outcome.ok()) return outcome;
    const Result bounded = connection_.run(kLockBoundSql);
    return succeeded(bounded.get()) ? Outcome{} : connection_.failure(bounded.get());
  }

  // The statements of events, on a connection to the file that open() found or made; the
  // changes only where the mode allows them (a file made before the change history has none).
  Outcome prepare() {
    const std::span<const char* const> statements(kEventStatements);
    return connection_.prepare(mode_ == OpenMode::kInput ? statements.first(kReadingStatements)
                                                         : statements);
  }

  // A new connection in place of a lost one.
  Outcome reconnect() {
    const Outcome outcome = connect();
    return outcome.ok() ? prepare() : outcome;
  }

  // Queues a statement of the event: after the BEGIN of the event's transaction when it is the
  // event's first, and after the records added before it.
  void queue(const char* sql, std::initializer_list<std::span<const char>> parameters) {
    begin();
    queue_inserts();
    connection_.queue(sql, parameters);
  }

  // A change, after what the workstation says it is: the server's history lines name it.
  void queue_change(const char* sql, std::initializer_list<std::span<const char>> parameters) {
    begin();
    claim();
    queue(sql, parameters);
  }

  void begin() {
    if (in_event_) return;
    in_event_ = true;  // from here on, end_event() ends whatever the server began
    claimed_ = false;
    connection_.queue(mode_ == OpenMode::kInput ? kBeginReadingSql : kBeginWritingSql);
    if (read_alone_) {
      const std::vector<std::span<const char>> values(read_alone_->values.begin(),
                                                      read_alone_->values.end());
      connection_.queue(read_alone_->check, values);
    }
  }

  void claim() {
    if (std::exchange(claimed_, true)) return;
    const ChangeIdentity& identity = change_identity();
    connection_.queue(kClaimSql, {identity.user, identity.host, identity.program});
  }

  void queue_inserts() {
    if (inserts_.empty()) return;
    begin();
    claim();
    const server::InsertBatch::Arrays added = inserts_.take();
    connection_.queue(kInsertSql, {name_, added.keys, added.records});
  }

  // Sends what the event queued and takes every answer: the last to `last`, or why the event is
  // refused. A failed statement ends the transaction on the server, so the rest of the event is
  // refused the same way. When a COMMIT went out and the first statement that did not work got
  // no answer from the server, the server may have stored the event or not: nobody can tell.
  Outcome take_answers(Result& last, bool commits = false) {
    queue_inserts();
    std::vector<Result> answers = connection_.answers();
    for (std::size_t i = 0; i < answers.size(); ++i) {
      if (commits && !server::came_from_server(answers[i].get())) {
        Outcome unknown = connection_.failure(nullptr);
        unknown.cause = lang::FailureCause::kOutcomeUnknown;
        unknown.detail = "whether the event's changes were stored is not known: " + unknown.detail;
        return unknown;
      }
      if (!succeeded(answers[i].get())) return failure_of(answers[i].get());
    }
    if (!answers.empty()) last = std::move(answers.back());
    return {};
  }

  // A change that the server did not make as asked was refused by the server's own rules (a
  // policy, a trigger), not by a fault; a read found changed since the event's first is told as
  // a serialization failure is.
  Outcome failure_of(const PGresult* answer) const {
    Outcome outcome = connection_.failure(answer);
    if (outcome.detail.starts_with(kCountCheckState)) {
      outcome.status = FileStatus::kNoPermission;
      outcome.cause = lang::FailureCause::kServerRefused;
      outcome.detail =
          "the server did not make a change as asked, so nothing was stored: " + outcome.detail;
    }
    if (outcome.detail.starts_with(kChangedSinceReadState)) {
      outcome.status = FileStatus::kLocked;
      outcome.cause = lang::FailureCause::kChangedSinceRead;
      outcome.detail = "another workstation changed what the event read before its change: " +
                       outcome.detail;
    }
    return outcome;
  }

  // Runs a statement and the changes queued before it in one round trip, its answer to
  // `answer`. The event's first statement is a read, sent alone (see read_alone()). A connection
  // found lost at the event's first (the server restarted since the last event) is made again
  // once: nothing of the event has happened yet. A server that did not answer in time is not
  // asked again within the event.
  Outcome ask(const char* sql, std::initializer_list<std::span<const char>> parameters,
              Result& answer) {
    if (!refusal_.ok()) return refusal_;
    if (in_event_ || read_alone_) {
      queue(sql, parameters);
      return refusal_ = take_answers(answer);
    }
    if (connection_.is_lost()) refusal_ = reconnect();
    if (refusal_.ok()) refusal_ = read_alone(sql, parameters, answer);
    if (!refusal_.ok() && connection_.is_lost() && !connection_.gave_up_waiting()) {
      refusal_ = reconnect();
      if (refusal_.ok()) refusal_ = read_alone(sql, parameters, answer);
    }
    return refusal_;
  }

  // A read in a transaction of its own, committed in the same round trip: an event that reads
  // once and changes nothing, a look-up or a browse step, waits for nothing more. Should the
  // event go on, its transaction first checks that the read would find the same (begin()).
  Outcome read_alone(const char* sql, std::initializer_list<std::span<const char>> parameters,
                     Result& answer) {
    connection_.queue(kBeginReadingSql);
    connection_.queue(sql, parameters);
    connection_.queue(kCommitSql);
    std::vector<Result> answers = connection_.answers();
    for (const Result& each : answers) {
      if (!succeeded(each.get())) return failure_of(each.get());
    }
    answer = std::move(answers[1]);
    read_alone_ = ReadAlone{unchanged_check_for(sql), {}};
    for (const auto parameter : parameters) {
      read_alone_->values.emplace_back(parameter.begin(), parameter.end());
    }
    read_alone_->values.push_back(image_of(answer.get()));
    return {};
  }

  // A change's status comes from what the event knows of the file's keys, learning a run of
  // them from the key first when it does not know it; ok when the change is to be made. The change
  // itself is answered with the event's next read or at its end. In one snapshot the answer cannot
  // differ: a record that another workstation changed since fails the change, and with it the
  // event.
  Outcome admit(const ChangeRule& rule, std::span<const char> key) {
    if (!refusal_.ok()) return refusal_;
    std::optional<bool> held = keys_.holds(key);
    if (!held) {
      const Outcome learned = learn_keys_from(key);
      if (!learned.ok()) return learned;
      held = keys_.holds(key);
    }
    if (*held != rule.needs_record) return {rule.otherwise, {}};
    keys_.learn(key, rule.leaves_record);
    return {};
  }

  Outcome learn_keys_from(std::span<const char> first) {
    const std::array<char, 4> limit = server::binary_word(kKeysAtATime);
    Result keys;
    const Outcome outcome = ask(kKeysFromSql, {name_, first, limit}, keys);
    if (!outcome.ok()) return outcome;
    std::vector<std::string> run;
    const int count = libpq().PQntuples(keys.get());
    run.reserve(static_cast<std::size_t>(count));
    for (int row = 0; row < count; ++row) {
      const auto key = server::field(keys.get(), row, 0);
      run.emplace_back(key.begin(), key.end());
    }
    keys_.learn_run(first, std::move(run), static_cast<std::uint32_t>(count) < kKeysAtATime);
    return {};
  }

  std::string name_;
  OpenMode mode_;
  Connection connection_;
  server::EventKeys keys_;
  server::InsertBatch inserts_;          // records added and not yet queued
  Outcome refusal_;                      // why the rest of the event is refused
  std::optional<ReadAlone> read_alone_;  // the event's first read, when it went alone
  bool in_event_ = false;                // the event's transaction is begun
  bool changed_ = false;                 // the event asked the server for a change
  bool claimed_ = false;                 // the event said what the workstation is
};

}  // namespace

OpenedStore open_server_store(std::string_view name, OpenMode mode) {
  auto store = std::make_unique<ServerStore>(std::string(name), mode);
  const Outcome outcome = store->open();
  if (!outcome.ok()) return {outcome, nullptr};
  return {outcome, std::move(store)};
}

}  // namespace rlz::files
