/*
 * Checks the tool's answers to command lines that need no master: help and version, usage
 * mistakes, and masters that are absent or on a server. Each table row becomes one test that runs
 * the tool in a scratch directory and compares status and text. Status 0 goes with help and
 * version, 2 with a wrong command line and 3 with a master that cannot be used.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/scratch_directory.h"
#include "tool/tool_run.h"

namespace rlz::testing {
namespace {

struct UsageCase {
  std::vector<std::string> arguments;
  int status;
  std::string out_contains;
  std::string err_contains;
};

// GoogleTest finds this by argument-dependent lookup and shows the command line for a failing row
// instead of the raw bytes of the struct.
void PrintTo(const UsageCase& c, std::ostream* out) {
  *out << "rlz630-master";
  for (const auto& argument : c.arguments) *out << ' ' << argument;
}

class ToolUsage : public ::testing::TestWithParam<UsageCase> {
 protected:
  ScratchDirectory scratch_;
};

TEST_P(ToolUsage, AnswersWithItsStatusDataOnStdoutAndWordsOnStderr) {
  const UsageCase& c = GetParam();
  const ToolRun run = run_tool(c.arguments);
  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_NE(run.out.find(c.out_contains), std::string::npos) << run.out;
  EXPECT_NE(run.err.find(c.err_contains), std::string::npos) << run.err;
  // Every string contains the empty one, so the find above passes for an empty err_contains; this
  // demands silence on stderr. An empty out_contains has no such check and accepts any output.
  if (c.err_contains.empty()) {
    EXPECT_EQ(run.err, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ToolUsage,
    ::testing::Values(
        UsageCase{{"--version"}, 0, "rlz630-master " RLZ_PROJECT_VERSION "\n", ""},
        UsageCase{{"--help"}, 0, "backup", ""}, UsageCase{{"export", "--help"}, 0, "--fixed", ""},
        UsageCase{{"import", "--help"}, 0, "--replace", ""},
        UsageCase{{"list", "--help"}, 0, "--pdf", ""}, UsageCase{{}, 2, "", "使い方"},
        UsageCase{{"frobnicate"}, 2, "", "知らないコマンドです: frobnicate"},
        UsageCase{{"export", "--bogus"}, 2, "", "知らないオプションです: --bogus"},
        UsageCase{{"export", "a", "b"}, 2, "", "引数が多すぎます: b"},
        UsageCase{{"backup"}, 2, "", "引数が足りません"},
        UsageCase{{"list"}, 2, "", "--pdf FILE が要ります"},
        UsageCase{{"list", "--pdf"}, 2, "", "--pdf には値が要ります"},
        UsageCase{{"export"}, 3, "", "/DATA/S0000ZR.DAT がありません"},
        UsageCase{
            {"--master", "elsewhere/M.DAT", "check"}, 3, "", "/elsewhere/M.DAT がありません"},
        UsageCase{{"check", "--master=x.DAT"}, 3, "", "/x.DAT がありません"},
        UsageCase{{"history", "--help"}, 0, "--since", ""},
        UsageCase{{"undo"}, 2, "", "引数が足りません"},
        UsageCase{{"--master", "DATA\\S0000ZR.DAT,BTRV    ", "backup", "x.DAT"},
                  3,
                  "",
                  "マスタ DATA/S0000ZR.DAT はサーバーのマスタなので、バックアップはこのコマンドでは"
                  "できません"},
        UsageCase{{"--master", "DATA\\S0000ZR.DAT,BTRV", "restore", "x.DAT"},
                  3,
                  "",
                  "サーバーのマスタなので、復元はこのコマンドではできません"}));

TEST(ToolLocation, FindsTheMasterInTheDataDirectoryOfKkpathSet) {
  ScratchDirectory scratch;
  write_file("KKPATH.SET", "D:\\KAISHA\\DATA\\\r\n");
  const ToolRun run = run_tool({"check"});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("D:/KAISHA/DATA/S0000ZR.DAT"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace rlz::testing
