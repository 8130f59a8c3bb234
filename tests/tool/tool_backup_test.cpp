/*
 * Runs the tool's backup, restore and list commands on a small master in a scratch directory and
 * judges them by exit status, message text and the files they leave. A test reads the expected
 * records or bytes before the command and compares them afterwards, so a refusal has to leave the
 * old content in place. The restore tests look in DATA for the master that was moved aside. Raw
 * SQLite connections prepare what the commands must cope with: an unfinished transaction on disk,
 * or a particular journal mode.
 */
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

// Every master in the directory kept aside by a restore.
std::vector<std::filesystem::path> masters_kept_aside() {
  std::vector<std::filesystem::path> aside;
  for (const auto& entry : std::filesystem::directory_iterator("DATA")) {
    const std::string name = entry.path().filename().string();
    // The text after the prefix is left open, so the files are found by prefix. SQLite's companion
    // files share that prefix and are skipped, so the size of the result counts databases.
    // Directory order is unspecified, so callers assert a size of one before they use front().
    if (name.starts_with("S0000ZR.DAT.before-restore-") && !name.ends_with("-wal") &&
        !name.ends_with("-shm") && !name.ends_with("-journal")) {
      aside.push_back(entry.path());
    }
  }
  return aside;
}

// Without SQLITE_OPEN_CREATE a wrong path is an error and does not quietly become a new empty
// database. The error then shows up in the first statement run on the connection.
OtherConnection connect_to(const std::filesystem::path& path) {
  sqlite3* connection = nullptr;
  sqlite3_open_v2(path.c_str(), &connection, SQLITE_OPEN_READWRITE, nullptr);
  return OtherConnection(connection);
}

