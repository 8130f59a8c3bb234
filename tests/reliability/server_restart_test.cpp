// The server stops at once, as a crash or power cut stops it, and starts again while two windows
// work on one master. Every event either took effect and stays, or was refused with a message and
// left no trace; the events after the restart connect again by themselves. The cluster is the
// test's own, so that stopping it disturbs no test beside it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "reliability/message_log.h"
#include "reliability/program_window.h"
#include "support/child_process.h"
#include "support/master_file.h"
#include "support/scratch_directory.h"
#include "support/test_server.h"

namespace rlz::testing {
namespace {

using std::chrono::milliseconds;

constexpr int kWindows = 2;
constexpr int kCodesPerWindow = 3;
constexpr auto kStopAfter = milliseconds(500);
constexpr auto kStoppedFor = milliseconds(500);
// How long the windows go on once the server takes connections again, which the parent tells
// them by a file (starting a server after a crash takes its time on a loaded machine).
constexpr auto kWorkAfterRestart = milliseconds(700);
const std::filesystem::path kRestartedSign = "restarted";
constexpr const char* kMastersOnServerVariable = "RLZ_TEST_MASTERS_ON_SERVER";

std::int64_t now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Each window works on codes of its own, so that what a code holds is what its window's last
// change that took effect left.
int code_of(int window, int index) { return window * 100 + index; }

Category category_of(int window, int serial) {
  return {"W" + std::to_string(window) + "-" + std::to_string(serial), std::to_string(window),
          serial % 100000};
}

// One click or Return: a store when `store` is set, else a look-up.
struct Event {
  bool store = false;
  int code = 0;
  int serial = 0;
  std::int64_t start = 0;
  std::int64_t end = 0;
  int messages = 0;
  std::string record;  // what a store wrote or a look-up showed ("-" when it showed nothing)
};

std::filesystem::path log_of(int window) { return "window-" + std::to_string(window) + ".log"; }

void write_log(const std::vector<Event>& events, int window, const std::string& first_message) {
  std::ofstream out(log_of(window));
  out << first_message.size() << ' ' << first_message << '\n';
  for (const Event& e : events) {
    out << e.store << ' ' << e.code << ' ' << e.serial << ' ' << e.start << ' ' << e.end << ' '
        << e.messages << ' ' << e.record.size() << ' ' << e.record << '\n';
  }
}

std::vector<Event> read_log(int window, std::string& first_message) {
  std::ifstream in(log_of(window));
  std::size_t size = 0;
  in >> size;
  in.get();
  first_message.assign(size, '\0');
  in.read(first_message.data(), static_cast<std::streamsize>(size));
  std::vector<Event> events;
  Event e;
  while (in >> e.store >> e.code >> e.serial >> e.start >> e.end >> e.messages >> size) {
    in.get();
    e.record.assign(size, '\0');
    in.read(e.record.data(), static_cast<std::streamsize>(size));
    events.push_back(e);
  }
  return events;
}

// The child: one window storing and looking up its own codes until its time is up.
void work(ChildProcess& self, int window) {
  MessageLog messages;
  ProgramWindow program;
  if (!program.open()) std::_Exit(3);
  self.reached();
  self.wait_for_go();
  std::vector<Event> events;
  std::string first_message;
  std::int64_t until = INT64_MAX;
  for (int serial = 1; now() < until; ++serial) {
    if (until == INT64_MAX && std::filesystem::exists(kRestartedSign)) {
      until = now() + std::chrono::nanoseconds(kWorkAfterRestart).count();
    }
    Event e;
    e.store = serial % 2 == 1;
    e.code = code_of(window, serial / 2 % kCodesPerWindow);
    e.serial = serial;
    e.start = now();
    if (e.store) {
      program.store(e.code, category_of(window, serial));
      e.record = record_of(e.code, category_of(window, serial));
    } else {
      program.look_up(e.code);
      const Category shown = program.shown_category();
      e.record = shown.name.empty() ? "-" : record_of(e.code, shown);
    }
    e.end = now();
    const auto reported = messages.take();
    if (!reported.empty() && first_message.empty()) first_message = reported.front();
    e.messages = static_cast<int>(reported.size());
    events.push_back(e);
    if (program.window().closed()) break;
  }
  write_log(events, window, first_message);
  std::_Exit(program.window().closed() ? 4 : 0);
}

// A cluster of the test's own, stopped and removed at the end, also on failure; while it lives
// the masters of the test are on it.
class PrivateCluster {
 public:
  PrivateCluster() : directory_("/tmp/rlz630-pg-restart-" + std::to_string(::getpid())) {
    // exec: the script's watcher then watches this process and stops the cluster if it dies.
    started_ = control("start");
    if (const char* earlier = std::getenv(kMastersOnServerVariable)) earlier_ = earlier;
    ::setenv(kMastersOnServerVariable, directory_.c_str(), 1);
  }
  ~PrivateCluster() {
    ::setenv(kMastersOnServerVariable, earlier_.c_str(), 1);
    control("stop");
  }
  PrivateCluster(const PrivateCluster&) = delete;
  PrivateCluster& operator=(const PrivateCluster&) = delete;

