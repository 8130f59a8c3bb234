// Which hosts a multi-host setting is tried on one by one, each with its own share of the bound.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/files/server/host_list.h"
#include "platform/files/server/libpq.h"

namespace rlz::files::server {
namespace {

struct HostSetting {
  const char* host;
  const char* port;
  std::string_view tried;  // each host's keywords, hosts apart by " | "; empty: libpq's own choice
};

const HostSetting kHostSettings[] = {
    {"/srv/a", "5432", ""},
    {"/srv/a,/srv/b", "5432", "host=/srv/a port=5432 | host=/srv/b port=5432"},
    {"/srv/a,/srv/b", "5433,5434", "host=/srv/a port=5433 | host=/srv/b port=5434"},
    // A port list that does not match the hosts is left whole for libpq to refuse.
    {"/srv/a,/srv/b,/srv/c", "1,2",
     "host=/srv/a port=1,2 | host=/srv/b port=1,2 | host=/srv/c port=1,2"},
};

std::string described(const std::vector<HostChoice>& hosts) {
  std::string text;
  for (const HostChoice& host : hosts) {
    if (!text.empty()) text += " | ";
    for (std::size_t i = 0; i < host.keywords.size(); ++i) {
      text += (i == 0 ? "" : " ") + host.keywords[i] + "=" + host.values[i];
    }
  }
  return text;
}

TEST(ServerHostList, EachListedHostIsNamedAloneWithItsPort) {
  std::string why;
  ASSERT_TRUE(load_libpq(why)) << why;
  for (const char* variable : {"PGSERVICE", "PGHOSTADDR"}) ::unsetenv(variable);
  for (const HostSetting& setting : kHostSettings) {
    ::setenv("PGHOST", setting.host, 1);
    ::setenv("PGPORT", setting.port, 1);
    EXPECT_EQ(described(listed_hosts()), setting.tried) << setting.host << " " << setting.port;
  }
  ::unsetenv("PGHOST");
  ::unsetenv("PGPORT");
}

}  // namespace
}  // namespace rlz::files::server
