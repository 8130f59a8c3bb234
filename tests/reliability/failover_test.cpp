// One master on a primary server with a synchronous streaming standby, both of the test's own,
// and two workstations working on it. In each round the primary is stopped as a power cut would
// stop it, at a random moment, and the standby is promoted; the workstations go on, finding the
// new primary through the service's list of hosts alone. After each round every change that a
// workstation was told was stored is on the promoted server, no refused change is, the change
// history matches the records, and each workstation's first event after the promotion worked.
// The old primary then comes back as the new one's standby, for the next round.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/server/server_store.h"
#include "platform/lang/server_wait.h"
#include "support/test_server.h"

namespace rlz::files {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kName = "DATA/S0000ZR.DAT";
constexpr int kRounds = 4;
constexpr std::size_t kLength = 50;

std::span<const char> bytes(std::string_view text) { return {text.data(), text.size()}; }

double milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

// Two nodes that take turns as primary and standby, each a cluster of the test clusters' script.
class ServerPair {
 public:
  ServerPair() : base_("/tmp/rlz630-failover-" + std::to_string(::getpid())) {
    std::filesystem::create_directories(base_);
    control("start " + node(0));
    control("standby " + node(1) + " " + node(0));
  }
  ~ServerPair() {
    for (int i = 0; i < 2; ++i) control("stop " + node(i));
    std::filesystem::remove_all(base_);
  }
  ServerPair(const ServerPair&) = delete;
  ServerPair& operator=(const ServerPair&) = delete;

  [[nodiscard]] std::string node(int index) const { return base_ + (index == 0 ? "/a" : "/b"); }
  [[nodiscard]] std::string primary() const { return node(primary_); }
  [[nodiscard]] std::string standby() const { return node(1 - primary_); }

  void stop_primary() { control("halt " + primary()); }
  // The primary sends its standby nothing more: commits wait for the standby meanwhile.
  void hold_replication() { control("hold " + primary()); }
  void promote_standby() {
    control("promote " + standby());
    primary_ = 1 - primary_;
  }
  // The old primary, made anew from the new one, as its synchronous standby.
  void rebuild_standby() { control("standby " + standby() + " " + primary()); }

 private:
  // exec: the script's watcher then watches this process, and stops the clusters if it dies.
  static void control(const std::string& arguments) {
    const std::string command = "cd / && exec " RLZ_TEST_CLUSTER_SCRIPT " " + arguments;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  std::string base_;
  int primary_ = 0;
};

enum class Told : std::uint8_t { kStored, kRefused, kNotKnown };

// One change a workstation asked for, and what it was told.
struct Change {
  std::string key;
  std::optional<std::string> record;  // none for an erase
  Told told;
};

// Whether an event was served by a server: a refusal by status (a taken key, a missing record) or
// because the other workstation changed what the event read is an answer of the server.
bool served(const Outcome& outcome) {
  return outcome.ok() || outcome.cause == lang::FailureCause::kByStatus ||
         outcome.cause == lang::FailureCause::kChangedSinceRead;
}

Told told_by(const Outcome& outcome) {
  if (outcome.ok()) return Told::kStored;
  return outcome.cause == lang::FailureCause::kOutcomeUnknown ? Told::kNotKnown : Told::kRefused;
}

// A workstation working on its own codes: adding, replacing and deleting them in turn, and
// keeping what it was told of each change.
class Workstation {
 public:
  explicit Workstation(int number) : number_(number), random_(static_cast<unsigned>(number)) {}

  // Works until `stop`; `promoted_at` is the round's promotion, zero until it happens.
  void work(const std::atomic<bool>& stop, const std::atomic<Clock::rep>& promoted_at) {
    first_after_promotion_.reset();
    while (!stop) {
      const Clock::rep promotion_before = promoted_at;
      const auto began = Clock::now();
      const Outcome outcome = event();
      if (promotion_before != 0 && !first_after_promotion_) {
        first_after_promotion_ = outcome;
        first_event_took_ = Clock::now() - began;
      }
      std::this_thread::sleep_for(2ms);
    }
  }

