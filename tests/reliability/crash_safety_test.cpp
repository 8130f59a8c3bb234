// Killing the program at any moment loses no change whose click had finished and leaves no event
// half done. A child process works on the master through the entry point and tells the parent
// after each click has returned; the parent kills it at a random moment and compares the master
// with what the finished events, and at most the one under way, make of it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "reliability/program_window.h"
#include "support/child_process.h"
#include "support/master_file.h"
#include "support/scratch_directory.h"
#include "support/test_server.h"

namespace rlz::testing {
namespace {

using Records = std::map<std::string, std::string>;  // by code

enum class Action { kStore, kRemove, kCreateStandard };

struct Event {
  Action action;
  int code = 0;
  Category category;
};

// Codes that the events store and remove: half of them are among the standard categories, so
// that bulk creation finds some of its codes taken and some missing.
constexpr int kCodes[] = {0, 1, 1111, 1112, 1235, 2995, 5000, 9999};

constexpr int kRounds = 240;
// A round on the server takes longer: a connection for the child and one for each check.
constexpr int kRoundsOnServer = 60;
// The first rounds start without a master, so that some kills fall into its creation.
constexpr int kCreationRounds = 20;
// Every so often the master loses its standard categories, so that bulk creation has all 300
// of them to write in one event.
constexpr int kRoundsBetweenResets = 3;
constexpr int kEventsPerChild = 400;  // more than a child finishes before its kill
constexpr int kWindowClosed = 3;

// Where the kills fell, to show that they reached every part of the work.
struct Figures {
  int kills = 0;
  int kills_while_opening = 0;
  int kills_with_the_event_under_way_done = 0;
  int events_finished = 0;
  int full_creations_under_way = 0;
  int full_creations_found_whole = 0;
};

Records after(Records records, const Event& event, const Records& standard) {
  switch (event.action) {
    case Action::kStore:
      records[code_text(event.code)] = record_of(event.code, event.category);
      break;
    case Action::kRemove: records.erase(code_text(event.code)); break;
    case Action::kCreateStandard:
      records.insert(standard.begin(), standard.end());  // a code already there is kept
      break;
  }
  return records;
}

std::vector<Event> random_events(std::mt19937& random, bool creation_first, int& serial) {
  std::uniform_int_distribution<int> pick(0, 9);
  std::uniform_int_distribution<std::size_t> code(0, std::size(kCodes) - 1);
  std::vector<Event> events;
  if (creation_first) events.push_back({Action::kCreateStandard, 0, {}});
  while (events.size() < kEventsPerChild) {
    const int choice = pick(random);
    const int at = kCodes[code(random)];
    if (choice < 5) {
      ++serial;
      // Every field differs from one store to the next, so a record half old and half new shows.
      events.push_back(
          {Action::kStore,
           at,
           {"STORE-" + std::to_string(serial), std::to_string(serial % 100), serial % 100000}});
    } else if (choice < 8) {
      events.push_back({Action::kRemove, at, {}});
    } else {
      events.push_back({Action::kCreateStandard, 0, {}});
    }
  }
  return events;
}

void perform(ProgramWindow& program, const Event& event) {
  switch (event.action) {
    case Action::kStore: program.store(event.code, event.category); break;
    case Action::kRemove: program.remove(event.code); break;
    case Action::kCreateStandard: program.create_standard_categories(); break;
  }
}

// The child: opens the window, then says so and says each finished event, each time only after
// the entry point has returned.
void work_until_killed(ChildProcess& self, const std::vector<Event>& events) {
  ProgramWindow program;
  if (!program.open()) std::_Exit(kWindowClosed);
  self.reached();
  for (const Event& event : events) {
    perform(program, event);
    self.reached();
  }
  self.wait_for_go();
}

// The 300 standard categories as the program makes them on an empty master.
Records standard_categories() {
  ScratchDirectory scratch;
  std::filesystem::create_directory("DATA");
  ProgramWindow program;
  EXPECT_TRUE(program.open());
  program.create_standard_categories();
  program.end();
  return read_master(kMasterPath);
}

// On the server, `checker` is a connection of the test's own to the master's schema.
bool server_tables_exist(PGconn* checker) {
  return value_of(checker, "SELECT to_regclass('rlz630_files') IS NOT NULL") == "t";
}

void remove_master(PGconn* checker) {
  if (checker != nullptr) {
    // Its tables stay, as they would on an office's server holding other files.
    if (server_tables_exist(checker)) run_sql(checker, "TRUNCATE rlz630_files CASCADE");
    return;
  }
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::filesystem::remove(kMasterPath.string() + suffix);
  }
}

bool master_exists(PGconn* checker) {
  if (checker == nullptr) return std::filesystem::exists(kMasterPath);
  return server_tables_exist(checker) &&
         value_of(checker, "SELECT count(*) FROM rlz630_files") != "0";
}

// The codes whose records differ, a few of them with the name found.
std::string differences(const Records& found, const Records& expected) {
  constexpr int kShown = 8;
  std::string codes;
  int count = 0;
  const auto note = [&](const std::string& code, const std::string& what) {
    if (++count <= kShown) codes += " " + code + "(" + what + ")";
  };
  for (const auto& [code, record] : expected) {
    const auto there = found.find(code);
    if (there == found.end())
      note(code, "missing");
    else if (there->second != record)
      note(code, there->second.substr(4, 20));
  }
  for (const auto& [code, record] : found) {
    if (!expected.contains(code)) note(code, "extra");
  }
  return std::to_string(count) + " codes differ:" + codes;
}

class CrashSafety : public ::testing::Test {
 protected:
  CrashSafety() { std::filesystem::create_directory("DATA"); }

