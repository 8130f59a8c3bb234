// The change history as the record-file services keep it: every add, replace and delete of the
// window's program (which works through the indexed file, as here) and of rlz630-master, in the
// same transaction as the change. CTest runs them on each record manager.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <filesystem>

#include "data/zr_record.h"
#include "platform/files/indexed_file.h"
#include "platform/files/record_managers.h"
#include "support/child_process.h"
#include "support/cp932.h"
#include "support/master_file.h"
#include "support/scratch_directory.h"
#include "support/test_server.h"
#include "tool/tool_run.h"

namespace rlz::testing {
namespace {

using files::Condition;
using files::OpenMode;

// A record area and status item with the indexed file that works on them. The file is built from
// the two arrays, so it must stay declared after them.
struct Master {
  std::array<char, 50> record{};
  std::array<char, 2> status{'0', '0'};
  files::IndexedFile file{{50, 0, 4}, record, status};

  // Fills the area that the next write or rewrite takes its record from. `bytes` may hold at most
  // 50 characters; a shorter string leaves the rest of the previous record in place.
  void put(const std::string& bytes) { std::copy(bytes.begin(), bytes.end(), record.begin()); }
};

std::vector<files::RecordChange> history_of(const std::filesystem::path& path) {
  std::vector<files::RecordChange> changes;
  const auto outcome =
      files::read_change_history(name_item_of(path), data::ZrRec::kLayout, changes);
  // A gtest ASSERT cannot be used in a function that returns a value, so a failed read is reported
  // here and the caller goes on with what `changes` holds.
  EXPECT_TRUE(outcome.ok()) << outcome.detail;
  return changes;
}

// Starts a test with an empty master in a fresh current directory. A null server_ means that the
// master is an SQLite file; otherwise it lies in the schema that server_ owns, and the helpers
// that tamper with the history choose their SQL by the same pointer.
class ChangeHistory : public ::testing::Test {
 protected:
  void SetUp() override {
    if (server_ && !server_->available()) GTEST_SKIP() << "the test cluster is not there";
    std::filesystem::create_directory("DATA");
    write_master(kMasterPath, {});
  }

