#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tool/command_line.h"

namespace rlz::tool {

// One run of a subcommand: its command line and the master's name (as the record-file services
// take it).
struct Invocation {
  CommandLine line;
  std::string master_name;
};

struct Command {
  std::string_view name;
  std::string_view summary;
  std::string_view usage;  // the rest of the help: synopsis and options
  Grammar grammar;
  int (*run)(const Invocation&);
};

[[nodiscard]] const std::vector<Command>& commands();

int run_export(const Invocation& invocation);
int run_import(const Invocation& invocation);
int run_check(const Invocation& invocation);
int run_backup(const Invocation& invocation);
int run_restore(const Invocation& invocation);
int run_list(const Invocation& invocation);
int run_history(const Invocation& invocation);
int run_undo(const Invocation& invocation);

}  // namespace rlz::tool
