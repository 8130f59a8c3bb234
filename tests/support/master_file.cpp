/*
 * Writes and reads masters through the program's own record manager, so the same helpers serve
 * local files and the server. Records pass through one 50-byte buffer that the open file is bound
 * to: it is filled before each write and copied out after each read. The integrity check and the
 * raw bytes bypass the record manager and go to the local file directly.
 */
#include "support/master_file.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <fstream>
#include <iterator>

#include "platform/files/indexed_file.h"
#include "support/test_server.h"

namespace rlz::testing {
namespace {

std::string padded(std::string_view text, std::size_t width) {
  // Counts bytes: "S" at width 2 becomes "S ", and "ABC" is cut to "AB".
  std::string field(text.substr(0, width));
  field.resize(width, ' ');
  return field;
}

// The file is declared last because it is built on the two buffers, which must be initialised
// before it and live as long as it does.
struct MasterConnection {
  std::array<char, 50> record{};
  std::array<char, 2> status{'0', '0'};
  files::IndexedFile file{{50, 0, 4}, record, status};
};

}  // namespace

std::string name_item_of(const std::filesystem::path& path) {
  return path.string() + (masters_on_server() ? ",BTRV" : "");
}

std::string master_record(std::string_view code, std::string_view name, std::string_view rate,
                          std::string_view symbol, std::string_view reserved) {
  // These fields take 4 + 20 + 5 + 2 = 31 bytes, and the reserved part brings the record to 50. A
  // shorter reserved part is filled up with zero bytes.
  std::string record = padded(code, 4) + padded(name, 20) + padded(rate, 5) + padded(symbol, 2);
  record += reserved.substr(0, 19);
  record.resize(50, '\0');
  return record;
}

void write_master(const std::filesystem::path& path, const std::vector<std::string>& records) {
  MasterConnection master;
  ASSERT_EQ(master.file.open(files::OpenMode::kOutput, name_item_of(path)),
            files::Condition::kNone);
  for (const auto& record : records) {
    // A record must be exactly 50 bytes long: a shorter one would leave the end of the previous
    // record in the buffer, and a longer one would run past it.
    std::copy(record.begin(), record.end(), master.record.begin());
    ASSERT_EQ(master.file.write(), files::Condition::kNone) << record.substr(0, 4);
  }
  master.file.close();
}

std::map<std::string, std::string> read_master(const std::filesystem::path& path) {
  MasterConnection master;
  std::map<std::string, std::string> records;
  if (master.file.open(files::OpenMode::kInput, name_item_of(path)) != files::Condition::kNone) {
    ADD_FAILURE() << "cannot open " << path;
    return records;
  }
  // A key of zero bytes sorts before any key of digits, so the start finds the first record. In an
  // empty master the start finds nothing, and the map stays empty.
  master.record.fill('\0');
  if (master.file.start(files::StartRelation::kNotLess) == files::Condition::kNone) {
    while (master.file.read_next() == files::Condition::kNone) {
      records.emplace(std::string(master.record.data(), 4), std::string(master.record.data(), 50));
    }
  }
  master.file.close();
  return records;
}

std::string integrity_check(const std::filesystem::path& path) {
  sqlite3* connection = nullptr;
  std::string verdict;
  if (sqlite3_open_v2(path.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(connection, "PRAGMA integrity_check", -1, &check, nullptr) ==
        SQLITE_OK) {
      // One row "ok", or one row per problem found.
      while (sqlite3_step(check) == SQLITE_ROW) {
        if (!verdict.empty()) verdict += "; ";
        verdict += reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
      }
    }
    sqlite3_finalize(check);
  }
  // Nothing was collected, so opening, preparing or the first step failed. The message belongs to
  // the connection and must be copied before it closes.
  if (verdict.empty()) verdict = sqlite3_errmsg(connection);
  sqlite3_close(connection);
  return verdict;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace rlz::testing