  [[nodiscard]] const std::vector<Change>& changes() const { return changes_; }
  [[nodiscard]] const std::optional<Outcome>& first_after_promotion() const {
    return first_after_promotion_;
  }
  [[nodiscard]] Clock::duration first_event_took() const { return first_event_took_; }
  [[nodiscard]] int told(Told told) const {
    return static_cast<int>(
        std::count_if(changes_.begin(), changes_.end(),
                      [told](const Change& change) { return change.told == told; }));
  }

 private:
  // One event; how the server served it, or why not.
  Outcome event() {
    if (!store_) {
      OpenedStore opened = open_server_store(kName, OpenMode::kInputOutput);
      if (!opened.store) return opened.outcome;
      store_ = std::move(opened.store);
    }
    char key[16];
    std::snprintf(key, sizeof key, "%d%03d", number_ + 1, static_cast<int>(random_() % 40));
    char serial[16];
    std::snprintf(serial, sizeof serial, "%08d", ++serial_);
    std::string record = std::string(key) + serial;
    record.resize(kLength, ' ');
    Outcome asked;
    std::optional<std::string> after = record;
    switch (random_() % 3) {
      case 0: asked = store_->insert(bytes(key), bytes(record)); break;
      case 1: asked = store_->update(bytes(key), bytes(record)); break;
      default: asked = store_->erase(bytes(key)); after.reset();
    }
    const Outcome ended = store_->end_event();
    if (asked.ok()) changes_.push_back({key, after, told_by(ended)});
    if (!asked.ok() && asked.cause != lang::FailureCause::kByStatus) {
      changes_.push_back({key, after, Told::kRefused});
    }
    return served(asked) ? ended : asked;
  }

  int number_;
  std::minstd_rand random_;
  int serial_ = 0;
  std::unique_ptr<RecordStore> store_;
  std::vector<Change> changes_;
  std::optional<Outcome> first_after_promotion_;
  Clock::duration first_event_took_{};
};

// What a key may hold after the changes asked of it: what the last change told as stored left,
// or what any change after it that was not known left. Nothing refused.
std::set<std::optional<std::string>> may_hold(const std::vector<Change>& changes) {
  std::set<std::optional<std::string>> allowed{std::nullopt};
  for (const Change& change : changes) {
    if (change.told == Told::kStored) allowed = {change.record};
    if (change.told == Told::kNotKnown) allowed.insert(change.record);
  }
  return allowed;
}

class Failover : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* variable : {"PGSERVICE", "PGSERVICEFILE", "PGPASSWORD", "PGPASSFILE",
                                 "PGHOSTADDR", "PGSSLMODE", "PGCONNECT_TIMEOUT", "PGOPTIONS"}) {
      ::unsetenv(variable);
    }
    // As an office's service would say it: both servers, and only the primary will do.
    const std::string hosts = pair_.node(0) + "," + pair_.node(1);
    ::setenv("PGHOST", hosts.c_str(), 1);
    ::setenv("PGPORT", "5432", 1);
    ::setenv("PGDATABASE", "rlz_test", 1);
    ::setenv("PGUSER", "rlz", 1);
    ::setenv("PGTARGETSESSIONATTRS", "primary", 1);
    lang::set_server_round_trip_bound(3s);
    OpenedStore made = open_server_store(kName, OpenMode::kOutput);
    ASSERT_TRUE(made.store) << made.outcome.detail;
    ASSERT_TRUE(made.store->end_event().ok());
  }
  void TearDown() override { lang::set_server_round_trip_bound(10s); }

  // What the primary holds, by key, as another client reads it.
  std::map<std::string, std::string> records() {
    const std::string sql =
        "SELECT encode(key, 'escape'), encode(record, 'escape')"
        " FROM rlz630_records";
    std::map<std::string, std::string> found;
    const rlz::testing::ServerConnection connection(primary_connection());
    PGresult* result = PQexec(connection.get(), sql.c_str());
    for (int row = 0; row < PQntuples(result); ++row) {
      found[PQgetvalue(result, row, 0)] = PQgetvalue(result, row, 1);
    }
    PQclear(result);
    return found;
  }

  // The records that the last history line of their key does not end with, and the history's
  // last lines that end in a record not there.
  std::string history_apart_from_records() {
    const rlz::testing::ServerConnection connection(primary_connection());
    return rlz::testing::value_of(
        connection.get(),
        "SELECT count(*) FROM rlz630_records r FULL JOIN (SELECT DISTINCT ON (file, key) file,"
        " key, record_after FROM rlz630_history ORDER BY file, key, change DESC) h"
        " USING (file, key) WHERE r.record IS DISTINCT FROM h.record_after");
  }

  PGconn* primary_connection() {
    const std::string conninfo = "host=" + pair_.primary() + " port=5432 dbname=rlz_test user=rlz";
    return PQconnectdb(conninfo.c_str());
  }

  ServerPair pair_;
};

