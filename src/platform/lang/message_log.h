#pragma once

#include <filesystem>
#include <string_view>

namespace rlz::lang {

// The operator's log of run-time messages, so that a box closed in a hurry can be read later:
// rlz630/messages.log under the user's state directory ($XDG_STATE_HOME, else ~/.local/state).
// Empty when the environment names neither.
[[nodiscard]] std::filesystem::path message_log_path();

// Appends one line, after the date and time and the process id, creating the log and its
// directories as needed. A log that cannot be written is left alone: it never stops or holds up
// the program.
void append_to_message_log(std::string_view line);

}  // namespace rlz::lang
