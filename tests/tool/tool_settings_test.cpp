// The tool reads the runtime settings through the window's own code: a file the window refuses
// stops the tool too, with the same message, before any master is touched.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/scratch_directory.h"
#include "tool/tool_run.h"

namespace rlz::testing {
namespace {

class ToolSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* home = std::getenv("XDG_CONFIG_HOME")) previous_ = home;
    ::setenv("XDG_CONFIG_HOME", (scratch_.path() / "config").c_str(), 1);
    std::filesystem::create_directories(settings_.parent_path());
  }
  void TearDown() override {
    if (previous_.empty()) {
      ::unsetenv("XDG_CONFIG_HOME");
    } else {
      ::setenv("XDG_CONFIG_HOME", previous_.c_str(), 1);
    }
  }

  ScratchDirectory scratch_;
  std::string previous_;
  const std::filesystem::path settings_ = scratch_.path() / "config/rlz630/runtime.conf";
};

TEST_F(ToolSettings, SettingsTheWindowRefusesStopTheToolWithStatus2AndTouchNoMaster) {
  const std::string refused[] = {
      "\xef\xbb\xbfrecord-manager = server\n",         // a byte order mark
      "Record-Manager = server\n",                     // upper case
      std::string("record-manager = server\0\n", 25),  // a NUL
      "record-manager = server # the office\n",        // a trailing comment
  };
  for (const std::string& text : refused) {
    write_file(settings_, text);
    const ToolRun run = run_tool({"import", "--replace", "-"}, "0102,課税売上,10.00,課\n");
    EXPECT_EQ(run.status, 2) << text;
    EXPECT_NE(run.err.find("runtime.conf"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists("DATA/S0000ZR.DAT")) << text;
  }
  std::filesystem::remove(settings_);
  std::filesystem::create_directory(settings_);  // a directory in its place
  const ToolRun run = run_tool({"export"});
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_NE(run.err.find("runtime.conf"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace rlz::testing
