/*
 * Runs the real tool on a small master and checks what becomes of the place its output goes to: a
 * named file, a device or standard output. The fixture writes the master, run_tool runs one
 * command line as a child process, and the tests then compare exit status, error text and the
 * bytes on disk. Status 4 stands for output that is refused or cannot be written.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/damaged_masters.h"
#include "support/master_file.h"
#include "support/scratch_directory.h"
#include "tool/tool_run.h"

namespace rlz::testing {
namespace {

namespace fs = std::filesystem;

// The commands that write a file the operator names, each with the name put in.
std::vector<std::vector<std::string>> writing_commands(const std::string& target) {
  return {{"export", target}, {"export", "--fixed", target}, {"list", "--pdf", target}};
}

// Keys run from 1000 to 1099, all four digits and unique. A hundred records push the output past
// the 1024-byte limit and the 1000-byte minimum that tests below rely on.
std::vector<std::string> many_records() {
  std::vector<std::string> records;
  for (int code = 1000; code < 1100; ++code) {
    records.push_back(master_record(std::to_string(code), "name", "00800", "s"));
  }
  return records;
}

class ToolOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory("DATA");
    write_master(kMasterPath, many_records());
  }

  // A connection of a window that has read the master: its log and index lie beside it.
  static OtherConnection open_window_on_master() {
    sqlite3* connection = nullptr;
    sqlite3_open_v2(kMasterPath.c_str(), &connection, SQLITE_OPEN_READWRITE, nullptr);
    // The read makes SQLite set up the log and index; COMMIT then ends it, so the connection stays
    // open without holding a read lock.
    sqlite3_exec(connection, "BEGIN; SELECT count(*) FROM records; COMMIT", nullptr, nullptr,
                 nullptr);
    return OtherConnection(connection);
  }

  ScratchDirectory scratch_;
};

TEST_F(ToolOutput, NeverWritesOverTheMasterOrItsCompanionsUnderAnyName) {
  // Kept for the whole test: SQLite removes the -wal and -shm files when the last connection
  // closes, and two of the targets would be gone.
  const OtherConnection window = open_window_on_master();
  fs::create_symlink("DATA/S0000ZR.DAT", "link.DAT");
  // A hard link has no path leading back to the master, so resolving names cannot expose it; only
  // the file's identity can.
  fs::create_hard_link(kMasterPath, "hard.DAT");
  fs::create_symlink("DATA", "data-link");
  const std::string master = file_bytes(kMasterPath);
  const std::string log = file_bytes("DATA/S0000ZR.DAT-wal");
  for (const std::string target :
       {"DATA/S0000ZR.DAT", "DATA/./S0000ZR.DAT", "link.DAT", "hard.DAT",
        "data-link/S0000ZR.DAT", "DATA/S0000ZR.DAT-wal", "DATA/S0000ZR.DAT-shm",
        "data-link/S0000ZR.DAT-journal"}) {
    for (const auto& command : writing_commands(target)) {
      SCOPED_TRACE(command.front() + " " + target);
      const ToolRun run = run_tool(command);
      EXPECT_EQ(run.status, 4) << run.err;
      EXPECT_NE(run.err.find("マスタ"), std::string::npos) << run.err;
      EXPECT_TRUE(file_bytes(kMasterPath) == master);
      EXPECT_TRUE(file_bytes("DATA/S0000ZR.DAT-wal") == log);
      // No journal exists beforehand, so this target has to be recognised by its name and
      // directory, not by comparing existing files.
      EXPECT_FALSE(fs::exists("DATA/S0000ZR.DAT-journal"));
    }
  }
  // A backup is always a new file: the master would take it for its journal.
  const ToolRun run = run_tool({"backup", "data-link/S0000ZR.DAT-journal"});
  EXPECT_EQ(run.status, 4) << run.err;
  EXPECT_FALSE(fs::exists("DATA/S0000ZR.DAT-journal"));
}

TEST_F(ToolOutput, AWriteThatFailsLeavesTheFileItWouldReplaceAsItWas) {
  const OtherConnection window = open_window_on_master();  // no index to make under the limit
  for (const auto& command : writing_commands("out.file")) {
    SCOPED_TRACE(command[1]);
    write_file("out.file", "precious");
    // Crossing the limit raises SIGXFSZ, which by default kills the process, and run_tool reports
    // a killed child as -1. Status 4 therefore shows that the tool outlived the failed write and
    // reported it itself.
    const ToolRun run = run_tool(command, {}, {.file_size_limit = 1024});
    EXPECT_EQ(run.status, 4) << run.err;
    EXPECT_NE(run.err.find("out.file"), std::string::npos) << run.err;
    EXPECT_EQ(file_bytes("out.file"), "precious");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(".")) {
      // The trailing dot leaves out out.file itself and catches leftovers named after it.
      if (entry.path().filename().string().starts_with("out.file.")) left.push_back(entry.path());
    }
    EXPECT_TRUE(left.empty()) << left.front();
  }
}

TEST_F(ToolOutput, WritesOverAnotherFileAsAShellWouldAndKeepsItsPermissions) {
  for (const auto& command : writing_commands("out.file")) {
    SCOPED_TRACE(command[1]);
    write_file("out.file", "older");
    // Mode 0640, which a newly created file would not get under the usual umask of 022.
    fs::permissions("out.file", fs::perms::owner_read | fs::perms::owner_write |
                                    fs::perms::group_read);
    const ToolRun run = run_tool(command);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_GT(file_bytes("out.file").size(), 1000u);
    EXPECT_EQ(fs::status("out.file").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  }
}

// A device named as the file is written into, as a shell's redirection does, never replaced.
TEST_F(ToolOutput, WritesIntoADeviceNamedAsTheFile) {
  for (const auto& command : writing_commands("/dev/null")) {
    SCOPED_TRACE(command[1]);
    EXPECT_EQ(run_tool(command).status, 0);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
  }
  // /dev/full opens normally but fails each write with ENOSPC, so the error arises while writing.
  const ToolRun full = run_tool({"export", "/dev/full"});
  EXPECT_EQ(full.status, 4);
  EXPECT_NE(full.err.find("/dev/full に書けません"), std::string::npos) << full.err;
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

struct OutputCase {
  std::vector<std::string> arguments;
  std::string input;
};

TEST_F(ToolOutput, SaysSoAndEndsWithFourWhenStandardOutputCannotBeWritten) {
  const std::vector<OutputCase> cases = {
      {{"history"}, {}},
      {{"history", "--csv"}, {}},
      {{"import", "--dry-run"}, "0001,new,n,1\n"},
      {{"export"}, {}},
      {{"export", "--fixed"}, {}},
      {{"--help"}, {}},
      {{"--version"}, {}},
      {{"export", "--help"}, {}},
  };
  using Output = ToolSurroundings::Output;
  for (const Output output : {Output::kFullDevice, Output::kClosed}) {
    for (const OutputCase& written : cases) {
      SCOPED_TRACE(written.arguments.front() + " " + written.arguments.back() +
                   (output == Output::kClosed ? " >&-" : " >/dev/full"));
      // With descriptor 1 closed, the next file the tool opens takes that number, and text meant
      // for standard output could land in it. Comparing the master's bytes rules that out, and
      // also shows that the dry run stored nothing.
      const std::string master = file_bytes(kMasterPath);
      const ToolRun run = run_tool(written.arguments, written.input, {.output = output});
      EXPECT_EQ(run.status, 4) << run.err;
      EXPECT_NE(run.err.find("標準出力"), std::string::npos) << run.err;
      EXPECT_TRUE(file_bytes(kMasterPath) == master);
    }
  }
}

}  // namespace
}  // namespace rlz::testing
