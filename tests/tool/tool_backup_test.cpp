#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files/indexed_file.h"
#include "support/cp932.h"
#include "support/damaged_masters.h"
#include "support/master_file.h"
#include "support/scratch_directory.h"
#include "tool/tool_run.h"

namespace rlz::testing {
namespace {

class ToolBackup : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory("DATA");
    write_master(kMasterPath, {master_record("0102", cp932("課税売上"), "01000", cp932("課"))});
  }

  ScratchDirectory scratch_;
};

TEST_F(ToolBackup, CopiesTheCommittedMasterWhileAWindowIsWriting) {
  const OtherConnection window = hold_master(kMasterPath);
  const ToolRun run = run_tool({"backup", "copy.DAT"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_master("copy.DAT"), read_master(kMasterPath));
  EXPECT_EQ(integrity_check("copy.DAT"), "ok");
}

TEST_F(ToolBackup, RefusesATargetThatExistsOrIsADirectory) {
  write_file("copy.DAT", "precious");
  ToolRun run = run_tool({"backup", "copy.DAT"});
  EXPECT_EQ(run.status, 4);
  EXPECT_NE(run.err.find("copy.DAT は既にあります"), std::string::npos) << run.err;
  EXPECT_EQ(file_bytes("copy.DAT"), "precious");

  run = run_tool({"backup", "DATA"});
  EXPECT_EQ(run.status, 4);
  EXPECT_NE(run.err.find("DATA はディレクトリです"), std::string::npos) << run.err;
}

TEST_F(ToolBackup, RestorePutsTheBackupBackAndKeepsTheReplacedMasterAside) {
  ASSERT_EQ(run_tool({"backup", "copy.DAT"}).status, 0);
  const auto backed_up = read_master(kMasterPath);
  ASSERT_EQ(run_tool({"import"}, "0103,later,l,1\n").status, 0);
  const auto replaced = read_master(kMasterPath);

  const ToolRun run = run_tool({"restore", "copy.DAT"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_master(kMasterPath), backed_up);
  std::vector<std::filesystem::path> aside;
  for (const auto& entry : std::filesystem::directory_iterator("DATA")) {
    if (entry.path().filename().string().starts_with("S0000ZR.DAT.before-restore-") &&
        !entry.path().string().ends_with("-wal") && !entry.path().string().ends_with("-shm")) {
      aside.push_back(entry.path());
    }
  }
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(read_master(aside.front()), replaced);
}

TEST_F(ToolBackup, RestoreRefusesAFileThatIsNoMaster) {
  write_file("notes.txt", "not a master");
  const std::string before = file_bytes(kMasterPath);
  const ToolRun run = run_tool({"restore", "notes.txt"});
  EXPECT_EQ(run.status, 4);
  EXPECT_NE(run.err.find("notes.txt は戻せません"), std::string::npos) << run.err;
  EXPECT_EQ(file_bytes(kMasterPath), before);
}

TEST_F(ToolBackup, RestoreRefusesWhileAWindowHasTheMasterOpen) {
  ASSERT_EQ(run_tool({"backup", "copy.DAT"}).status, 0);
  std::array<char, 50> record{};
  std::array<char, 2> status{'0', '0'};
  files::IndexedFile window({50, 0, 4}, record, status);
  ASSERT_EQ(window.open(files::OpenMode::kInputOutput, kMasterPath.string()),
            files::Condition::kNone);
  const ToolRun run = run_tool({"restore", "copy.DAT"});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("画面か他のプログラムが開いています"), std::string::npos) << run.err;
  window.close();
}

TEST_F(ToolBackup, ListWritesAnA4PdfWithTheFontEmbedded) {
  const ToolRun run = run_tool({"list", "--pdf", "list.pdf"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string pdf = file_bytes("list.pdf");
  EXPECT_TRUE(pdf.starts_with("%PDF")) << pdf.substr(0, 16);
  EXPECT_NE(pdf.find("FontFile2"), std::string::npos);  // an embedded TrueType font
}

}  // namespace
}  // namespace rlz::testing
