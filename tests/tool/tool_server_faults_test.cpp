// rlz630-master on a master on a server that stops answering or whose connection breaks at the
// COMMIT: it ends within the round-trip bound with status 3, in the window's words, and never
// says more than is known.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/scratch_directory.h"
#include "support/server_relay.h"
#include "support/test_server.h"
#include "tool/tool_run.h"

namespace rlz::testing {
namespace {

using namespace std::chrono_literals;

class ToolOnAFailingServer : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    if (IsSkipped()) return;
    if (const char* home = std::getenv("XDG_CONFIG_HOME")) previous_ = home;
    const auto settings = scratch_.path() / "config/rlz630/runtime.conf";
    std::filesystem::create_directories(settings.parent_path());
    write_file(settings, "server-wait-seconds = 1\n");
    ::setenv("XDG_CONFIG_HOME", (scratch_.path() / "config").c_str(), 1);
    relay_.emplace(cluster_directory());
    relay_->route_program_through();
    ASSERT_EQ(run_tool({"import"}, "0102,課税売上,課,10\n").status, 0);
  }
  void TearDown() override {
    if (previous_.empty()) {
      ::unsetenv("XDG_CONFIG_HOME");
    } else {
      ::setenv("XDG_CONFIG_HOME", previous_.c_str(), 1);
    }
    relay_.reset();
  }

  ScratchDirectory scratch_;
  std::string previous_;
  std::optional<ServerRelay> relay_;
};

TEST_F(ToolOnAFailingServer, AFrozenServerEndsTheRunWithinTheBoundWithStatus3) {
  relay_->set_fault(ServerRelay::Fault::kFreeze);
  const auto began = std::chrono::steady_clock::now();
  const ToolRun run = run_tool({"import", "--replace"}, "0102,課税売上,課,8\n");
  EXPECT_LT(std::chrono::steady_clock::now() - began, 3s);
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("サーバーに接続できないか"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("ディスク"), std::string::npos) << run.err;
}

TEST_F(ToolOnAFailingServer, ACommitWithoutAnswerIsToldAsNotKnownAndWasStored) {
  // Not the open's, nor that of the look-up that comes before the change.
  relay_->set_fault(ServerRelay::Fault::kCutAfterCommit, 2);
  const ToolRun run = run_tool({"import", "--replace"}, "0102,課税売上,課,8\n");
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("保存されたかどうかは分かりません"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("export か history"), std::string::npos) << run.err;
  relay_->set_fault(ServerRelay::Fault::kNone);
  ASSERT_TRUE(wait_until_program_connections_end());
  EXPECT_NE(run_tool({"export"}).out.find("8.00"), std::string::npos);
}

}  // namespace
}  // namespace rlz::testing
