#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace rlz::tool {

// What one subcommand accepts: switches ("--fixed"), options with a value ("--pdf FILE" or
// "--pdf=FILE") and how many plain arguments.
struct Grammar {
  std::vector<std::string_view> switches;
  std::vector<std::string_view> valued;
  std::size_t least_arguments = 0;
  std::size_t most_arguments = 0;
};

struct CommandLine {
  std::set<std::string, std::less<>> switches;
  std::map<std::string, std::string, std::less<>> values;
  std::vector<std::string> arguments;

  [[nodiscard]] bool has(std::string_view name) const { return switches.contains(name); }
  [[nodiscard]] std::optional<std::string> value(std::string_view name) const;
};

// The words after the subcommand read by `grammar`; the fault in the operator's words when they
// do not fit it. "--" ends the options.
struct ParsedLine {
  CommandLine line;
  std::string fault;
};
[[nodiscard]] ParsedLine parse_command_line(const std::vector<std::string>& words,
                                            const Grammar& grammar);

}  // namespace rlz::tool
