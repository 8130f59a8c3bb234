/*
 * Runs whole commands as child processes and gathers their wall time, CPU time and peak memory.
 * time_commands() drives the rounds, sending each preparation and command through
 * run_successfully(), which turns a bad wait status into RunFailed. Below it, run_process() forks,
 * executes and waits for one child at a time, so runs do not overlap. The figures come back per
 * command, ready for median().
 */
#include "process_runs.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

namespace rlz::bench {
namespace {

constexpr int kCannotExecute = 127;
constexpr double kKibPerMib = 1024.0;

// Joins with single spaces and no quoting, so the text suits messages and not a shell.
std::string text_of(const Command& command) {
  std::string text;
  for (const std::string& argument : command) text += (text.empty() ? "" : " ") + argument;
  return text;
}

// Runs `command` and throws unless it succeeded.
ProcessRun run_successfully(const Command& command, const std::string& what) {
  const ProcessRun run = run_process(command);
  if (run.succeeded()) return run;
  // Appended piece by piece: g++ 12 at -O3 takes the chain of + for an overlapping copy.
  std::string message = "`";
  message.append(text_of(command)).append("` ").append(run.ending());
  message.append(" (").append(what).append(")");
  throw RunFailed(message);
}

}  // namespace

bool ProcessRun::succeeded() const {
  return WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0;
}

std::string ProcessRun::ending() const {
  // WEXITSTATUS means something only after a normal exit, so death by signal is told first.
  if (WIFSIGNALED(wait_status))
    return "was killed by signal " + std::to_string(WTERMSIG(wait_status));
  return "exited with status " + std::to_string(WEXITSTATUS(wait_status));
}

ProcessRun run_process(const Command& command) {
  // Everything the child needs is made before the fork.
  std::vector<char*> arguments;
  // The pointers borrow the strings of `command`, which outlive the call; execvp() does not write
  // to them.
  for (const std::string& argument : command)
    arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (child == 0) {
    execvp(arguments[0], arguments.data());
    std::perror(arguments[0]);
    // _exit() skips the exit handlers and stdio buffers copied from the parent, which would
    // otherwise run or be flushed twice.
    _exit(kCannotExecute);
  }

  ProcessRun run;
  rusage usage{};
  // A signal handled here can interrupt the wait while the child still runs, so EINTR waits again.
  while (wait4(child, &run.wait_status, 0, &usage) < 0) {
    if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "wait4");
  }
  run.wall = std::chrono::steady_clock::now() - start;
  run.cpu = std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
  run.peak_rss_kib = usage.ru_maxrss;
  return run;
}

std::vector<Timings> time_commands(const std::vector<Command>& commands, const TimingPlan& plan) {
  const Command prepare{"/bin/sh", "-c", plan.prepare};
  std::vector<Timings> timings(commands.size());
  for (int round = 0; round < plan.warm_up_runs + plan.runs; ++round) {
    // With one warm-up and 15 runs, round 0 is untimed and rounds 1 to 15 are "run 1" to "run 15".
    const bool timed = round >= plan.warm_up_runs;
    const std::string what =
        timed ? "run " + std::to_string(round - plan.warm_up_runs + 1) : "warm-up run";
    for (std::size_t turn = 0; turn < commands.size(); ++turn) {
      // Three commands go 0, 1, 2 in even rounds and 2, 1, 0 in odd ones; `index` keeps each
      // figure with its command.
      const std::size_t index = round % 2 == 0 ? turn : commands.size() - 1 - turn;
      if (!plan.prepare.empty()) run_successfully(prepare, "preparing " + what);
      const ProcessRun run = run_successfully(commands[index], what);
      if (!timed) continue;
      timings[index].wall_ms.push_back(std::chrono::duration<double, std::milli>(run.wall).count());
      timings[index].cpu_ms.push_back(std::chrono::duration<double, std::milli>(run.cpu).count());
      timings[index].peak_rss_mib.push_back(static_cast<double>(run.peak_rss_kib) / kKibPerMib);
    }
  }
  return timings;
}

// Takes a copy because nth_element() reorders it.
double median(std::vector<double> values) {
  const std::size_t middle = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle),
                   values.end());
  const double upper = values[middle];
  if (values.size() % 2 != 0) return upper;
  // The lower middle is the largest value before `middle`: 4, 1, 3, 2 gives upper 3 and lower 2,
  // so 2.5.
  return (upper +
          *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle))) /
         2;
}

}  // namespace rlz::bench
