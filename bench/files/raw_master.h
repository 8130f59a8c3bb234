#pragma once

#include <sqlite3.h>

#include <span>
#include <string>

namespace rlz::files::bench {

// The same work as the indexed file, done straight on SQLite: the same file, pragmas, lock
// bound and transaction shape, each statement prepared once.
class RawMaster {
 public:
  explicit RawMaster(const std::string& path);
  ~RawMaster();
  RawMaster(const RawMaster&) = delete;
  RawMaster& operator=(const RawMaster&) = delete;

  void begin();
  void commit();
  bool read_key(std::span<const char> key, std::span<char> record);
  // The first record above (or below) the key, in one query.
  bool read_after(std::span<const char> key, std::span<char> record);
  bool read_before(std::span<const char> key, std::span<char> record);
  bool insert(std::span<const char> key, std::span<const char> record);
  bool update(std::span<const char> key, std::span<const char> record);
  bool erase(std::span<const char> key);
  // The history row the indexed file writes beside each change (an empty image for none).
  bool record_change(std::span<const char> key, std::span<const char> before,
                     std::span<const char> after);
  void quick_check();
  // The check at open that every key is the key bytes of a 50-byte record.
  void key_check();

 private:
  sqlite3_stmt* prepare(const char* sql);
  bool fetch(sqlite3_stmt* statement, std::span<const char> key, std::span<char> record);
  bool change(sqlite3_stmt* statement, std::span<const char> key, std::span<const char> record);
  void run(sqlite3_stmt* statement);

  sqlite3* connection_ = nullptr;
  sqlite3_stmt* begin_;
  sqlite3_stmt* commit_;
  sqlite3_stmt* equal_;
  sqlite3_stmt* after_;
  sqlite3_stmt* before_;
  sqlite3_stmt* insert_;
  sqlite3_stmt* update_;
  sqlite3_stmt* erase_;
  sqlite3_stmt* history_;
  sqlite3_stmt* quick_check_;
  sqlite3_stmt* key_check_;
};

}  // namespace rlz::files::bench
