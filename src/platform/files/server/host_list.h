#pragma once

#include <string>
#include <vector>

namespace rlz::files::server {

// One host of the connection settings, as libpq keywords (host, hostaddr, port) naming it alone.
struct HostChoice {
  std::vector<std::string> keywords;
  std::vector<std::string> values;
};

// The hosts that libpq's settings (service file, PG* variables, its defaults) list, in their order,
// each one named alone so that it can be tried with a wait of its own. Empty when the settings name
// at most one host: then libpq's own choice is taken as it is.
[[nodiscard]] std::vector<HostChoice> listed_hosts();

}  // namespace rlz::files::server
