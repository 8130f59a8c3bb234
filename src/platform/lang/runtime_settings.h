#pragma once

#include <chrono>
#include <istream>
#include <string>

namespace rlz::lang {

enum class RecordManager { kLocal, kServer };

// The language runtime's own settings for one workstation, read once when it starts. The
// program has no options; these decide only what the runtime gives it.
struct RuntimeSettings {
  // Gives the record-manager selector of the common work area its first value.
  RecordManager record_manager = RecordManager::kLocal;
  // What is wrong with the settings file, in the operator's words; empty when nothing is.
  std::string problem;
  // How long one round trip to a master's server may take before the work is given up.
  std::chrono::seconds server_wait{10};
};

// The record manager that the settings of this process's runtime select, once it has started;
// the local one before.
[[nodiscard]] RecordManager selected_record_manager();
void select_record_manager(RecordManager manager);

// The settings of `file` (lines "key = value", "#" comments), told apart in messages by `name`.
[[nodiscard]] RuntimeSettings parse_runtime_settings(std::istream& file, const std::string& name);

// The first of $XDG_CONFIG_HOME/rlz630/runtime.conf (~/.config when unset) and
// rlz630/runtime.conf in each directory of $XDG_CONFIG_DIRS (/etc/xdg when unset); the defaults
// when there is none.
[[nodiscard]] RuntimeSettings load_runtime_settings();

}  // namespace rlz::lang
