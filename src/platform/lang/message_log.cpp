#include "platform/lang/message_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <string>
#include <system_error>

#include "platform/lang/process_hygiene.h"

namespace rlz::lang {
namespace {

// XDG base directories must be absolute: a relative path in the variable is ignored.
std::filesystem::path state_home() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return state;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::filesystem::path(home) / ".local/state";
  return {};
}

std::string now() {
  const std::time_t seconds = std::time(nullptr);
  std::tm local{};
  localtime_r(&seconds, &local);
  std::array<char, 32> text{};
  const std::size_t length =
      std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S %z", &local);
  return {text.data(), length};
}

}  // namespace

std::filesystem::path message_log_path() {
  const std::filesystem::path home = state_home();
  return home.empty() ? home : home / "rlz630" / "messages.log";
}

void append_to_message_log(std::string_view line) {
  const std::filesystem::path path = message_log_path();
  if (path.empty()) return;
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  // O_NONBLOCK: a FIFO put under the log's name is refused at once instead of waiting for a
  // reader. O_APPEND: the lines of two windows land whole, one after the other.
  const int log =
      open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
  if (log == -1) return;
  write_without_waiting(log,
                        now() + " [" + std::to_string(getpid()) + "] " + std::string(line) + "\n");
  close(log);
}

}  // namespace rlz::lang
