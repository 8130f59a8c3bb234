// Two and three windows on one local master, each in a process of its own, storing and removing
// categories without pause, mostly not the same ones. A window's event is refused as changed
// since it read (status 94) only where another window changed the same code while the event ran;
// none waits out the lock bound (status 93) while the others' events take milliseconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "reliability/message_log.h"
#include "reliability/program_window.h"
#include "support/child_process.h"
#include "support/master_file.h"
#include "support/scratch_directory.h"

namespace rlz::testing {
namespace {

constexpr auto kRunTime = std::chrono::milliseconds(3000);
constexpr int kFirstCode = 1000;
constexpr int kCodeCount = 60;
// An event that takes longer than this has waited for the lock, not just for the disk.
constexpr std::int64_t kWaitNanoseconds = 100'000'000;

// One store or remove of one window, as its process logged it.
struct Event {
  int window = 0;
  int code = 0;
  std::int64_t start = 0;  // nanoseconds on the machine's monotonic clock, shared by processes
  std::int64_t end = 0;
  int refusal = 0;  // 0, or the status of the run-time message that refused it
};

std::int64_t now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::filesystem::path log_of(int window) { return "busy-" + std::to_string(window) + ".log"; }

// The status a run-time message reports, -1 for any other message.
int status_in(const std::string& message) {
  for (const int status : {93, 94}) {
    if (message.find("status " + std::to_string(status)) != std::string::npos) return status;
  }
  return -1;
}

void work(ChildProcess& self, int window) {
  MessageLog messages;
  ProgramWindow program;
  ASSERT_TRUE(program.open_and_wait_for_go(self));
  std::mt19937 random(static_cast<unsigned>(window) * 630);
  std::uniform_int_distribution<int> pick_code(kFirstCode, kFirstCode + kCodeCount - 1);
  std::uniform_int_distribution<int> pick(0, 9);
  std::ofstream log(log_of(window));
  const std::int64_t until = now() + std::chrono::nanoseconds(kRunTime).count();
  for (int serial = 1; now() < until; ++serial) {
    Event e{window, pick_code(random), now(), 0, 0};
    if (pick(random) < 7) {
      program.store(e.code, {"W" + std::to_string(window) + "-" + std::to_string(serial), "s",
                             serial % 100000});
    } else {
      program.remove(e.code);
    }
    e.end = now();
    for (const std::string& message : messages.take()) e.refusal = status_in(message);
    log << e.window << ' ' << e.code << ' ' << e.start << ' ' << e.end << ' ' << e.refusal << '\n';
  }
  program.end();
}

std::vector<Event> read_log(int window) {
  std::ifstream in(log_of(window));
  std::vector<Event> events;
  Event e;
  while (in >> e.window >> e.code >> e.start >> e.end >> e.refusal) events.push_back(e);
  return events;
}

std::vector<Event> run_windows(int windows) {
  std::vector<std::string> initial;
  for (int code = kFirstCode; code < kFirstCode + kCodeCount; code += 2) {
    initial.push_back(record_of(code, {"INITIAL", "I", code}));
  }
  write_master(kMasterPath, initial);
  std::vector<std::unique_ptr<ChildProcess>> children;
  for (int window = 1; window <= windows; ++window) {
    children.push_back(
        std::make_unique<ChildProcess>([window](ChildProcess& self) { work(self, window); }));
  }
  for (auto& child : children) child->wait_until_reached();
  for (auto& child : children) child->go();
  std::vector<Event> events;
  for (int window = 1; window <= windows; ++window) {
    EXPECT_EQ(children[static_cast<std::size_t>(window - 1)]->wait_for_exit(), 0);
    const auto logged = read_log(window);
    events.insert(events.end(), logged.begin(), logged.end());
  }
  return events;
}

// Whether another window's event that went through changed `refused`'s code while it ran.
bool overlapped_by_a_change_of_its_code(const Event& refused, const std::vector<Event>& events) {
  return std::any_of(events.begin(), events.end(), [&](const Event& other) {
    return other.window != refused.window && other.code == refused.code && other.refusal == 0 &&
           other.start < refused.end && other.end > refused.start;
  });
}

class BusyWindows : public ::testing::TestWithParam<int> {};

TEST_P(BusyWindows, AreRefusedOnlyWhereAnotherChangedTheSameCodeAndWaitTheirTurn) {
  ScratchDirectory scratch;
  std::filesystem::create_directory("DATA");
  const std::vector<Event> events = run_windows(GetParam());
  std::map<int, int> refusals;
  int unexplained = 0;
  int waits = 0;
  std::int64_t longest = 0;
  for (const Event& e : events) {
    ++refusals[e.refusal];
    if (e.end - e.start > kWaitNanoseconds) ++waits;
    longest = std::max(longest, e.end - e.start);
    if (e.refusal == 94 && !overlapped_by_a_change_of_its_code(e, events)) ++unexplained;
  }
  const double per_thousand = 1000.0 / static_cast<double>(std::max<std::size_t>(events.size(), 1));
  std::printf(
      "%d windows: %zu events; per 1,000: %.1f refused as changed since read (%.1f without a "
      "change of the same code), %.1f refused the lock, %.1f waited over 100 ms; longest %lld ms\n",
      GetParam(), events.size(), refusals[94] * per_thousand, unexplained * per_thousand,
      refusals[93] * per_thousand, waits * per_thousand,
      static_cast<long long>(longest / 1'000'000));
  EXPECT_GT(events.size(), 100u);
  EXPECT_EQ(unexplained, 0) << "refused as changed since read where nobody changed that code";
  EXPECT_EQ(refusals[93], 0) << "waited out the lock bound while the others worked";
  EXPECT_EQ(refusals[-1], 0) << "other failures reported";
  EXPECT_EQ(integrity_check(kMasterPath), "ok");
}

INSTANTIATE_TEST_SUITE_P(Local, BusyWindows, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "Windows";
                         });

}  // namespace
}  // namespace rlz::testing
