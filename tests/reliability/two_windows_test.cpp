// Two windows on one master, each in a process of its own, updating, deleting and browsing the
// same codes at once while another program now and then holds the master for longer than a
// window waits for it. Every event that reported no failure took effect at one moment between
// its start and its end; every event that reported one left no trace; nothing hangs.
#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "reliability/message_log.h"
#include "reliability/program_window.h"
#include "support/child_process.h"
#include "support/damaged_masters.h"
#include "support/master_file.h"
#include "support/scratch_directory.h"
#include "support/test_server.h"

namespace rlz::testing {
namespace {

using std::chrono::milliseconds;
using ::testing::AnyOf;
using ::testing::Each;
using ::testing::HasSubstr;

constexpr int kCodes[] = {100, 200, 300, 400, 500, 600};
constexpr auto kRunTime = milliseconds(5000);
// The other program takes the master a while after the start and keeps it for longer than the
// 1.5 s that a window waits, so that some events fail.
constexpr auto kHoldAfter = milliseconds(1000);
constexpr auto kHoldFor = milliseconds(2400);
// A hang check, not a speed test: the lock bound and a wide margin.
constexpr std::int64_t kLongestEventNanoseconds = 3'000'000'000;

enum class Action { kLookUp, kStore, kRemove, kNext, kBack };

// One click or Return of one window, as the window's process logged it.
struct Event {
  int window = 0;
  int serial = 0;
  Action action = Action::kLookUp;
  int code = 0;
  std::int64_t start = 0;  // nanoseconds on the machine's monotonic clock, shared by processes
  std::int64_t end = 0;
  int messages = 0;
  int shown_code = -1;       // after a look-up or a step: the code field, -1 when blank
  std::string shown_record;  // the record that the screen shows, empty when it shows none
};

std::int64_t now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// What a window stores: each store's values are its own, so every record tells who wrote it.
Category category_of(int window, int serial) {
  return {"W" + std::to_string(window) + "-" + std::to_string(serial),
          std::to_string(window) + std::to_string(serial % 10), serial % 100000};
}

Category initial_category(int code) { return {"INITIAL-" + std::to_string(code), "I", code}; }

std::filesystem::path log_of(int window) { return "window-" + std::to_string(window) + ".log"; }

void write_log(const std::vector<Event>& events, int window) {
  std::ofstream out(log_of(window));
  for (const Event& e : events) {
    out << e.window << ' ' << e.serial << ' ' << static_cast<int>(e.action) << ' ' << e.code << ' '
        << e.start << ' ' << e.end << ' ' << e.messages << ' ' << e.shown_code << ' '
        << e.shown_record.size() << ' ' << e.shown_record << '\n';
  }
}

std::vector<Event> read_log(int window) {
  std::ifstream in(log_of(window));
  std::vector<Event> events;
  Event e;
  int action = 0;
  std::size_t size = 0;
  while (in >> e.window >> e.serial >> action >> e.code >> e.start >> e.end >> e.messages >>
         e.shown_code >> size) {
    in.get();
    e.action = static_cast<Action>(action);
    e.shown_record.assign(size, '\0');
    in.read(e.shown_record.data(), static_cast<std::streamsize>(size));
    events.push_back(e);
  }
  return events;
}

// The record on the screen after a look-up or a step, empty when the fields are blank.
std::string shown_record(const ProgramWindow& program) {
  const Category shown = program.shown_category();
  const auto code = program.shown_code();
  if (!code || shown.name.empty()) return {};
  return record_of(*code, shown);
}

// The child: one window working on the shared codes until its time is up, then its log.
void work(ChildProcess& self, int window) {
  MessageLog messages;
  ProgramWindow program;
  ASSERT_TRUE(program.open_and_wait_for_go(self));
  std::mt19937 random(static_cast<unsigned>(window) * 630);
  std::uniform_int_distribution<int> pick(0, 99);
  std::uniform_int_distribution<std::size_t> pick_code(0, std::size(kCodes) - 1);
  std::vector<Event> events;
  const std::int64_t until = now() + std::chrono::nanoseconds(kRunTime).count();
  for (int serial = 1; now() < until; ++serial) {
    const int choice = pick(random);
    const Action action = choice < 40   ? Action::kStore
                          : choice < 55 ? Action::kRemove
                          : choice < 80 ? Action::kLookUp
                          : choice < 90 ? Action::kNext
                                        : Action::kBack;
    Event e;
    e.window = window;
    e.serial = serial;
    e.action = action;
    e.code = kCodes[pick_code(random)];
    e.start = now();
    switch (action) {
      case Action::kStore: program.store(e.code, category_of(window, serial)); break;
      case Action::kRemove: program.remove(e.code); break;
      case Action::kLookUp: program.look_up(e.code); break;
      case Action::kNext: program.step(e.code, true); break;
      case Action::kBack: program.step(e.code, false); break;
    }
    e.end = now();
    const auto reported = messages.take();
    // The other window's lock, or its change between this click's read and its write.
    EXPECT_THAT(reported, Each(AnyOf(HasSubstr("status 93"), HasSubstr("status 94"))))
        << "only the other window's work refuses a click";
    e.messages = static_cast<int>(reported.size());
    e.shown_code = program.shown_code().value_or(-1);
    e.shown_record = shown_record(program);
    events.push_back(e);
  }
  program.end();
  write_log(events, window);
}

// A state of one code that an event left or saw: its record, or nothing when it had none.
using State = std::optional<std::string>;

// What happened to one code: the changes that took effect, each at some moment between its
// start and its end.
class History {
 public:
  void add(State state, std::int64_t start, std::int64_t end) {
    changes_.push_back({std::move(state), start, end});
    settled_ = false;
  }

