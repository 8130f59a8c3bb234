#include "platform/files/local/sqlite_statement.h"

#include <cstddef>

namespace rlz::files {

Statement::~Statement() { sqlite3_finalize(statement_); }

int Statement::prepare(sqlite3* connection, std::string_view sql) {
  sqlite3_finalize(statement_);
  statement_ = nullptr;
  return sqlite3_prepare_v3(connection, sql.data(), static_cast<int>(sql.size()),
                            SQLITE_PREPARE_PERSISTENT, &statement_, nullptr);
}

Statement::Run::~Run() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

Statement::Run& Statement::Run::bind(int index, std::span<const char> bytes) {
  // A bind can only fail for a bad index or a blob beyond SQLite's limits, neither of which our
  // fixed statements and record lengths allow; a failure would still surface at step().
  sqlite3_bind_blob(statement_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
  return *this;
}

int Statement::Run::step() { return sqlite3_step(statement_); }

std::span<const char> Statement::Run::column(int index) const {
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, index));
  const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement_, index));
  return {bytes, size};
}

}  // namespace rlz::files