  [[nodiscard]] bool started() const { return started_; }
  // Answers whether the script succeeded.
  bool control(const std::string& action) const {
    // From / : the server user may not enter the test's scratch directory.
    const std::string command =
        "cd / && exec " RLZ_TEST_CLUSTER_SCRIPT " " + action + " " + directory_;
    return std::system(command.c_str()) == 0;
  }

 private:
  std::string directory_;
  std::string earlier_;
  bool started_ = false;
};

struct Outage {
  std::int64_t stop_start = 0;  // the immediate stop was asked for
  std::int64_t stop_end = 0;    // the server was down
  std::int64_t resume_start = 0;
  std::int64_t resume_end = 0;  // it took connections again
};

// Checks one window's events in order: a store took effect when it reported nothing; a refused
// store left no trace, except the one under way when the server stopped, whose commit may have
// reached it; a look-up that reported nothing shows what its code holds by then.
// `holds` and `maybe` (the refused stores under way at the stop) follow the events' codes.
void check_window(const std::vector<Event>& events, int window, const Outage& outage,
                  std::map<int, std::string>& holds, std::map<int, std::set<std::string>>& maybe) {
  int refused_while_down = 0;
  int done_after_restart = 0;
  for (const Event& e : events) {
    SCOPED_TRACE("window " + std::to_string(window) + " event " + std::to_string(e.serial));
    const bool while_down = e.start > outage.stop_end && e.end < outage.resume_start;
    if (while_down) {
      EXPECT_GT(e.messages, 0) << "an event while the server was down reported nothing";
      ++refused_while_down;
    }
    if (e.start > outage.resume_end && e.messages == 0) ++done_after_restart;
    if (e.messages > 0) {
      if (e.store && e.start < outage.stop_end && e.end > outage.stop_start) {
        maybe[e.code].insert(e.record);
      }
      continue;
    }
    if (e.store) {
      holds[e.code] = e.record;
      maybe[e.code].clear();
    } else if (e.record != holds[e.code]) {
      EXPECT_TRUE(maybe[e.code].contains(e.record))
          << "a look-up of " << e.code << " shows " << e.record << ", not " << holds[e.code];
      holds[e.code] = e.record;
    }
  }
  EXPECT_GT(refused_while_down, 0) << "no event of window " << window << " fell in the outage";
  EXPECT_GT(done_after_restart, 0) << "window " << window << " did not connect again";
  std::printf("window %d: %zu events, %d refused while the server was down\n", window,
              events.size(), refused_while_down);
}

TEST(ServerRestart, EveryEventIsDoneAndKeptOrRefusedWithoutEffectAndTheNextOnesConnectAgain) {
  ScratchDirectory scratch;
  const PrivateCluster cluster;
  ASSERT_TRUE(cluster.started());
  const ServerSchema schema;
  ASSERT_TRUE(schema.available());
  std::filesystem::create_directory("DATA");

  std::map<int, std::string> holds;
  std::map<int, std::set<std::string>> maybe;
  std::vector<std::string> initial;
  for (int window = 1; window <= kWindows; ++window) {
    for (int index = 0; index < kCodesPerWindow; ++index) {
      const int code = code_of(window, index);
      initial.push_back(record_of(code, {"INITIAL", "I", code}));
      holds[code] = initial.back();
    }
  }
  write_master(kMasterPath, initial);

  std::vector<std::unique_ptr<ChildProcess>> windows;
  for (int window = 1; window <= kWindows; ++window) {
    windows.push_back(
        std::make_unique<ChildProcess>([window](ChildProcess& self) { work(self, window); }));
  }
  for (auto& window : windows) window->wait_until_reached();
  for (auto& window : windows) window->go();
  std::this_thread::sleep_for(kStopAfter);
  Outage outage;
  outage.stop_start = now();
  EXPECT_TRUE(cluster.control("halt"));
  outage.stop_end = now();
  std::this_thread::sleep_for(kStoppedFor);
  outage.resume_start = now();
  ASSERT_TRUE(cluster.control("resume"));
  outage.resume_end = now();
  std::ofstream{kRestartedSign};
  for (auto& window : windows) EXPECT_EQ(window->wait_for_exit(), 0) << "4: its window closed";

  for (int window = 1; window <= kWindows; ++window) {
    std::string first_message;
    const std::vector<Event> events = read_log(window, first_message);
    std::printf("window %d's first message: %s\n", window, first_message.c_str());
    check_window(events, window, outage, holds, maybe);
  }
  // At the end every code holds what its window's last change that took effect left, or the
  // refused store that was under way at the stop, and nothing else is there.
  const auto stored = read_master(kMasterPath);
  EXPECT_EQ(stored.size(), holds.size());
  for (const auto& [code, record] : holds) {
    const auto found = stored.find(code_text(code));
    ASSERT_NE(found, stored.end()) << code;
    EXPECT_TRUE(found->second == record || maybe[code].contains(found->second))
        << code << " holds " << found->second << ", not " << record;
  }
}

}  // namespace
}  // namespace rlz::testing
