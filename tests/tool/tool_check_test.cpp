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

TEST_F(ToolCheck, FindsARecordStoredUnderAnotherKey) {
  write_master(kMasterPath, {master_record("0100", "x", "01000", "x"),
                             master_record("0200", "y", "01000", "y")});
  sqlite3* connection = nullptr;
  ASSERT_EQ(sqlite3_open(kMasterPath.c_str(), &connection), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(connection, "UPDATE records SET key = x'30313939' WHERE key = x'30323030'",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(connection);
  const ToolRun run = check();
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("コード 0200: キーとレコードの先頭4バイトが違います"), std::string::npos)
      << run.err;
}

TEST_F(ToolCheck, RefusesADamagedMasterWithoutTouchingIt) {
  make_master_with_damaged_page(kMasterPath);
  const ToolRun run = check();
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("税率マスタではないか、壊れています"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace rlz::testing
