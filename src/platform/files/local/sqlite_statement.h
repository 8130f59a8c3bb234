#pragma once

#include <sqlite3.h>

#include <span>
#include <string_view>

namespace rlz::files {

// A prepared statement, prepared once per open file and reused for every operation.
class Statement {
 public:
  Statement() = default;
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Returns SQLite's result code.
  int prepare(sqlite3* connection, std::string_view sql);

  // One execution: binds blobs, steps, and on leaving resets the statement so that it holds
  // neither a read snapshot nor pointers to the caller's bytes.
  class Run {
   public:
    explicit Run(Statement& statement) : statement_(statement.statement_) {}
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // The bytes must stay put until the run ends.
    Run& bind(int index, std::span<const char> bytes);
    int step();
    [[nodiscard]] std::span<const char> column(int index) const;

   private:
    sqlite3_stmt* statement_;
  };

 private:
  sqlite3_stmt* statement_ = nullptr;
};

}  // namespace rlz::files
