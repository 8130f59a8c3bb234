// The server record manager when the network or the server fails in the middle of an event: no
// wait lasts longer than the bound, and each outcome is told as it is: refused, stored, or not
// known when a COMMIT went out and no answer came back. An event that changed nothing reports
// no failed change.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/lang/server_wait.h"
#include "server_store_fixture.h"
#include "support/server_relay.h"

namespace rlz::files {
namespace {

using namespace std::chrono_literals;
using rlz::testing::ServerRelay;

constexpr auto kBound = 1s;
// What the bound may be overstepped by on a loaded machine.
constexpr auto kSlack = 1s;

class ServerFaults : public ServerStore {
 protected:
  void SetUp() override {
    ServerStore::SetUp();
    if (IsSkipped()) return;
    relay_.emplace(rlz::testing::cluster_directory());
    relay_->route_program_through();
    lang::set_server_round_trip_bound(kBound);
  }
  void TearDown() override {
    lang::set_server_round_trip_bound(10s);
    // The server ends what the program left half done once the relay lets the connections go.
    relay_.reset();
    if (available()) (void)wait_until_program_connections_end();
  }

  // A file of records 0001 and 0002 filled with 'a', open for writing through the relay.
  std::unique_ptr<RecordStore> open_file() {
    make_file({"0001", "0002"});
    return open(OpenMode::kInputOutput).store;
  }

  // Takes what `work` does and how long it took.
  template <typename Work>
  Outcome timed(Work work, std::chrono::steady_clock::duration& took) {
    const auto began = std::chrono::steady_clock::now();
    const Outcome outcome = work();
    took = std::chrono::steady_clock::now() - began;
    return outcome;
  }

  Outcome look_up(RecordStore& store, std::string_view key) {
    std::vector<char> found_key;
    std::vector<char> found_record;
    return store.find(StartRelation::kEqual, bytes(key), found_key, found_record);
  }

  std::optional<ServerRelay> relay_;
};

TEST_F(ServerFaults, ALookUpOnAFrozenServerIsRefusedWithinTheBoundAndTheNextEventConnectsAgain) {
  auto store = open_file();
  ASSERT_TRUE(store);
  relay_->set_fault(ServerRelay::Fault::kFreeze);
  std::chrono::steady_clock::duration took{};
  const Outcome outcome = timed([&] { return look_up(*store, "0001"); }, took);
  EXPECT_EQ(outcome.status, FileStatus::kIoError);
  EXPECT_EQ(outcome.cause, lang::FailureCause::kServerUnreachable);
  EXPECT_NE(outcome.detail.find("did not answer within 1 s"), std::string::npos) << outcome.detail;
  EXPECT_GE(took, kBound);
  EXPECT_LT(took, kBound + kSlack);
  EXPECT_TRUE(store->end_event().ok());

  relay_->set_fault(ServerRelay::Fault::kNone);
  EXPECT_TRUE(look_up(*store, "0001").ok());
  EXPECT_TRUE(store->end_event().ok());
}

TEST_F(ServerFaults, AChangeOnAFrozenServerEndsWithinTheBoundAndIsNotKnownToBeStored) {
  auto store = open_file();
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->update(bytes("0001"), record_of("0001", 'b')).ok());
  relay_->set_fault(ServerRelay::Fault::kFreeze);
  std::chrono::steady_clock::duration took{};
  const Outcome outcome = timed([&] { return store->end_event(); }, took);
  EXPECT_EQ(outcome.status, FileStatus::kIoError);
  EXPECT_EQ(outcome.cause, lang::FailureCause::kOutcomeUnknown) << outcome.detail;
  EXPECT_LT(took, kBound + kSlack);
}

TEST_F(ServerFaults, AnOpeningOnAFrozenServerIsRefusedWithinTheBound) {
  make_file({"0001"});
  relay_->set_fault(ServerRelay::Fault::kFreeze);
  std::chrono::steady_clock::duration took{};
  const Outcome outcome = timed([&] { return open(OpenMode::kInputOutput).outcome; }, took);
  EXPECT_EQ(outcome.status, FileStatus::kIoError);
  EXPECT_EQ(outcome.cause, lang::FailureCause::kServerUnreachable);
  EXPECT_LT(took, kBound + kSlack);
}

// Of two hosts, the first frozen: the second gets what the first left of the bound, so the
// opening ends on it well within the bound.
TEST_F(ServerFaults, AFrozenFirstHostLeavesTheSecondHostHalfTheBound) {
  make_file({"0001"});
  constexpr auto kLongerBound = 4s;
  lang::set_server_round_trip_bound(kLongerBound);
  const std::string hosts = relay_->directory() + "," + rlz::testing::cluster_directory();
  ::setenv("PGHOST", hosts.c_str(), 1);
  relay_->set_fault(ServerRelay::Fault::kFreeze);
  std::chrono::steady_clock::duration took{};
  OpenedStore opened;
  timed([&] { return (opened = open(OpenMode::kInputOutput)).outcome; }, took);
  ASSERT_TRUE(opened.store) << opened.outcome.detail;
  EXPECT_GE(took, kLongerBound / 2);
  EXPECT_LT(took, kLongerBound / 2 + kSlack);
  EXPECT_TRUE(look_up(*opened.store, "0001").ok());
  EXPECT_TRUE(opened.store->end_event().ok());
}

// A COMMIT whose answer never came: the change may be stored or not, and the message must not
// claim either.
struct CutAtCommit {
  std::string_view situation;
  ServerRelay::Fault fault;
  char stored_fill;  // what record 0001 holds afterwards
};

void PrintTo(const CutAtCommit& c, std::ostream* out) { *out << c.situation; }

class ServerCutAtCommit : public ServerFaults, public ::testing::WithParamInterface<CutAtCommit> {};

TEST_P(ServerCutAtCommit, AChangeIsReportedAsNotKnownToBeStored) {
  auto store = open_file();
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->update(bytes("0001"), record_of("0001", 'b')).ok());
  relay_->set_fault(GetParam().fault);
  const Outcome outcome = store->end_event();
  EXPECT_EQ(outcome.status, FileStatus::kIoError);
  EXPECT_EQ(outcome.cause, lang::FailureCause::kOutcomeUnknown);
  EXPECT_NE(outcome.detail.find("not known"), std::string::npos) << outcome.detail;
  relay_->set_fault(ServerRelay::Fault::kNone);
  ASSERT_TRUE(wait_until_program_connections_end());
  EXPECT_EQ(stored("0001")[10], GetParam().stored_fill);
  // The next event connects again.
  EXPECT_TRUE(store->update(bytes("0002"), record_of("0002", 'c')).ok());
  EXPECT_TRUE(store->end_event().ok());
  EXPECT_EQ(stored("0002")[10], 'c');
}

