// Times whole processes: runs a command a number of times and reports the median wall time, CPU
// time and peak resident memory of its runs; given a second command, runs the two in turns and
// sets the first against the second with their ratio. The bars judge wall time and memory; CPU
// time is shown beside them because, on a machine that others load, it is the steadier figure.
//
//   process_timer [--runs N] [--warm-up N] [--prepare SHELL-COMMAND] [--bar RATIO]
//                 [--memory-bar RATIO] COMMAND [ARGUMENT...] [--vs COMMAND [ARGUMENT...]]
//
// With --bar, the time ratio is judged against it, and the memory ratio too unless --memory-bar
// sets its own. Exits 1 when a run does not succeed, 2 on a wrong
// call, 3 when a ratio is over the bar.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "process_runs.h"

namespace {

using rlz::bench::Command;
using rlz::bench::median;
using rlz::bench::Timings;

constexpr int kRunFailed = 1;
constexpr int kWrongCall = 2;
constexpr int kOverTheBar = 3;

struct Call {
  rlz::bench::TimingPlan plan;
  std::optional<double> bar;  // the highest ratio allowed
  std::optional<double> memory_bar;
  std::vector<Command> commands;
};

// A number that fills the whole text, or nothing.
template <typename Number>
std::optional<Number> number_of(std::string_view text) {
  Number number{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

bool set_option(Call& call, std::string_view option, std::string_view value) {
  const std::optional<int> count = number_of<int>(value);
  const std::optional<double> ratio = number_of<double>(value);
  if (option == "--runs" && count >= 1) {
    call.plan.runs = *count;
  } else if (option == "--warm-up" && count >= 0) {
    call.plan.warm_up_runs = *count;
  } else if (option == "--prepare") {
    call.plan.prepare = value;
  } else if (option == "--bar" && ratio > 0.0) {
    call.bar = ratio;
  } else if (option == "--memory-bar" && ratio > 0.0) {
    call.memory_bar = ratio;
  } else {
    return false;
  }
  return true;
}

std::optional<Call> parse(const std::vector<std::string_view>& arguments) {
  Call call;
  std::size_t next = 0;
  for (; next + 1 < arguments.size() && arguments[next].starts_with("--"); next += 2) {
    if (!set_option(call, arguments[next], arguments[next + 1])) return std::nullopt;
  }
  call.commands.emplace_back();
  for (; next < arguments.size(); ++next) {
    if (arguments[next] == "--vs") {
      call.commands.emplace_back();
    } else {
      call.commands.back().emplace_back(arguments[next]);
    }
  }
  const bool complete = std::ranges::none_of(call.commands, &Command::empty);
  return complete && call.commands.size() <= 2 ? std::optional(call) : std::nullopt;
}

std::string name_of(const Command& command) {
  return std::filesystem::path(command.front()).filename().string();
}

void print_figure(const char* what, const char* unit, const std::vector<double>& values) {
  std::printf("  %-12s median %.1f %s (min %.1f, max %.1f)\n", what, median(values), unit,
              *std::ranges::min_element(values), *std::ranges::max_element(values));
}

// Answers whether the ratio is within the bar, if there is one.
bool print_ratio(std::optional<double> bar, const char* what, const std::vector<double>& first,
                 const std::vector<double>& second) {
  const double first_median = median(first);
  const double second_median = median(second);
  const double ratio = first_median / second_median;
  std::printf("%-20s %16.1f %16.1f %8.2f", what, first_median, second_median, ratio);
  if (!bar) {
    std::printf("\n");
    return true;
  }
  const bool within = ratio <= *bar;
  std::printf("  (bar %.2f) %s\n", *bar, within ? "ok" : "OVER");
  return within;
}

// Answers whether every ratio is within the bar.
bool print(const Call& call, const std::vector<Timings>& timings) {
  for (std::size_t index = 0; index < timings.size(); ++index) {
    std::printf("%s, %d runs:\n", name_of(call.commands[index]).c_str(), call.plan.runs);
    print_figure("start-up", "ms", timings[index].wall_ms);
    print_figure("CPU", "ms", timings[index].cpu_ms);
    print_figure("peak memory", "MiB", timings[index].peak_rss_mib);
  }
  if (timings.size() != 2) return true;
  std::printf("\n%-20s %16.16s %16.16s %8s\n", "median", name_of(call.commands[0]).c_str(),
              name_of(call.commands[1]).c_str(), "ratio");
  const bool time_within =
      print_ratio(call.bar, "start-up (ms)", timings[0].wall_ms, timings[1].wall_ms);
  const bool memory_within = print_ratio(call.memory_bar ? call.memory_bar : call.bar,
                                         "peak memory (MiB)", timings[0].peak_rss_mib,
                                         timings[1].peak_rss_mib);
  print_ratio({}, "CPU (ms)", timings[0].cpu_ms, timings[1].cpu_ms);
  return time_within && memory_within;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Call> call = parse(std::vector<std::string_view>(argv + 1, argv + argc));
  if (!call) {
    std::fputs(
        "usage: process_timer [--runs N] [--warm-up N] [--prepare SHELL-COMMAND] [--bar RATIO]\n"
        "                     [--memory-bar RATIO] COMMAND [ARGUMENT...]\n"
        "                     [--vs COMMAND [ARGUMENT...]]\n",
        stderr);
    return kWrongCall;
  }
  try {
    return print(*call, rlz::bench::time_commands(call->commands, call->plan)) ? 0 : kOverTheBar;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "process_timer: %s\n", failure.what());
    return kRunFailed;
  }
}
