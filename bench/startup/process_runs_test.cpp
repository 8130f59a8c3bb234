/*
 * Checks the process-timing helpers by running real commands and looking at what they report.
 * Single runs are tested for their ending, peak memory and CPU time, then whole measurements for
 * the order of runs and for failure, and last the median on plain numbers. The measurement tests
 * observe the runs through files the commands leave in the working directory: log records the
 * order, done marks that a command has already run once.
 */
#include "process_runs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/scratch_directory.h"

namespace rlz::bench {
namespace {

std::string log_text() {
  // A log that was never written reads as an empty string, so the comparison fails rather than the
  // read.
  std::ifstream in("log");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Command appending(const std::string& letter) {
  return {"/bin/sh", "-c", "printf " + letter + " >> log"};
}

TEST(ProcessRunTest, TellsHowTheProcessEnded) {
  struct Case {
    Command command;
    bool succeeded;
    std::string ending;
  };
  // The shell expands $$ to its own process id, so it kills itself and ends by signal. A program
  // that cannot be started counts as a run with status 127.
  const std::vector<Case> cases = {
      {{"true"}, true, "exited with status 0"},
      {{"false"}, false, "exited with status 1"},
      {{"/bin/sh", "-c", "exit 3"}, false, "exited with status 3"},
      {{"/bin/sh", "-c", "kill -KILL $$"}, false, "was killed by signal 9"},
      {{"/nonexistent/program"}, false, "exited with status 127"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.command.back());
    const ProcessRun run = run_process(each.command);
    EXPECT_EQ(run.succeeded(), each.succeeded);
    EXPECT_EQ(run.ending(), each.ending);
  }
}

TEST(ProcessRunTest, PeakMemoryIsThatOfTheRunAlone) {
  // dd holds its 64 MiB block in memory; a small process after it must not be charged for it.
  constexpr long kBlockKib = 64 * 1024;
  const ProcessRun large =
      run_process({"dd", "if=/dev/zero", "of=/dev/null", "bs=64M", "count=1", "status=none"});
  const ProcessRun small = run_process({"true"});
  ASSERT_TRUE(large.succeeded() && small.succeeded());
  EXPECT_GE(large.peak_rss_kib, kBlockKib);
  // The order matters: a peak carried over from the large run, at least 65536 KiB, would break
  // this limit of 16384.
  EXPECT_LT(small.peak_rss_kib, kBlockKib / 4);
}

TEST(ProcessRunTest, CpuTimeIsWhatTheRunSpentWorking) {
  const ProcessRun working =
      run_process({"dd", "if=/dev/zero", "of=/dev/null", "bs=1M", "count=500", "status=none"});
  const ProcessRun waiting = run_process({"sleep", "0.3"});
  ASSERT_TRUE(working.succeeded() && waiting.succeeded());
  EXPECT_GT(working.cpu.count(), 0);
  // Sleeping takes at least 300 ms of wall time but almost no CPU time.
  EXPECT_LT(waiting.cpu, waiting.wall / 2);
}

class TimeCommandsTest : public ::testing::Test {
 protected:
  testing::ScratchDirectory scratch;
};

TEST_F(TimeCommandsTest, TakesTurnsAlternatingWhoGoesFirst) {
  const TimingPlan plan{.runs = 3, .warm_up_runs = 1, .prepare = "printf - >> log"};
  const auto timings = time_commands({appending("a"), appending("b")}, plan);
  // One round each: the warm-up, then three timed; each run after its preparation "-".
  EXPECT_EQ(log_text(), "-a-b-b-a-a-b-b-a");
  ASSERT_EQ(timings.size(), 2U);
  // Three figures, not four: the warm-up run is left out.
  for (const Timings& each : timings) {
    EXPECT_EQ(each.wall_ms.size(), 3U);
    EXPECT_EQ(each.cpu_ms.size(), 3U);
    EXPECT_EQ(each.peak_rss_mib.size(), 3U);
  }
}

TEST_F(TimeCommandsTest, AnyRunThatFailsEndsTheMeasurement) {
  // Succeeds the first time only.
  const Command once = {"/bin/sh", "-c", "test ! -e done && : > done"};
  struct Case {
    const char* name;
    std::vector<Command> commands;
    TimingPlan plan;
  };
  const std::vector<Case> cases = {
      {"a later timed run", {once}, {.runs = 3, .warm_up_runs = 0, .prepare = ""}},
      {"the second command", {{"true"}, once}, {.runs = 2, .warm_up_runs = 0, .prepare = ""}},
      {"a timed run after its warm-up", {once}, {.runs = 1, .warm_up_runs = 1, .prepare = ""}},
      {"a preparation", {{"true"}}, {.runs = 1, .warm_up_runs = 0, .prepare = "exit 1"}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    // A marker left by the previous case would make the first run fail, and the case would pass
    // without reaching the later run it is about.
    std::filesystem::remove("done");
    EXPECT_THROW(time_commands(each.commands, each.plan), RunFailed);
  }
}

TEST(MedianTest, MiddleValueOrMeanOfTheTwoMiddleOnes) {
  struct Case {
    std::vector<double> values;
    double median;
  };
  // Inputs are unsorted on purpose: 4, 1, 3, 2 sorts to 1, 2, 3, 4 and gives (2 + 3) / 2 = 2.5.
  const std::vector<Case> cases = {
      {{7}, 7}, {{3, 1, 2}, 2}, {{4, 1, 3, 2}, 2.5}, {{10, 1, 1, 10}, 5.5}, {{5, 9, 1, 9, 2}, 5},
  };
  for (const Case& each : cases) EXPECT_DOUBLE_EQ(median(each.values), each.median);
}

}  // namespace
}  // namespace rlz::bench
