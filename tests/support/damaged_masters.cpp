/*
 * Puts unusable or locked masters on disk, mostly by writing a real master with write_master() and
 * then spoiling it through raw file operations, SQL on a second connection or changed permissions.
 * Where the state lies on disk alone, the builder returns an empty OtherConnection. The builders
 * that lock the master return the connection that holds the lock, so the lock lasts only while the
 * caller keeps it. Those that need a leftover log close their connection without a checkpoint.
 */
#include "support/damaged_masters.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/files/local/indexed_schema.h"
#include "support/master_file.h"

namespace rlz::testing {
namespace {

constexpr std::size_t kPageSize = 4096;

// Opening creates the file when it is missing, which the builders that start from nothing rely on.
// The handle gets its owner even after a failed open, since SQLite wants it closed then too.
OtherConnection connect(const std::filesystem::path& path) {
  sqlite3* connection = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &connection), SQLITE_OK);
  return OtherConnection(connection);
}

// A failed assertion leaves this function only: the builder that called it goes on, with the
// failure recorded.
void run_sql(sqlite3* connection, const std::string& sql) {
  ASSERT_EQ(sqlite3_exec(connection, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(connection);
}

std::string random_bytes(std::size_t count) {
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(630);
  std::string bytes(count, '\0');
  for (auto& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);
}

// A master of 3000 records, large enough that a page in its middle holds only records.
void write_large_master(const std::filesystem::path& path) {
  std::vector<std::string> records;
  for (int code = 0; code < 3000; ++code) {
    // Four digits and the terminating null: code 7 becomes "0007".
    char key[5];
    std::snprintf(key, sizeof key, "%04d", code);
    records.push_back(master_record(key, "CATEGORY-" + std::string(key), "00500", "S"));
  }
  write_master(path, records);
}

const std::vector<std::string> kOneRecord = {master_record("0100", "KEPT", "00500", "K")};

// An SQL literal of the bytes.
std::string blob_sql(std::string_view bytes) {
  std::string literal = "x'";
  for (const char byte : bytes) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    // Each byte gives two digits, high half first: 0x4B becomes "4B". Without the cast to unsigned
    // char, a byte from 0x80 up could be negative and index outside the digits.
    literal += kDigits[static_cast<unsigned char>(byte) >> 4];
    literal += kDigits[static_cast<unsigned char>(byte) & 0xF];
  }
  return literal + "'";
}

void take_write_permission(const std::filesystem::path& path) {
  using std::filesystem::perms;
  // Only the write bits go; the read bits stay as they were.
  std::filesystem::permissions(path, perms::owner_write | perms::group_write | perms::others_write,
                               std::filesystem::perm_options::remove);
}

// A master holding 0100 with its log and shared-memory index beside it, as a program that
// crashed leaves them: its write of 0200 is in the log only.
void write_master_with_log(const std::filesystem::path& path) {
  write_master(path, kOneRecord);
  OtherConnection other = connect(path);
  // Without this setting, the last connection to close would copy the log into the master and
  // delete it, and 0200 would no longer be in the log only.
  sqlite3_db_config(other.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  run_sql(other.get(), insert_sql("0200"));
}

}  // namespace

std::string record_sql(std::string_view key) {
  std::string record(key);
  // A four-byte key is followed by 46 zero bytes.
  record.resize(50, '\0');
  return blob_sql(record);
}

// The record begins with the same key that goes into the key column, so the two agree. The text
// has no closing semicolon; callers that join statements add their own.
std::string insert_sql(std::string_view key) {
  return "INSERT INTO records VALUES(" + blob_sql(key) + ", " + record_sql(key) + ")";
}

OtherConnection make_empty_file(const std::filesystem::path& path) {
  write_bytes(path, "");
  return {};
}

OtherConnection make_random_bytes(const std::filesystem::path& path) {
  write_bytes(path, random_bytes(2 * kPageSize));
  return {};
}

OtherConnection make_truncated_master(const std::filesystem::path& path) {
  write_large_master(path);
  std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
  return {};
}

OtherConnection make_master_with_damaged_page(const std::filesystem::path& path) {
  write_large_master(path);
  std::string bytes = file_bytes(path);
  // Dividing and multiplying again rounds the middle down to the start of a page. With 41 pages,
  // half of 167936 is 83968, which becomes 81920, the start of page index 20. The replacement is
  // as long as what it replaces, so the file keeps its size.
  bytes.replace(bytes.size() / 2 / kPageSize * kPageSize, kPageSize, random_bytes(kPageSize));
  write_bytes(path, bytes);
  return {};
}

OtherConnection make_directory(const std::filesystem::path& path) {
  std::filesystem::create_directory(path);
  return {};
}

OtherConnection make_foreign_database(const std::filesystem::path& path) {
  // The temporary connection lives until the end of this statement: it is open while the SQL runs
  // and closed before the function returns.
  run_sql(connect(path).get(),
          "CREATE TABLE accounts(id INTEGER, name TEXT); INSERT INTO accounts VALUES(1, 'kept');");
  return {};
}

OtherConnection make_ours_of_another_shape(const std::filesystem::path& path) {
  run_sql(connect(path).get(), "PRAGMA application_id = " + std::to_string(files::kApplicationId) +
                                   "; CREATE TABLE records(key BLOB, record BLOB, added TEXT);"
                                   "INSERT INTO records VALUES('0100', 'x', 'kept');");
  return {};
}

OtherConnection hold_master(const std::filesystem::path& path) {
  OtherConnection holder = connect(path);
  // The windows' own events hold the master for moments only.
  sqlite3_busy_timeout(holder.get(), 5000);
  // IMMEDIATE takes the write lock now. A plain BEGIN would take none until the first statement
  // that needs it, and the master would still be free when the test tries it.
  run_sql(holder.get(), "BEGIN IMMEDIATE");
  return holder;
}

OtherConnection make_damaged_master_with_log(const std::filesystem::path& path) {
  make_master_with_damaged_page(path);
  // Left as a process that crashed leaves it: its last change still in the log only.
  OtherConnection other = connect(path);
  sqlite3_db_config(other.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // 9999 sorts after the keys 0000 to 2999, so the insert heads for the end of the key order and
  // not for the middle, where the damage is.
  run_sql(other.get(), insert_sql("9999"));
  return {};
}

OtherConnection make_log_without_its_master(const std::filesystem::path& path) {
  write_master(path, {});
  {
    OtherConnection other = connect(path);
    sqlite3_db_config(other.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    run_sql(other.get(), insert_sql("0100"));
  }
  // The connection has to be closed by now, which the inner block sees to. Only the master itself
  // is removed; the -wal beside it stays.
  std::filesystem::remove(path);
  return {};
}

// The inserted records are 50 bytes long, four digits and 46 spaces. The journal is copied into
// memory while the transaction is open and written back once the master is gone.
OtherConnection make_journal_without_its_master(const std::filesystem::path& path) {
  write_master(path, {});
  const std::filesystem::path journal = path.string() + "-journal";
  std::string hot_journal;
  {
    OtherConnection other = connect(path);
    // A tiny cache spills the transaction's pages into the file before it commits, so the
    // journal on disk is hot: it holds the pages that a rollback would put back.
    run_sql(other.get(),
            "PRAGMA journal_mode = DELETE; PRAGMA cache_size = 1; BEGIN;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
            "INSERT INTO records SELECT CAST(printf('%04d', i) AS BLOB),"
            " CAST(printf('%04d%46s', i, '') AS BLOB) FROM n;");
    // This must come before the rollback, which deletes the journal in this mode.
    hot_journal = file_bytes(journal);
    run_sql(other.get(), "ROLLBACK");
  }
  std::filesystem::remove(path);
  write_bytes(journal, hot_journal);
  return {};
}

OtherConnection make_master_of_earlier_version(const std::filesystem::path& path,
                                               const std::string& edit) {
  OtherConnection connection = connect(path);
  // The edit runs last, so it finds both records in place. The connection closes on return in the
  // ordinary way, with no setting that would hold back the log.
  run_sql(connection.get(), "PRAGMA application_id = " + std::to_string(files::kApplicationId) +
                                "; " + std::string(files::kCreateTableOfEarlierVersions) +
                                "; PRAGMA journal_mode = WAL; " + insert_sql("0100") + "; " +
                                insert_sql("0999") + "; " + edit);
  return {};
}

OtherConnection make_master_with_key_not_its_record(const std::filesystem::path& path) {
  // The blobs are the ASCII digits of the keys: x'30393939' is 0999 and x'30313032' is 0102. Only
  // the key column changes.
  return make_master_of_earlier_version(
      path, "UPDATE records SET key = x'30313032' WHERE key = x'30393939'");
}

OtherConnection make_master_held_exclusively(const std::filesystem::path& path) {
  write_master(path, kOneRecord);
  OtherConnection holder = connect(path);
  // The locking mode comes first because in WAL mode BEGIN EXCLUSIVE alone still lets other
  // connections read.
  run_sql(holder.get(), "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE");
  return holder;
}

OtherConnection make_locked_master(const std::filesystem::path& path) {
  write_master(path, kOneRecord);
  // Unlike the exclusive variant, this lock stops other writers while readers can still get in.
  return hold_master(path);
}

OtherConnection make_master_without_write_permission(const std::filesystem::path& path) {
  write_master(path, kOneRecord);
  take_write_permission(path);
  return {};
}

OtherConnection make_log_without_write_permission(const std::filesystem::path& path) {
  write_master_with_log(path);
  // The permission goes only after the writing connection has closed, and the master itself stays
  // writable.
  take_write_permission(path.string() + "-wal");
  return {};
}

OtherConnection make_index_without_write_permission(const std::filesystem::path& path) {
  write_master_with_log(path);
  take_write_permission(path.string() + "-shm");
  return {};
}

OtherConnection make_index_a_directory(const std::filesystem::path& path) {
  write_master(path, kOneRecord);
  // The directory takes the name SQLite uses for its shared-memory index, so no index file can be
  // made there. A file already bearing that name would make this call throw.
  std::filesystem::create_directory(path.string() + "-shm");
  return {};
}

OtherConnection make_master_in_directory_without_write_permission(
    const std::filesystem::path& path) {
  write_master(path, kOneRecord);
  // A bare file name has an empty parent path, which stands for the current directory. Without
  // write permission there, no -wal or -shm file can be created beside the master.
  take_write_permission(path.parent_path().empty() ? "." : path.parent_path());
  return {};
}

}  // namespace rlz::testing
