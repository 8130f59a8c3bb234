// What the tool tells an administrator who runs it somewhere other than where the master is, or
// before there is one.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/master_file.h"
#include "support/scratch_directory.h"
#include "support/test_server.h"
#include "tool/tool_run.h"

namespace rlz::testing {
namespace {

namespace fs = std::filesystem;

const std::string kCsv = "code,name,symbol,rate\r\n0201,a,b,10\r\n";

// A user who uses the window from the menu, without a site directory: it works in their
// ~/.local/share/rlz630.
class ToolGuidance : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_CONFIG_DIRS", (scratch_.path() / "no-site").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (scratch_.path() / "share").c_str(), 1);
    fs::create_directories(menu_dir_ / "DATA");
    write_master(menu_dir_ / kMasterPath, {master_record("0102", "X", "01000", "")});
  }
  void TearDown() override {
    ::unsetenv("XDG_CONFIG_DIRS");
    ::unsetenv("XDG_DATA_HOME");
  }

  ScratchDirectory scratch_;
  fs::path menu_dir_ = scratch_.path() / "share" / "rlz630";
};

TEST_F(ToolGuidance, AMissingMasterIsNamedInFullWithWhereTheMenusWindowKeepsIt) {
  const ToolRun run = run_tool({"check"});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find((scratch_.path() / kMasterPath).string() + " がありません"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("作業ディレクトリは " + menu_dir_.string()), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("--site"), std::string::npos) << run.err;
}

TEST_F(ToolGuidance, SiteAndWorkdirRunWhereTheWindowWorks) {
  for (const auto& options : {std::vector<std::string>{"--site", "export"},
                              std::vector<std::string>{"--workdir", menu_dir_.string(), "export"}}) {
    const ToolRun run = run_tool(options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("0102,X"), std::string::npos);
  }
  // The site's setting wins, as it does for the launcher.
  fs::create_directories("no-site/rlz630");
  fs::create_directories("site/DATA");
  write_file("no-site/rlz630/workdir", "\xEF\xBB\xBF" + (scratch_.path() / "site").string() + "\r\n");
  const ToolRun run = run_tool({"--site", "check"});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find((scratch_.path() / "site" / kMasterPath).string()), std::string::npos)
      << run.err;
}

TEST_F(ToolGuidance, ImportMakesTheDataDirectoryAndTheMasterAsTheWindowDoes) {
  const ToolRun run = run_tool({"import"}, kCsv);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_master(kMasterPath).size(), 1u);
}

TEST_F(ToolGuidance, ADryRunNeedsNoMasterAndMakesNone) {
  const ToolRun run =
      run_tool({"import", "--fixed", "--dry-run"}, master_record("0201", "a", "01000", "b"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "追加 0201\n");
  EXPECT_FALSE(fs::exists("DATA"));
}

TEST_F(ToolGuidance, ARestoreIntoAnEmptyDataDirectoryNamesNoKeptMaster) {
  fs::create_directory("DATA");
  const ToolRun run = run_tool({"restore", (menu_dir_ / kMasterPath).string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("before-restore"), std::string::npos) << run.err;
  EXPECT_EQ(read_master(kMasterPath).size(), 1u);
}

// The list says which master it was printed from: the local file by its whole path, a master on
// the server as the server's.
TEST(PrintedList, NamesItsMaster) {
  const ScratchDirectory scratch;
  const auto server = masters_on_server() ? std::make_unique<ServerSchema>() : nullptr;
  if (server && !server->available()) GTEST_SKIP() << "the test cluster is not there";
  fs::create_directory("DATA");
  write_master(kMasterPath, {master_record("0102", "X", "01000", "")});
  ASSERT_EQ(run_tool({"list", "--pdf", "list.pdf"}).status, 0);
  ASSERT_EQ(std::system("pdftotext -raw list.pdf list.txt"), 0);
  const std::string text = file_bytes("list.txt");
  if (masters_on_server()) {
    EXPECT_NE(text.find("サーバー（PostgreSQL）の"), std::string::npos) << text;
  } else {
    EXPECT_NE(text.find((scratch.path() / kMasterPath).string()), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace rlz::testing
