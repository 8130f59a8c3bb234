#pragma once

#include <optional>
#include <string>

namespace rlz::tool {

// The working directory in which the menu's launcher (rlz630-start) opens the window: the
// site's, named in the first line of rlz630/workdir under the first of $XDG_CONFIG_DIRS
// (/etc/xdg) that has one, else this user's $XDG_DATA_HOME/rlz630 (~/.local/share/rlz630).
// Nothing when neither can be told (no setting and no home).
[[nodiscard]] std::optional<std::string> menu_working_directory();

// Makes `directory` the current one, as the launcher does for the window; says why not.
[[nodiscard]] bool enter_working_directory(const std::string& directory);

}  // namespace rlz::tool
