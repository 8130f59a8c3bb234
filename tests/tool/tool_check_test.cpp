#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "support/cp932.h"
#include "support/damaged_masters.h"
#include "support/master_file.h"
#include "support/scratch_directory.h"
#include "tool/tool_run.h"

namespace rlz::testing {
namespace {

class ToolCheck : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directory("DATA"); }

  // Runs check and shows that it left every byte of the master as it was.
  ToolRun check() {
    const std::string before = file_bytes(kMasterPath);
    ToolRun run = run_tool({"check"});
    EXPECT_EQ(file_bytes(kMasterPath), before);
    return run;
  }

  ScratchDirectory scratch_;
};

TEST_F(ToolCheck, PassesAWholeMaster) {
  write_master(kMasterPath, {master_record("0102", cp932("課税売上"), "01000", cp932("課")),
                             master_record("0000", "", "00000", "")});
  const ToolRun run = check();
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find("問題はありません（2 件）"), std::string::npos) << run.err;
}

TEST_F(ToolCheck, ReportsEveryFaultyRecordWithItsCode) {
  write_master(kMasterPath, {master_record("01a2", "x", "01000", "x"),
                             master_record("0200", std::string(19, 'a') + "\x81", "01000", "x"),
                             master_record("0300", "x", "1x000", "x"),
                             master_record("0400", "x", "01000", "\x01"),
                             master_record("0500", "fine", "01000", "x")});
  const ToolRun run = check();
  EXPECT_EQ(run.status, 1);
  for (const char* fault :
       {"コード 01a2: コードが4桁の数字ではありません",
        "コード 0200: 名称がCP932の文字として読めません", "コード 0300: 税率が数字ではありません",
        "コード 0400: 記号に制御文字があります", "（4 件のレコード）"}) {
    EXPECT_NE(run.err.find(fault), std::string::npos) << fault << "\n" << run.err;
  }
  EXPECT_EQ(run.err.find("0500"), std::string::npos) << run.err;
}

TEST_F(ToolCheck, RefusesARecordStoredUnderAnotherKeyWithoutTouchingIt) {
  // A master of an earlier version, without the rule that binds keys to records, edited by hand:
  // the key of 0999 says 0102.
  make_master_with_key_not_its_record(kMasterPath);
  const ToolRun run = check();
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("x'30313032' is not a record of 50 bytes with that key"), std::string::npos)
      << run.err;
}

TEST_F(ToolCheck, RefusesADamagedMasterWithoutTouchingIt) {
  make_master_with_damaged_page(kMasterPath);
  const ToolRun run = check();
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("税率マスタではないか、壊れています"), std::string::npos) << run.err;
  // Nor leaving a log or an index of its own beside it.
  for (const char* companion : {"-wal", "-shm"}) {
    EXPECT_FALSE(std::filesystem::exists(kMasterPath.string() + companion)) << companion;
  }
}

}  // namespace
}  // namespace rlz::testing
