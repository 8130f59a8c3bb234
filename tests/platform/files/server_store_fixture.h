#pragma once

// What the server record manager's tests share: a file made on the test run's server, and the
// records and change history as another workstation sees them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/server/server_store.h"
#include "support/test_server.h"

namespace rlz::files {

inline constexpr std::size_t kLength = 50;
inline constexpr std::string_view kName = "DATA/S0000ZR.DAT";

inline std::vector<char> record_of(std::string_view key, char fill) {
  std::vector<char> record(kLength, fill);
  std::copy(key.begin(), key.end(), record.begin());
  return record;
}

inline std::span<const char> bytes(std::string_view text) { return {text.data(), text.size()}; }

class ServerStore : public rlz::testing::ServerTest {
 protected:
  OpenedStore open(OpenMode mode, std::string_view name = kName) {
    return open_server_store(name, mode);
  }

  // A new file holding a record under each key, each filled with `fill`.
  std::unique_ptr<RecordStore> make_file(std::initializer_list<std::string_view> keys,
                                         char fill = 'a', std::string_view name = kName) {
    OpenedStore opened = open(OpenMode::kOutput, name);
    EXPECT_EQ(opened.outcome.status, FileStatus::kOk) << opened.outcome.detail;
    if (!opened.store) return nullptr;
    for (const auto key : keys) {
      EXPECT_TRUE(opened.store->insert(bytes(key), record_of(key, fill)).ok());
    }
    EXPECT_TRUE(opened.store->end_event().ok());
    return std::move(opened.store);
  }

  // The record under `key` as another workstation sees it; empty when there is none.
  std::string stored(std::string_view key, std::string_view name = kName) {
    OpenedStore opened = open(OpenMode::kInput, name);
    if (!opened.store) return "(not open)";
    std::vector<char> found_key;
    std::vector<char> found_record;
    const Outcome outcome =
        opened.store->find(StartRelation::kEqual, bytes(key), found_key, found_record);
    opened.store->end_event();
    if (!outcome.ok()) return {};
    return {found_record.begin(), found_record.end()};
  }

  // The first field of the first row of `sql`'s answer, as another workstation gets it.
  std::string answer_of(const std::string& sql) {
    auto connection = connect_as();
    PGresult* result = PQexec(connection.get(), sql.c_str());
    std::string answer = PQntuples(result) > 0 ? PQgetvalue(result, 0, 0) : "(no answer)";
    PQclear(result);
    return answer;
  }

  bool tables_exist(std::string_view table = "rlz630_files") {
    return answer_of("SELECT to_regclass('" + std::string(table) + "') IS NOT NULL") == "t";
  }

  // The change history: the key of each line, with the 11th byte of the record before and after
  // it ('-' for none), oldest first.
  std::string history() {
    return answer_of(
        "SELECT string_agg(encode(key, 'escape') || ':' ||"
        " coalesce(encode(substr(record_before, 11, 1), 'escape'), '-') ||"
        " coalesce(encode(substr(record_after, 11, 1), 'escape'), '-'), ' ' ORDER BY change)"
        " FROM rlz630_history");
  }
};

}  // namespace rlz::files
