#pragma once

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace rlz::bench {

// A program and its arguments, found on PATH as a shell would.
using Command = std::vector<std::string>;

// One run of a whole process, from just before it is forked until it has been waited for.
struct ProcessRun {
  int wait_status = 0;
  std::chrono::nanoseconds wall{};
  std::chrono::microseconds cpu{};  // user and system time of this process alone
  long peak_rss_kib = 0;            // of this process alone, as wait4() reports it

  [[nodiscard]] bool succeeded() const;
  // How it ended: "exited with status 3", "was killed by signal 9".
  [[nodiscard]] std::string ending() const;
};

// Runs `command` once in the current directory, with this process's environment and streams.
// A command that cannot be executed exits with status 127.
ProcessRun run_process(const Command& command);

// A run that did not succeed ends the measurement: its figures would be those of another path.
class RunFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TimingPlan {
  int runs = 15;
  int warm_up_runs = 1;  // untimed, so that the first timed run does not pay for a cold cache
  std::string prepare;   // a shell command run untimed before every run, unless empty
};

// The figures of every timed run of one command, in run order.
struct Timings {
  std::vector<double> wall_ms;
  std::vector<double> cpu_ms;
  std::vector<double> peak_rss_mib;
};

// Runs the commands in turns, one run of each per round, the first of a round alternating, so
// that drift on a shared machine (caches, other load) falls on all of them alike. Throws
// RunFailed at the first run, warm-up or preparation that does not succeed.
std::vector<Timings> time_commands(const std::vector<Command>& commands, const TimingPlan& plan);

// The middle value; for an even count the mean of the two middle ones. `values` is not empty.
double median(std::vector<double> values);

}  // namespace rlz::bench