// A failed ASSERT returns from this helper alone: the test is marked failed, but its body goes on.
void run_sql_on(const std::filesystem::path& path, const std::string& sql) {
  OtherConnection connection = connect_to(path);
  ASSERT_EQ(sqlite3_exec(connection.get(), sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(connection.get());
}

// The master as a writer killed half-way through a transaction in rollback-journal mode leaves
// it: some of the transaction's pages already in the file, the pages they replaced in the
// journal beside it.
void leave_hot_journal(const std::filesystem::path& path) {
  const std::filesystem::path journal = path.string() + "-journal";
  // A database in WAL mode writes no rollback journal, so the mode is changed before the
  // transaction starts.
  run_sql_on(path, "PRAGMA journal_mode = DELETE");
  std::string half_written;
  std::string hot_journal;
  {
    OtherConnection writer = connect_to(path);
    // With a cache of one page SQLite has to spill changed pages into the file before any commit,
    // after saving the old pages in the journal. The query makes 2000 records, 1000 to 2999, each
    // with a 4-byte key and a 50-byte record: four digits and 46 spaces.
    ASSERT_EQ(sqlite3_exec(writer.get(),
                           "PRAGMA cache_size = 1; BEGIN;"
                           "WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < 2999) INSERT INTO records SELECT CAST(CAST(i AS TEXT) AS BLOB),"
                           " CAST(printf('%04d%46s', i, '') AS BLOB) FROM n",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(writer.get());
    // Both files are copied while the transaction is still open, because the rollback below
    // restores the file and deletes the journal.
    half_written = file_bytes(path);
    hot_journal = file_bytes(journal);
    sqlite3_exec(writer.get(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
  // The copies go back after the writer's scope has ended. Written earlier, they would be changed
  // again by the rollback.
  write_file(path, half_written);
  write_file(journal, hot_journal);
}

class ToolBackup : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory("DATA");
    write_master(kMasterPath, {master_record("0102", cp932("課税売上"), "01000", cp932("課"))});
  }

  // As a member it is constructed before SetUp makes DATA by a relative path, and it lasts until
  // the test is over.
  ScratchDirectory scratch_;
};

TEST_F(ToolBackup, CopiesTheCommittedMasterWhileAWindowIsWriting) {
  // The connection stays in scope to the end of the test, so the backup and both reads happen
  // while it is held. The integrity check adds that the copy is a consistent database and not just
  // readable records.
  const OtherConnection window = hold_master(kMasterPath);
  const ToolRun run = run_tool({"backup", "copy.DAT"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_master("copy.DAT"), read_master(kMasterPath));
  EXPECT_EQ(integrity_check("copy.DAT"), "ok");
}

TEST_F(ToolBackup, RefusesATargetThatExistsOrIsADirectory) {
  // The text serves as a marker: if the tool opened the target for writing before refusing, it
  // would be lost.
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
  // The import adds 0103 after the backup, so the backup holds one record and the current master
  // two. Without that difference a restore that did nothing would pass.
  ASSERT_EQ(run_tool({"import"}, "0103,later,l,1\n").status, 0);
  const auto replaced = read_master(kMasterPath);

  const ToolRun run = run_tool({"restore", "copy.DAT"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_master(kMasterPath), backed_up);
  const auto aside = masters_kept_aside();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(read_master(aside.front()), replaced);
}

TEST_F(ToolBackup, RestoreRefusesAFileThatIsNoMaster) {
  write_file("notes.txt", "not a master");
  // Raw bytes are compared here, which is stricter than comparing records: a refused restore may
  // not even rewrite the file with equal content.
  const std::string before = file_bytes(kMasterPath);
  const ToolRun run = run_tool({"restore", "notes.txt"});
  EXPECT_EQ(run.status, 4);
  EXPECT_NE(run.err.find("notes.txt は戻せません"), std::string::npos) << run.err;
  EXPECT_EQ(file_bytes(kMasterPath), before);
}

TEST_F(ToolBackup, RestoreTakesAHotJournalAsideWithTheMasterItBelongsTo) {
  // Three states are kept apart: the backup has 0103 as "later" at rate 1, the committed master
  // has it as "latest" at rate 2, and the file on disk also holds part of an uncommitted insert.
  // The committed records are read before the journal is planted.
  ASSERT_EQ(run_tool({"import"}, "0103,later,l,1\n").status, 0);
  ASSERT_EQ(run_tool({"backup", "copy.DAT"}).status, 0);
  ASSERT_EQ(run_tool({"import", "--replace"}, "0103,latest,l,2\n").status, 0);
  const auto replaced = read_master(kMasterPath);
  leave_hot_journal(kMasterPath);

  const ToolRun run = run_tool({"restore", "copy.DAT"});
  EXPECT_EQ(run.status, 0) << run.err;
  // A journal left at this name would be taken for the restored master's own, and SQLite would
  // roll old pages of the replaced master into it.
  EXPECT_FALSE(std::filesystem::exists(kMasterPath.string() + "-journal"));
  EXPECT_EQ(read_master(kMasterPath), read_master("copy.DAT"));
  EXPECT_EQ(integrity_check(kMasterPath), "ok");
  const auto aside = masters_kept_aside();
  ASSERT_EQ(aside.size(), 1u);
  // Opened for writing, the master kept aside rolls its own journal back: the half transaction
  // is gone.
  run_sql_on(aside.front(), "SELECT count(*) FROM records");
  EXPECT_EQ(read_master(aside.front()), replaced);
}

class ToolRestoreWhileOpen : public ToolBackup, public ::testing::WithParamInterface<const char*> {};

TEST_P(ToolRestoreWhileOpen, RefusesWhileAWindowHasTheMasterOpen) {
  ASSERT_EQ(run_tool({"backup", "copy.DAT"}).status, 0);
  run_sql_on(kMasterPath, std::string("PRAGMA journal_mode = ") + GetParam());
  // Read after the mode change, since moving into or out of WAL rewrites the file's header.
  const std::string before = file_bytes(kMasterPath);
  std::array<char, 50> record{};
  std::array<char, 2> status{'0', '0'};
  files::IndexedFile window({50, 0, 4}, record, status);
  ASSERT_EQ(window.open(files::OpenMode::kInputOutput, kMasterPath.string()),
            files::Condition::kNone);
  const ToolRun run = run_tool({"restore", "copy.DAT"});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("画面か他のプログラムが開いています"), std::string::npos) << run.err;
  EXPECT_EQ(file_bytes(kMasterPath), before);
  EXPECT_TRUE(masters_kept_aside().empty());
  // The file is closed only after the checks, so it is open during the whole restore attempt.
  window.close();
}

// An idle SQLite connection holds no lock on the database file in the three rollback modes, so a
// lock conflict alone would not reveal the open window there. WAL keeps its state in companion
// files, which makes it a case of its own.
INSTANTIATE_TEST_SUITE_P(JournalModes, ToolRestoreWhileOpen,
                         ::testing::Values("WAL", "DELETE", "TRUNCATE", "PERSIST"));

TEST_F(ToolBackup, ListWritesAnA4PdfWithTheFontEmbedded) {
  const ToolRun run = run_tool({"list", "--pdf", "list.pdf"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string pdf = file_bytes("list.pdf");
  // On failure only the first 16 bytes are printed, to keep binary data out of the test log.
  EXPECT_TRUE(pdf.starts_with("%PDF")) << pdf.substr(0, 16);
  EXPECT_NE(pdf.find("FontFile2"), std::string::npos);  // an embedded TrueType font
}

}  // namespace
}  // namespace rlz::testing