  // Whether a read during [start, end] may have seen `seen`: some change to that state began
  // before the read ended, and no other change began after it ended and ended before the read
  // began.
  bool explains(const State& seen, std::int64_t start, std::int64_t end) {
    settle();
    for (const Change& change : changes_) {
      if (change.state != seen || change.start >= end) continue;
      const auto later = std::upper_bound(starts_.begin(), starts_.end(), change.end);
      if (earliest_end_[later - starts_.begin()] >= start) return true;
    }
    return false;
  }

 private:
  struct Change {
    State state;
    std::int64_t start;
    std::int64_t end;
  };

  // Orders the changes by start and notes the earliest end from each one on.
  void settle() {
    if (settled_) return;
    std::sort(changes_.begin(), changes_.end(),
              [](const Change& a, const Change& b) { return a.start < b.start; });
    starts_.clear();
    earliest_end_.assign(changes_.size() + 1, INT64_MAX);  // none after the last
    for (std::size_t i = changes_.size(); i-- > 0;) {
      earliest_end_[i] = std::min(changes_[i].end, earliest_end_[i + 1]);
    }
    for (const Change& change : changes_) starts_.push_back(change.start);
    settled_ = true;
  }

  std::vector<Change> changes_;
  std::vector<std::int64_t> starts_;
  std::vector<std::int64_t> earliest_end_;
  bool settled_ = false;
};

// Another program keeping every writer out for kHoldFor: a write transaction on the local file;
// on the server, the records locked against changes (reads go on).
void hold_master_a_while(const ServerSchema* server) {
  if (server != nullptr) {
    const ServerConnection other = server->connect_as();
    run_sql(other.get(), "BEGIN; LOCK TABLE rlz630_records IN EXCLUSIVE MODE");
    std::this_thread::sleep_for(kHoldFor);
  } else {
    const OtherConnection other = hold_master(kMasterPath);
    std::this_thread::sleep_for(kHoldFor);
  }
}

// Both windows at work on a master holding kCodes, another program holding it for a while in
// between; answers the events of both.
std::vector<Event> run_two_windows(const std::vector<std::string>& initial,
                                   const ServerSchema* server) {
  write_master(kMasterPath, initial);
  ChildProcess first([](ChildProcess& self) { work(self, 1); });
  ChildProcess second([](ChildProcess& self) { work(self, 2); });
  first.wait_until_reached();
  second.wait_until_reached();
  first.go();
  second.go();
  std::this_thread::sleep_for(kHoldAfter);
  hold_master_a_while(server);
  EXPECT_EQ(first.wait_for_exit(), 0);
  EXPECT_EQ(second.wait_for_exit(), 0);
  std::vector<Event> events = read_log(1);
  const std::vector<Event> others = read_log(2);
  events.insert(events.end(), others.begin(), others.end());
  return events;
}

TEST(TwoWindows, NoCorruptionNoLostUpdateNoHangAndEveryFailureReportedAndWithoutEffect) {
  ScratchDirectory scratch;
  std::filesystem::create_directory("DATA");
  const auto server = masters_on_server() ? std::make_unique<ServerSchema>() : nullptr;
  std::map<int, History> history;
  std::vector<std::string> initial;
  for (const int code : kCodes) {
    initial.push_back(record_of(code, initial_category(code)));
    history[code].add(initial.back(), INT64_MIN, INT64_MIN);
  }
  const std::vector<Event> events = run_two_windows(initial, server.get());

  // The changes that took effect: those of every store and delete that reported no failure.
  int failed = 0;
  std::int64_t longest = 0;
  for (const Event& e : events) {
    longest = std::max(longest, e.end - e.start);
    if (e.messages > 0) {
      ++failed;
    } else if (e.action == Action::kStore) {
      history[e.code].add(record_of(e.code, category_of(e.window, e.serial)), e.start, e.end);
    } else if (e.action == Action::kRemove) {
      history[e.code].add(std::nullopt, e.start, e.end);
    }
  }
  // Every look-up and step saw what those changes explain, and nothing of a failed event.
  for (const Event& e : events) {
    const bool stepped =
        (e.action == Action::kNext || e.action == Action::kBack) && e.shown_code != e.code;
    if (e.messages > 0 || (e.action != Action::kLookUp && !stepped)) continue;
    const int code = stepped ? e.shown_code : e.code;
    const State seen = e.shown_record.empty() ? State() : State(e.shown_record);
    EXPECT_TRUE(history[code].explains(seen, e.start, e.end))
        << "window " << e.window << " event " << e.serial << " saw under " << code << ": "
        << seen.value_or("nothing");
  }
  // At the end each code holds what its last writer left, and nothing else is there.
  auto stored = read_master(kMasterPath);
  for (const int code : kCodes) {
    const auto record = stored.extract(code_text(code));
    const State last = record ? State(record.mapped()) : State();
    EXPECT_TRUE(history[code].explains(last, INT64_MAX, INT64_MAX))
        << code << " holds " << last.value_or("nothing") << ", not what the last writer left";
  }
  EXPECT_TRUE(stored.empty()) << "records under codes that nobody wrote";
  if (!server) {
    EXPECT_EQ(integrity_check(kMasterPath), "ok");
  }
  EXPECT_LT(longest, kLongestEventNanoseconds);
  EXPECT_GT(failed, 0) << "the other program's hold made no event fail";
  std::printf("%zu events of two windows, %d of them failed and reported, the longest %lld ms\n",
              events.size(), failed, static_cast<long long>(longest / 1'000'000));
}

// Another program holds the master and lets it go at the first failure that the window
// reports: the event under way must still do nothing, not just the part before the release.
TEST(SharedMaster, AnEventRefusedTheMasterDoesNothingEvenWhenTheLockFreesWhileItRuns) {
  struct Case {
    const char* what;
    void (*act)(ProgramWindow&);
  };
  const Case cases[] = {
      {"bulk creation", [](ProgramWindow& p) { p.create_standard_categories(); }},
      {"update of a new code",
       [](ProgramWindow& p) {
         p.store(200, {"NEW", "N", 300});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory scratch;
    std::filesystem::create_directory("DATA");
    OtherConnection holder = make_locked_master(kMasterPath);
    const auto kept = read_master(kMasterPath);
    ProgramWindow program;
    ASSERT_TRUE(program.open());
    int reported = 0;
    lang::ScopedMessageListener release_at_first_failure([&](std::string_view) {
      ++reported;
      holder.reset();
    });
    c.act(program);
    EXPECT_GT(reported, 0);
    EXPECT_EQ(read_master(kMasterPath), kept);
  }
}

}  // namespace
}  // namespace rlz::testing