TEST_P(ServerCutAtCommit, ALookUpReportsNoFailureAndTheNextEventConnectsAgain) {
  auto store = open_file();
  ASSERT_TRUE(store);
  ASSERT_TRUE(look_up(*store, "0001").ok());
  relay_->set_fault(GetParam().fault);
  EXPECT_TRUE(store->end_event().ok());
  relay_->set_fault(ServerRelay::Fault::kNone);
  EXPECT_TRUE(look_up(*store, "0002").ok());
  EXPECT_TRUE(store->end_event().ok());
}

const CutAtCommit kCutsAtCommit[] = {
    {"BeforeTheServerGotIt", ServerRelay::Fault::kCutBeforeCommit, 'a'},
    {"AfterTheServerAnsweredIt", ServerRelay::Fault::kCutAfterCommit, 'b'},
};

INSTANTIATE_TEST_SUITE_P(Table, ServerCutAtCommit, ::testing::ValuesIn(kCutsAtCommit),
                         [](const ::testing::TestParamInfo<CutAtCommit>& info) {
                           return std::string(info.param.situation);
                         });

TEST_F(ServerFaults, AWaitThatLastsIsToldToTheWindowFromBeginToEnd) {
  auto store = open_file();
  ASSERT_TRUE(store);
  std::vector<lang::WaitPhase> phases;
  const lang::ScopedWaitingHook hook([&](lang::WaitPhase phase) { phases.push_back(phase); });
  EXPECT_TRUE(look_up(*store, "0001").ok());
  EXPECT_TRUE(store->end_event().ok());
  EXPECT_TRUE(phases.empty()) << "an answer at once is no wait";

  relay_->set_fault(ServerRelay::Fault::kFreeze);
  EXPECT_FALSE(look_up(*store, "0001").ok());
  ASSERT_GE(phases.size(), 3U);
  EXPECT_EQ(phases.front(), lang::WaitPhase::kBegins);
  EXPECT_EQ(phases[1], lang::WaitPhase::kGoesOn);
  EXPECT_EQ(phases.back(), lang::WaitPhase::kEnds);
  EXPECT_EQ(std::count(phases.begin(), phases.end(), lang::WaitPhase::kBegins), 1);
}

}  // namespace
}  // namespace rlz::files
