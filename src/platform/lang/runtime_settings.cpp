/*
 * Finds the settings file, parses it line by line and keeps the process-wide choice of record
 * manager. The personal directory is tried before the system ones, and the first file that opens
 * decides alone: files are never merged. Parsing does not throw or report by itself; it puts a
 * problem into the returned settings for the runtime to report. Loading does not select the record
 * manager, which takes a separate call.
 */
#include "platform/lang/runtime_settings.h"

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

namespace rlz::lang {
namespace {

constexpr std::string_view kSettingsFile = "rlz630/runtime.conf";

// The carriage return counts as blank, so lines ending in CR LF parse like the others. A text of
// blanks only gives an empty view.
std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The longest wait for a server that a setting may ask for: past it an operator takes the
// window for frozen.
constexpr int kLongestServerWait = 600;

// A whole number of seconds from 1 to the longest wait; nothing for any other text.
std::optional<std::chrono::seconds> seconds_of(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole text: "10s" stops at the "s" and is refused, as are "" and
  // "+5". Of the numbers, 600 passes and 601 does not.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < 1 || value > kLongestServerWait) return std::nullopt;
  return std::chrono::seconds(value);
}

// Unset and empty variables look alike to the callers, so both lead to the fallback.
std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Where the settings may lie, the one that counts first.
std::vector<std::string> candidate_files() {
  std::vector<std::string> files;
  std::string home = variable("XDG_CONFIG_HOME");
  // With neither variable set there is no personal candidate, and the search begins with the
  // system directories.
  if (home.empty() && !variable("HOME").empty()) home = variable("HOME") + "/.config";
  if (!home.empty()) files.push_back(home + "/" + std::string(kSettingsFile));
  std::string directories = variable("XDG_CONFIG_DIRS");
  if (directories.empty()) directories = "/etc/xdg";
  std::string_view rest = directories;
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    const std::string_view directory = rest.substr(0, colon);
    // Empty entries are skipped, so "/a::/b" gives two candidates; an empty one would otherwise
    // turn into a path from the root.
    if (!directory.empty())
      files.push_back(std::string(directory) + "/" + std::string(kSettingsFile));
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  return files;
}

std::atomic<RecordManager>& selected() {
  static std::atomic<RecordManager> manager = RecordManager::kLocal;
  return manager;
}

}  // namespace

RecordManager selected_record_manager() { return selected(); }

void select_record_manager(RecordManager manager) { selected() = manager; }

RuntimeSettings parse_runtime_settings(std::istream& file, const std::string& name) {
  RuntimeSettings settings;
  std::string line;
  // Blank and comment lines count too, so the number in a message matches the line in an editor.
  // When a key is repeated, the later line wins.
  for (int number = 1; std::getline(file, line); ++number) {
    const std::string_view text = trimmed(line);
    if (text.empty() || text.front() == '#') continue;
    const auto equals = text.find('=');
    // Without an equals sign the whole line becomes the key and the value stays empty, which no
    // branch accepts, so the line is reported.
    const std::string_view key = trimmed(text.substr(0, equals));
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : trimmed(text.substr(equals + 1));
    if (key == "record-manager" && value == "server") {
      settings.record_manager = RecordManager::kServer;
    } else if (key == "record-manager" && value == "local") {
      settings.record_manager = RecordManager::kLocal;
    } else if (const auto wait = key == "server-wait-seconds" ? seconds_of(value) : std::nullopt) {
      settings.server_wait = *wait;
    } else {
      settings.problem = "設定ファイル " + name + " の " + std::to_string(number) +
                         " 行目が読めません。record-manager = server（サーバーのマスタ）か "
                         "record-manager = local（この端末のマスタ）、または "
                         "server-wait-seconds = 10（サーバーの応答を待つ秒数、1〜" +
                         std::to_string(kLongestServerWait) + "）と書いてください。";
      // The first unreadable line ends the parse; values from earlier lines stay in the result
      // beside the problem.
      return settings;
    }
  }
  // Reaching the end of the file is normal; only a real read error sets the bad state.
  if (file.bad()) settings.problem = "設定ファイル " + name + " が読めません。";
  return settings;
}

RuntimeSettings load_runtime_settings() {
  for (const std::string& name : candidate_files()) {
    std::ifstream file(name);
    if (file.is_open()) return parse_runtime_settings(file, name);
  }
  return {};
}

}  // namespace rlz::lang
