#include "platform/files/server/host_list.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <string_view>

#include "platform/files/server/libpq.h"

namespace rlz::files::server {
namespace {

// The settings that may list one entry per host; a single port serves every host.
constexpr std::array<std::string_view, 3> kPerHost = {"host", "hostaddr", "port"};

std::vector<std::string> split_at_commas(std::string_view text) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  for (std::size_t from = 0;;) {
    const std::size_t comma = text.find(',', from);
    parts.emplace_back(text.substr(from, comma - from));
    if (comma == std::string_view::npos) return parts;
    from = comma + 1;
  }
}

struct OptionsDeleter {
  void operator()(PQconninfoOption* options) const { libpq().PQconninfoFree(options); }
};

}  // namespace

std::vector<HostChoice> listed_hosts() {
  const std::unique_ptr<PQconninfoOption, OptionsDeleter> options(libpq().PQconndefaults());
  if (!options) return {};
  std::map<std::string_view, std::string> settings;
  std::map<std::string_view, std::vector<std::string>> lists;
  for (const PQconninfoOption* option = options.get(); option->keyword != nullptr; ++option) {
    for (const std::string_view keyword : kPerHost) {
      if (keyword == option->keyword && option->val != nullptr) {
        settings[keyword] = option->val;
        lists[keyword] = split_at_commas(option->val);
      }
    }
  }
  const std::size_t count = std::max(lists["host"].size(), lists["hostaddr"].size());
  if (count < 2) return {};
  std::vector<HostChoice> hosts(count);
  for (const auto& [keyword, entries] : lists) {
    if (entries.empty()) continue;
    for (std::size_t i = 0; i < count; ++i) {
      hosts[i].keywords.emplace_back(keyword);
      // One entry serves every host; a list of another length than the hosts' is libpq's to
      // refuse, so it is given whole.
      if (entries.size() == count) {
        hosts[i].values.push_back(entries[i]);
      } else {
        hosts[i].values.push_back(entries.size() == 1 ? entries.front() : settings[keyword]);
      }
    }
  }
  return hosts;
}

}  // namespace rlz::files::server