  // The master as a file made before there was a history.
  void drop_history() {
    if (server_) {
      // The table name needs no schema: the connection's search_path leads to this test's own.
      server_->run("DROP TABLE rlz630_history");
      return;
    }
    sqlite3* connection = nullptr;
    ASSERT_EQ(sqlite3_open(kMasterPath.c_str(), &connection), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(connection, "DROP TABLE history", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(connection);
  }

  // The record before change `number` in the history cut to 49 bytes, as a damaged or forged
  // history would hold it.
  void cut_record_before(int number) {
    const std::string change = std::to_string(number);
    if (server_) {
      // Only the stored copy in the history loses its last byte; the change keeps its number, and
      // the master's current record is untouched.
      server_->run(
          "UPDATE rlz630_history SET record_before = substring(record_before from 1 for 49)"
          " WHERE change = " +
          change);
      return;
    }
    sqlite3* connection = nullptr;
    ASSERT_EQ(sqlite3_open(kMasterPath.c_str(), &connection), SQLITE_OK);
    const std::string sql =
        "UPDATE history SET before = substr(before, 1, 49) WHERE change = " + change;
    ASSERT_EQ(sqlite3_exec(connection, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(connection);
  }

  ScratchDirectory scratch_;
  std::unique_ptr<ServerSchema> server_ =
      masters_on_server() ? std::make_unique<ServerSchema>() : nullptr;
  // The five digits are a rate with two decimals: 01000 is 10.00 and 00800 is 8.00. So importing a
  // rate of 10 gives first_ and replacing it with 8 gives second_, as the tests of the tool rely
  // on.
  const std::string first_ = master_record("0102", cp932("課税売上"), "01000", cp932("課"));
  const std::string second_ = master_record("0102", cp932("課税売上"), "00800", cp932("課"));
};

TEST_F(ChangeHistory, RecordsEveryAddReplaceAndDeleteWithTheRecordBeforeAndAfter) {
  Master window;
  ASSERT_EQ(window.file.open(OpenMode::kInputOutput, name_item_of(kMasterPath)), Condition::kNone);
  window.put(first_);
  ASSERT_EQ(window.file.write(), Condition::kNone);
  // Ends the first event here, while the rewrite and the erase below get no end_event: their
  // changes must be in the history once close() has returned.
  window.file.end_event();
  window.put(second_);
  ASSERT_EQ(window.file.rewrite(), Condition::kNone);
  ASSERT_EQ(window.file.erase(), Condition::kNone);
  window.file.close();

  const auto changes = history_of(kMasterPath);
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0].key, "0102");
  EXPECT_EQ(changes[0].before, std::nullopt);
  EXPECT_EQ(changes[0].after, first_);
  EXPECT_EQ(changes[1].before, first_);
  EXPECT_EQ(changes[1].after, second_);
  EXPECT_EQ(changes[2].before, second_);
  EXPECT_EQ(changes[2].after, std::nullopt);
  // The changes were made in the test's own process, hence this name; those made through the tool
  // appear under rlz630-master.
  EXPECT_EQ(changes[0].program, "tool_tests");
  EXPECT_FALSE(changes[0].user.empty());
  EXPECT_FALSE(changes[0].host.empty());
  EXPECT_LT(changes[0].number, changes[2].number);
}

TEST_F(ChangeHistory, AKilledEventLeavesNeitherItsChangeNorItsHistory) {
  // The child commits the add with end_event and then stops with the rewrite still open. Killing
  // it there must undo the rewrite and its history row together, leaving one change and first_ in
  // the master.
  ChildProcess window([this](ChildProcess& self) {
    Master master;
    if (master.file.open(OpenMode::kInputOutput, name_item_of(kMasterPath)) != Condition::kNone) {
      // Leaves the child at once, without running static destructors or atexit handlers.
      std::_Exit(1);
    }
    master.put(first_);
    (void)master.file.write();
    master.file.end_event();
    master.put(second_);
    (void)master.file.rewrite();
    self.reached();  // the second change made, not committed
    self.wait_for_go();
  });
  // Without this wait the kill could come before the rewrite, or even before the add was
  // committed, and the test would prove nothing.
  window.wait_until_reached();
  window.kill_hard();

  const auto changes = history_of(kMasterPath);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].after, first_);
  EXPECT_EQ(read_master(kMasterPath).at("0102"), first_);
}

TEST_F(ChangeHistory, AnOlderMasterGainsItsHistoryAtItsFirstOpenForWritingOnly) {
  drop_history();
  const std::string before = file_bytes(kMasterPath);

  // Opening for input must neither fail for want of a history nor create one: the history reads as
  // empty and the file keeps its bytes.
  Master reader;
  ASSERT_EQ(reader.file.open(OpenMode::kInput, name_item_of(kMasterPath)), Condition::kNone);
  reader.file.close();
  EXPECT_TRUE(history_of(kMasterPath).empty());
  EXPECT_EQ(file_bytes(kMasterPath), before);

  // Opening for input and output adds the history before the first write, so that this very write
  // is already recorded as its one change.
  Master window;
  ASSERT_EQ(window.file.open(OpenMode::kInputOutput, name_item_of(kMasterPath)), Condition::kNone);
  window.put(first_);
  ASSERT_EQ(window.file.write(), Condition::kNone);
  window.file.close();
  EXPECT_EQ(history_of(kMasterPath).size(), 1u);
}

TEST_F(ChangeHistory, TheToolShowsTheHistoryAndUndoesAChangeUnlessTheRecordChangedSince) {
  // The add becomes change 1 and the replacement change 2, the numbers that the undo commands
  // below refer to.
  ASSERT_EQ(run_tool({"import"}, "0102,課税売上,課,10\n").status, 0);
  ASSERT_EQ(run_tool({"import", "--replace"}, "0102,課税売上,課,8\n").status, 0);

  const ToolRun csv = run_tool({"history", "--csv", "--code", "0102"});
  EXPECT_EQ(csv.status, 0) << csv.err;
  // The three columns before the change (name, symbol, rate) come ahead of the three after it. An
  // add has no earlier record, so its first three are empty.
  EXPECT_NE(csv.out.find(",rlz630-master,0102,追加,,,,課税売上,課,10.00\r\n"), std::string::npos)
      << csv.out;
  EXPECT_NE(csv.out.find(",rlz630-master,0102,置換,課税売上,課,10.00,課税売上,課,8.00\r\n"),
            std::string::npos)
      << csv.out;

  // Change 1 left the rate at 10.00, but change 2 has made it 8.00 since; undoing change 1 now
  // would silently lose change 2.
  ToolRun run = run_tool({"undo", "1"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("コード 0102 は変更 1 の後にも変わっている"), std::string::npos)
      << run.err;

  run = run_tool({"undo", "99"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("変更番号 99 は変更履歴にありません"), std::string::npos) << run.err;

  // The record still is as change 2 left it, so its earlier state, first_, comes back.
  run = run_tool({"undo", "2"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_master(kMasterPath).at("0102"), first_);
  const auto changes = history_of(kMasterPath);
  ASSERT_EQ(changes.size(), 3u);  // the undo is a change of its own
  EXPECT_EQ(changes[2].after, first_);

  // What counts is the record's content, not whether later changes exist: changes 2 and 3 cancel
  // out. Change 1 was an add, so undoing it deletes the record and empties the master.
  EXPECT_EQ(run_tool({"undo", "1"}).status, 0);  // now the record is as change 1 left it
  EXPECT_TRUE(read_master(kMasterPath).empty());
}

// A history whose last number is the largest there can be cannot take another change: SQLite
// would number it at random, so the change is refused as one on a damaged master.
TEST(LocalChangeHistory, RefusesAChangeWhoseNumberCouldNotFollowTheLastOne) {
  ScratchDirectory scratch;
  std::filesystem::create_directory("DATA");
  write_master(kMasterPath, {master_record("0102", "a", "00100", "a")});
  sqlite3* connection = nullptr;
  ASSERT_EQ(sqlite3_open(kMasterPath.c_str(), &connection), SQLITE_OK);
  // The number is 2^63 - 1, the largest rowid SQLite has. The other columns are copied from the
  // existing history, so that the number alone sets the new row apart.
  ASSERT_EQ(sqlite3_exec(connection,
                         "INSERT INTO history(change, at, user, host, program, key, before, after) "
                         "SELECT 9223372036854775807, at, user, host, program, key, before, after "
                         "FROM history",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(connection);
  // Taken after the row was planted, so that the comparison below shows whether the import itself
  // added one.
  const auto before = history_of(kMasterPath);

  const ToolRun run = run_tool({"import"}, "0103,b,b,1\n");
  // A damaged master gives status 3, unlike the 1 of an undo that is turned down.
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("壊れています"), std::string::npos) << run.err;
  EXPECT_EQ(history_of(kMasterPath).size(), before.size());
  // The record must be missing as well as its history row, since both belong to one transaction.
  EXPECT_EQ(read_master(kMasterPath).count("0103"), 0u);
}

TEST_F(ChangeHistory, UndoRefusesARecordBeforeThatImportWouldRefuse) {
  ASSERT_EQ(run_tool({"import"}, "0102,課税売上,課,10\n").status, 0);
  ASSERT_EQ(run_tool({"import", "--replace"}, "0102,課税売上,課,8\n").status, 0);
  // The current record still equals what change 2 left, so the test for later changes lets the
  // undo pass; it is the 49-byte record to be restored that gets it refused, and second_ stays.
  cut_record_before(2);
  const ToolRun run = run_tool({"undo", "2"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("変更 2 で戻すレコードは使えません"), std::string::npos) << run.err;
  EXPECT_EQ(read_master(kMasterPath).at("0102"), second_);
}

}  // namespace
}  // namespace rlz::testing
