/*
 * Sorts the words after a subcommand into switches, valued options and plain arguments, as its
 * grammar allows. Reading stops at the first bad word; the argument count is checked only once all
 * words are read. Callers must look at the fault before using the line, which may be half filled.
 */
#include "tool/command_line.h"

#include <algorithm>

namespace rlz::tool {
namespace {

bool listed(const std::vector<std::string_view>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::optional<std::string> CommandLine::value(std::string_view name) const {
  const auto found = values.find(name);
  if (found == values.end()) return std::nullopt;
  return found->second;
}

ParsedLine parse_command_line(const std::vector<std::string>& words, const Grammar& grammar) {
  ParsedLine parsed;
  bool options_ended = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (options_ended || !word.starts_with("--")) {
      // A lone "-" is an argument: standard input or output.
      if (!options_ended && word.size() > 1 && word.starts_with("-")) {
        parsed.fault = "知らないオプションです: " + word;
        return parsed;
      }
      parsed.line.arguments.push_back(word);
      continue;
    }
    if (word == "--") {
      options_ended = true;
      continue;
    }
    const auto equals = word.find('=');
    // Without an equals sign this is the whole word. Only the first one splits: "--pdf=a=b" gives
    // the name "--pdf" and the value "a=b".
    const std::string name = word.substr(0, equals);
    // A switch written with a value, such as "--fixed=1", fails this test and ends as an unknown
    // option.
    if (listed(grammar.switches, name) && equals == std::string::npos) {
      parsed.line.switches.insert(name);
    } else if (listed(grammar.valued, name)) {
      if (equals != std::string::npos) {
        parsed.line.values[name] = word.substr(equals + 1);
      } else if (i + 1 < words.size()) {
        // Takes the next word whatever it looks like, even one starting with "--", and steps past
        // it. A repeated option keeps its last value.
        parsed.line.values[name] = words[++i];
      } else {
        parsed.fault = name + " には値が要ります";
        return parsed;
      }
    } else {
      parsed.fault = "知らないオプションです: " + word;
      return parsed;
    }
  }
  const std::size_t count = parsed.line.arguments.size();
  if (count < grammar.least_arguments) {
    parsed.fault = "引数が足りません";
  } else if (count > grammar.most_arguments) {
    // The limit doubles as the index of the first surplus argument: with at most 1 allowed,
    // element 1 is the second one given.
    parsed.fault = "引数が多すぎます: " + parsed.line.arguments[grammar.most_arguments];
  }
  return parsed;
}

}  // namespace rlz::tool