TEST_F(Failover, NothingToldStoredIsLostNothingRefusedIsKeptAndTheWorkstationsGoOn) {
  const unsigned seed = std::random_device{}();
  std::printf("moments of the failures from seed %u\n", seed);
  std::mt19937 random(seed);
  std::vector<Workstation> workstations;
  for (int number = 0; number < 2; ++number) workstations.emplace_back(number);
  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::atomic<bool> stop{false};
    std::atomic<Clock::rep> promoted_at{0};
    std::vector<std::thread> working;
    for (Workstation& workstation : workstations) {
      working.emplace_back([&] { workstation.work(stop, promoted_at); });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200 + random() % 800));
    // What the standby lacks when the primary goes must be no change told as stored.
    pair_.hold_replication();
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 300));
    pair_.stop_primary();
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 300));
    const auto promotion = Clock::now();
    pair_.promote_standby();
    promoted_at = Clock::now().time_since_epoch().count();
    std::printf("round %d: the promotion took %.0f ms\n", round,
                milliseconds(Clock::now() - promotion));
    std::this_thread::sleep_for(500ms);
    stop = true;
    for (std::thread& thread : working) thread.join();

    const std::map<std::string, std::string> held = records();
    for (const Workstation& workstation : workstations) {
      ASSERT_TRUE(workstation.first_after_promotion().has_value());
      EXPECT_TRUE(served(*workstation.first_after_promotion()))
          << workstation.first_after_promotion()->detail;
      std::printf(
          "  a workstation's first event after it took %.0f ms; changes so far: %d stored,"
          " %d refused, %d not known\n",
          milliseconds(workstation.first_event_took()), workstation.told(Told::kStored),
          workstation.told(Told::kRefused), workstation.told(Told::kNotKnown));
      std::map<std::string, std::vector<Change>> by_key;
      for (const Change& change : workstation.changes()) by_key[change.key].push_back(change);
      for (const auto& [key, changes] : by_key) {
        const auto there = held.find(key);
        const std::optional<std::string> holds =
            there == held.end() ? std::nullopt : std::optional(there->second);
        EXPECT_TRUE(may_hold(changes).contains(holds)) << "code " << key;
      }
    }
    EXPECT_EQ(history_apart_from_records(), "0");
    pair_.rebuild_standby();
  }
}

// A workstation whose settings name the standby alone, with no word of the primary: its events
// are refused with status 30, and nothing is ever written to the standby.
TEST_F(Failover, AStandbyIsNeverWrittenTo) {
  ::setenv("PGHOST", pair_.standby().c_str(), 1);
  ::unsetenv("PGTARGETSESSIONATTRS");
  OpenedStore opened = open_server_store(kName, OpenMode::kInputOutput);
  if (opened.store) {
    const Outcome asked = opened.store->insert(bytes("0001"), bytes(std::string(kLength, 'x')));
    const Outcome ended = opened.store->end_event();
    opened.outcome = asked.ok() ? ended : asked;
  }
  EXPECT_EQ(opened.outcome.status, FileStatus::kIoError);
  // The server's own words: no serializable transaction, so no event, on a standby.
  EXPECT_NE(opened.outcome.detail.find("hot standby"), std::string::npos) << opened.outcome.detail;
  EXPECT_TRUE(records().empty());
}

}  // namespace
}  // namespace rlz::files
