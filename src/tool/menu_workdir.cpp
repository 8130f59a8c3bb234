/*
 * Finds the directory the window's launcher works in and moves the process there. The search goes
 * from the site's setting to the user's data directory and then to the home directory, and the
 * first answer ends it. Finding changes nothing; entering holds for the whole process, so relative
 * paths used later start from the new directory.
 */
#include "tool/menu_workdir.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tool/messages.h"

namespace rlz::tool {
namespace {

// An unset variable and an empty one come out alike, so both lead to the default.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// The first line as the launcher reads it: without a byte order mark, a CR or spaces around it.
std::string first_line_of(std::ifstream& file) {
  std::string line;
  std::getline(file, line);
  if (line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
  const auto first = line.find_first_not_of(" \t\r");
  const auto last = line.find_last_not_of(" \t\r");
  return first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
}

std::optional<std::string> site_directory() {
  std::string dirs = environment("XDG_CONFIG_DIRS");
  if (dirs.empty()) dirs = "/etc/xdg";
  std::istringstream list(dirs);
  for (std::string dir; std::getline(list, dir, ':');) {
    if (!dir.starts_with('/')) continue;
    std::ifstream setting(dir + "/rlz630/workdir");
    // The first file that opens decides, even when its line is blank: the result is then an empty
    // name, not nothing, and later directories are not tried.
    if (setting) return first_line_of(setting);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> menu_working_directory() {
  if (auto site = site_directory()) return site;
  const std::string data_home = environment("XDG_DATA_HOME");
  // A relative value is passed over like an unset one, and HOME is used instead.
  if (data_home.starts_with('/')) return data_home + "/rlz630";
  const std::string home = environment("HOME");
  if (home.empty()) return std::nullopt;
  return home + "/.local/share/rlz630";
}

bool enter_working_directory(const std::string& directory) {
  if (::chdir(directory.c_str()) == 0) return true;
  say_error("作業ディレクトリ " + directory + " に移れません（" + std::strerror(errno) + "）。",
            "ディレクトリの名前と権限を確かめてください。");
  return false;
}

}  // namespace rlz::tool
