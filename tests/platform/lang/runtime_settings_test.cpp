// The runtime's settings decide the first value of the record-manager selector; a settings file
// that cannot be read stops the start with a message instead of quietly working on another
// master than the office meant.
#include "platform/lang/runtime_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/lang/runtime.h"
#include "platform/lang/runtime_messages.h"
#include "platform/lang/server_wait.h"

namespace rlz::lang {
namespace {

// One settings text and what parsing it must give. The refused rows name a manager too, so a bad
// line must leave kLocal in place as well as set a problem.
struct SettingsCase {
  const char* text;
  RecordManager manager;
  bool readable;
};

TEST(RuntimeSettings, ReadRecordManagerLinesAndRefuseAnythingElse) {
  // Blank lines, lines opening with #, spaces around key and value and a carriage return before
  // the newline are all accepted. Of two record-manager lines the later one counts, so server
  // followed by local gives kLocal. A misspelt value, a line without an equals sign and an unknown
  // key are refused.
  const SettingsCase cases[] = {
      {"", RecordManager::kLocal, true},
      {"record-manager=server\n", RecordManager::kServer, true},
      {"# the office's server\n\n  record-manager = server  \r\n", RecordManager::kServer, true},
      {"record-manager=server\nrecord-manager=local\n", RecordManager::kLocal, true},
      {"record-manager=sever\n", RecordManager::kLocal, false},
      {"record-manager\n", RecordManager::kLocal, false},
      {"host=db.example\n", RecordManager::kLocal, false},
  };
  for (const SettingsCase& each : cases) {
    std::istringstream file(each.text);
    const RuntimeSettings settings = parse_runtime_settings(file, "runtime.conf");
    EXPECT_EQ(settings.record_manager, each.manager) << each.text;
    EXPECT_EQ(settings.problem.empty(), each.readable) << each.text;
  }
}

TEST(RuntimeSettings, TheServerWaitIsWholeSecondsFromOneToTenMinutesAndBoundsEveryRoundTrip) {
  struct WaitCase {
    const char* text;
    int seconds;  // 0: the file is refused
  };
  // Without a line the wait is 10 seconds. 600 is the largest value accepted and 601 is refused,
  // as are 0, a fraction, a number with a unit and an empty value.
  const WaitCase cases[] = {
      {"", 10},
      {"server-wait-seconds = 3\n", 3},
      {"server-wait-seconds=600\n", 600},
      {"server-wait-seconds = 0\n", 0},
      {"server-wait-seconds = 601\n", 0},
      {"server-wait-seconds = 2.5\n", 0},
      {"server-wait-seconds = 3s\n", 0},
      {"server-wait-seconds =\n", 0},
  };
  for (const WaitCase& each : cases) {
    std::istringstream file(each.text);
    const RuntimeSettings settings = parse_runtime_settings(file, "runtime.conf");
    EXPECT_EQ(settings.problem.empty(), each.seconds != 0) << each.text;
    // For a refused text only the problem is checked; what server_wait holds then is left open.
    if (each.seconds != 0) {
      EXPECT_EQ(settings.server_wait.count(), each.seconds) << each.text;
    }
  }
  RuntimeSettings settings;
  settings.server_wait = std::chrono::seconds(3);
  Runtime runtime;
  // The bound is read through a function that takes no runtime, so a start has to publish the wait
  // outside its own object. The second start must bring 3 back to 10, not keep the earlier value.
  runtime.start(settings);
  EXPECT_EQ(server_round_trip_bound(), std::chrono::seconds(3));
  runtime.start(RuntimeSettings{});
  EXPECT_EQ(server_round_trip_bound(), std::chrono::seconds(10));
}

TEST(RuntimeSettings, TheServerSettingMakesTheSelectorOne) {
  Runtime local;
  local.start(RuntimeSettings{});
  EXPECT_EQ(local.bind_shared_area("SYSTEM-WORK-COMMON-EXT-AREA", 129)[0], '\0');

  Runtime server;
  // The empty second member is the problem text, which is why initialise can succeed here.
  server.start(RuntimeSettings{RecordManager::kServer, {}});
  ASSERT_EQ(server.initialise({}), 0);
  const auto area = server.bind_shared_area("SYSTEM-WORK-COMMON-EXT-AREA", 129);
  EXPECT_EQ(area[0], '1');
  // One byte holds '1' and the other 128 of the 129 are zero, so the selector's value must not
  // spill past the first byte.
  EXPECT_EQ(std::count(area.begin(), area.end(), '\0'), 128);
  EXPECT_EQ(server.bind_shared_area("SYSTEM-WORK-COMMON-EXT2-AREA", 1)[0], '\0');
}

TEST(RuntimeSettings, UnreadableSettingsStopTheStartWithAMessage) {
  std::vector<std::string> shown;
  // The listener is installed before the start, so a message from either start or initialise would
  // be caught; exactly one is expected from the two together.
  ScopedMessageListener listener([&](std::string_view message) { shown.emplace_back(message); });
  Runtime runtime;
  runtime.start(RuntimeSettings{RecordManager::kLocal, "設定ファイル x の 1 行目が読めません。"});
  EXPECT_NE(runtime.initialise({}), 0);
  ASSERT_EQ(shown.size(), 1U);
}

// Points both XDG variables into a temporary tree, so the tests neither read nor change the real
// settings of the account. The process id in the folder name keeps test processes running side by
// side apart.
class SettingsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ =
        std::filesystem::temp_directory_path() / ("rlz630-settings-" + std::to_string(::getpid()));
    // Only the root is made here; the home and site folders appear with the first write to them,
    // which lets a test begin with no settings file.
    std::filesystem::create_directories(root_);
    ::setenv("XDG_CONFIG_HOME", (root_ / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (root_ / "site").c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  void write(const char* directory, const char* text) {
    const auto folder = root_ / directory / "rlz630";
    std::filesystem::create_directories(folder);
    // The stream is a temporary that closes at the end of the statement, so the text is on file
    // before the next load.
    std::ofstream(folder / "runtime.conf") << text;
  }

  std::filesystem::path root_;
};

TEST_F(SettingsFiles, TheUsersFileCountsBeforeTheSitesAndNoneMeansLocal) {
  EXPECT_EQ(load_runtime_settings().record_manager, RecordManager::kLocal);
  write("site", "record-manager=server\n");
  EXPECT_EQ(load_runtime_settings().record_manager, RecordManager::kServer);
  // The site's file still says server at this point, so kLocal can only come from the user's file;
  // the first kLocal above came from having no file.
  write("home", "record-manager=local\n");
  EXPECT_EQ(load_runtime_settings().record_manager, RecordManager::kLocal);
}

}  // namespace
}  // namespace rlz::lang