  void SetUp() override {
    if (server_missing_) GTEST_SKIP() << "the test cluster is not there";
  }

  static bool is_reset(int round) {
    return round >= kCreationRounds && round % kRoundsBetweenResets == 0;
  }

  // Puts the master in the state that a round starts from; answers the round's events.
  std::vector<Event> start_round(int round) {
    const bool reset = is_reset(round);
    if (round < kCreationRounds) {
      remove_master(checker_.get());
      master_.clear();
    } else if (reset) {
      std::erase_if(master_, [this](const auto& entry) { return standard_.contains(entry.first); });
      remove_master(checker_.get());
      std::vector<std::string> kept;
      for (const auto& [code, record] : master_) kept.push_back(record);
      write_master(kMasterPath, kept);
    }
    had_master_ = master_exists(checker_.get());
    return random_events(random_, reset, serial_);
  }

  // Kills the child at a random moment: in a round that starts with bulk creation of all 300
  // codes, within the millisecond or so that it takes once the window is open; otherwise
  // anywhere in creating or opening the master (a few milliseconds) and the events after it
  // (each well under one). Answers how many times the child told of the open or an event.
  // On the server, where a connection takes tens of milliseconds, the child is killed only once
  // it is open, except in creating the master; the events and bulk creation take longer there.
  std::size_t kill_at_random(ChildProcess& child, int round) {
    const bool bulk_first = is_reset(round);
    const bool creating = round < kCreationRounds;
    const bool wait_for_open = bulk_first || (server_ && !creating);
    if (wait_for_open) child.wait_until_reached();
    const int longest = creating     ? (server_ ? 60'000 : 5'000)
                        : bulk_first ? (server_ ? 20'000 : 1'500)
                                     : 30'000;
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, longest)(random_)));
    EXPECT_EQ(child.kill_hard(), -1)
        << "the child ended by itself; " << kWindowClosed << " means its window closed on opening";
    // The server finishes or rolls back the killed child's last transaction on its own time.
    if (server_) {
      EXPECT_TRUE(server_->wait_until_program_connections_end());
    }
    return (wait_for_open ? 1 : 0) + child.count_reached();
  }

  // After a kill: the master passes SQLite's own check (on the local file) and holds what the
  // finished events made of it, or what one more event made of it, and nothing in between; it is
  // where the next round starts. `reached` counts the open and each finished event that the child
  // told.
  void check_master(const std::vector<Event>& events, std::size_t reached) {
    ++figures_.kills;
    if (reached == 0) ++figures_.kills_while_opening;
    const std::size_t finished = reached == 0 ? 0 : reached - 1;
    figures_.events_finished += static_cast<int>(finished);
    if (!master_exists(checker_.get())) {
      ASSERT_TRUE(!had_master_ && reached == 0) << "the master is gone";
      return;
    }
    if (!server_) {
      ASSERT_EQ(integrity_check(kMasterPath), "ok");
    }
    const Records found = read_master(kMasterPath);

    Records expected = master_;
    for (std::size_t i = 0; i < finished; ++i) expected = after(expected, events[i], standard_);
    const Records with_next =
        finished < events.size() ? after(expected, events[finished], standard_) : expected;
    if (reached > 0 && finished < events.size() &&
        events[finished].action == Action::kCreateStandard &&
        with_next.size() == expected.size() + standard_.size()) {
      ++figures_.full_creations_under_way;
      if (found == with_next) ++figures_.full_creations_found_whole;
    }
    if (found == with_next && found != expected) ++figures_.kills_with_the_event_under_way_done;
    ASSERT_TRUE(found == expected || found == with_next)
        << finished << " events had finished; against them " << differences(found, expected)
        << "; against one more " << differences(found, with_next);
    master_ = found;
  }

  // On the server, the master lives in a schema of the test's own; the standard categories are
  // made there first, and the first round removes them.
  const std::unique_ptr<ServerSchema> server_ =
      masters_on_server() ? std::make_unique<ServerSchema>() : nullptr;
  const bool server_missing_ = server_ && !server_->available();
  const ServerConnection checker_{server_ && !server_missing_ ? server_->connect_as().release()
                                                              : nullptr};
  const Records standard_ = server_missing_ ? Records{} : standard_categories();
  ScratchDirectory scratch_;
  std::mt19937 random_{630};
  int serial_ = 0;
  Records master_;           // as the last check found it
  bool had_master_ = false;  // whether the round started with a master or had to create one
  Figures figures_;
};

TEST_F(CrashSafety, AKilledProgramKeepsEveryFinishedEventWholeAndNoEventHalfDone) {
  ASSERT_EQ(standard_.size(), 300U);
  const int rounds = server_ ? kRoundsOnServer : kRounds;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::vector<Event> events = start_round(round);
    ChildProcess child([&events](ChildProcess& self) { work_until_killed(self, events); });
    const std::size_t reached = kill_at_random(child, round);
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(check_master(events, reached));
  }
  std::printf(
      "%d kills: %d while opening, %d with the event under way found done; "
      "%d events finished; %d kills while a bulk creation of all 300 codes was under way: "
      "%d found all of it, the others none\n",
      figures_.kills, figures_.kills_while_opening, figures_.kills_with_the_event_under_way_done,
      figures_.events_finished, figures_.full_creations_under_way,
      figures_.full_creations_found_whole);
  EXPECT_EQ(figures_.kills, rounds);
}

}  // namespace
}  // namespace rlz::testing
