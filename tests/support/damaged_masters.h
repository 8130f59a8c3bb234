#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

// Things other than a usable master, put under a master's name by the tests of the record files
// and of the whole program.
namespace rlz::testing {

struct SqliteCloser {
  void operator()(sqlite3* connection) const { sqlite3_close_v2(connection); }
};
// A connection of another program that a variant keeps open while the master is tried.
using OtherConnection = std::unique_ptr<sqlite3, SqliteCloser>;

// Something other than a usable master, put under the master's name.
struct MasterVariant {
  std::string_view name;
  OtherConnection (*make)(const std::filesystem::path& path);
};

inline void PrintTo(const MasterVariant& variant, std::ostream* out) { *out << variant.name; }

// SQL for a 50-byte record of zero bytes after its key, as a blob literal, and for adding it.
std::string record_sql(std::string_view key);
std::string insert_sql(std::string_view key);

OtherConnection make_empty_file(const std::filesystem::path& path);
OtherConnection make_random_bytes(const std::filesystem::path& path);
// A master of 3000 records cut to half its length.
OtherConnection make_truncated_master(const std::filesystem::path& path);
// A master of 3000 records whose middle page is overwritten with random bytes.
OtherConnection make_master_with_damaged_page(const std::filesystem::path& path);
OtherConnection make_directory(const std::filesystem::path& path);
// An SQLite database of another program.
OtherConnection make_foreign_database(const std::filesystem::path& path);
// A database that carries our application id and a records table with our two columns, but one
// more column and no unique key: every statement of ours would run on it.
OtherConnection make_ours_of_another_shape(const std::filesystem::path& path);
// The damaged master above with a -wal that holds a change not yet written into the file.
OtherConnection make_damaged_master_with_log(const std::filesystem::path& path);
// No master, only the -wal of one that was removed while its log still held its last change
// (the write of 0100).
OtherConnection make_log_without_its_master(const std::filesystem::path& path);
// No master, only the hot rollback journal of one that was removed in the middle of a
// transaction in rollback-journal mode.
OtherConnection make_journal_without_its_master(const std::filesystem::path& path);
// A master as earlier versions made it, without the rule that binds keys to records, holding
// 0100 and 0999 and then changed by hand with the SQL `edit`.
OtherConnection make_master_of_earlier_version(const std::filesystem::path& path,
                                               const std::string& edit);
// That master with the key of 0999 changed by hand to 0102: the record still says 0999.
OtherConnection make_master_with_key_not_its_record(const std::filesystem::path& path);
// A master holding 0100 that another connection holds in exclusive locking mode.
OtherConnection make_master_held_exclusively(const std::filesystem::path& path);
// Another program's connection holding a write transaction on the master as it is.
OtherConnection hold_master(const std::filesystem::path& path);
// A master holding 0100 that another connection keeps under a write transaction.
OtherConnection make_locked_master(const std::filesystem::path& path);
// A master holding 0100 without any write permission bit.
OtherConnection make_master_without_write_permission(const std::filesystem::path& path);
// A master holding 0100 whose log (holding the write of 0200) or shared-memory index has no
// write permission bit; an index that is a directory; a master in a directory without any
// write permission bit.
OtherConnection make_log_without_write_permission(const std::filesystem::path& path);
OtherConnection make_index_without_write_permission(const std::filesystem::path& path);
OtherConnection make_index_a_directory(const std::filesystem::path& path);
OtherConnection make_master_in_directory_without_write_permission(
    const std::filesystem::path& path);

}  // namespace rlz::testing
