#include "platform/files/server/server_schema.h"

#include <string>
#include <string_view>

namespace rlz::files::server {
namespace {

// Every file on the server, and the records of all of them. Names, keys and records are the raw
// bytes the program has, whatever their encoding.
constexpr const char* kCreateTablesSql =
    "CREATE TABLE IF NOT EXISTS rlz630_files ("
    " name bytea PRIMARY KEY);"
    "CREATE TABLE IF NOT EXISTS rlz630_records ("
    " file bytea NOT NULL REFERENCES rlz630_files (name) ON DELETE CASCADE,"
    " key bytea NOT NULL, record bytea NOT NULL, PRIMARY KEY (file, key))";

// The tables of our names that the role can see, with their shape and the role's rights.
constexpr const char* kTablesSql =
    "SELECT c.relname::text,"
    " c.relkind = 'r' AND (SELECT string_agg(a.attname || ' ' || format_type(a.atttypid,"
    "  a.atttypmod), ',' ORDER BY a.attnum) FROM pg_attribute a"
    "  WHERE a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped) = t.shape,"
    " has_table_privilege(c.oid, 'SELECT'),"
    " has_table_privilege(c.oid, 'INSERT') AND has_table_privilege(c.oid, 'UPDATE')"
    "  AND has_table_privilege(c.oid, 'DELETE')"
    " FROM (VALUES ('rlz630_files', 'name bytea'),"
    "  ('rlz630_records', 'file bytea,key bytea,record bytea')) AS t(name, shape)"
    " JOIN pg_class c ON c.oid = to_regclass(t.name)";
constexpr int kOurTables = 2;

constexpr const char* kFileSql = "SELECT 1 FROM rlz630_files WHERE name = $1";
constexpr const char* kAddFileSql =
    "INSERT INTO rlz630_files (name) VALUES ($1) ON CONFLICT DO NOTHING";

// A truth value of an answer in text format.
bool is_true(const PGresult* result, int row, int column) {
  return std::string_view(PQgetvalue(result, row, column)) == "t";
}

// The tables when the role may use them as `mode` asks; kNotFound when there are none.
Outcome check_tables(Connection& connection, OpenMode mode) {
  const Result tables = connection.run(kTablesSql);
  if (!succeeded(tables.get())) return connection.failure(tables.get());
  const int found = PQntuples(tables.get());
  if (found == 0) return {FileStatus::kNotFound, "the server holds no files of this program"};
  if (found != kOurTables) {
    return {FileStatus::kWrongOrganisation, "only one of this program's tables is on the server",
            lang::FailureCause::kServerRefused};
  }
  for (int row = 0; row < found; ++row) {
    const std::string table = PQgetvalue(tables.get(), row, 0);
    if (!is_true(tables.get(), row, 1)) {
      return {FileStatus::kWrongOrganisation, "the table " + table + " is not this program's",
              lang::FailureCause::kServerRefused};
    }
    if (!is_true(tables.get(), row, 2) ||
        (mode != OpenMode::kInput && !is_true(tables.get(), row, 3))) {
      return {FileStatus::kNoPermission, "no right to use the table " + table + " as asked",
              lang::FailureCause::kServerRefused};
    }
  }
  return {};
}

Outcome check_file(Connection& connection, std::span<const char> name) {
  const Result file = connection.run(kFileSql, {name});
  if (!succeeded(file.get())) return connection.failure(file.get());
  if (PQntuples(file.get()) == 0) return {FileStatus::kNotFound, "no such file on the server"};
  return {};
}

Outcome add_file(Connection& connection, std::span<const char> name) {
  const Result added = connection.run(kAddFileSql, {name});
  return succeeded(added.get()) ? Outcome{} : connection.failure(added.get());
}

Outcome run(Connection& connection, const char* sql) {
  const Result result = connection.run(sql);
  return succeeded(result.get()) ? Outcome{} : connection.failure(result.get());
}

Outcome open_in_transaction(Connection& connection, std::span<const char> name, OpenMode mode) {
  Outcome outcome = check_tables(connection, mode);
  if (outcome.status == FileStatus::kNotFound && mode == OpenMode::kOutput) {
    outcome = run(connection, kCreateTablesSql);
    if (outcome.ok()) outcome = check_tables(connection, mode);
  }
  if (outcome.ok()) outcome = check_file(connection, name);
  if (outcome.status == FileStatus::kNotFound && mode == OpenMode::kOutput) {
    outcome = add_file(connection, name);
    if (outcome.ok()) outcome = check_file(connection, name);
  }
  return outcome;
}

}  // namespace

Outcome open_file(Connection& connection, std::span<const char> name, OpenMode mode) {
  Outcome outcome = run(connection, "BEGIN");
  if (!outcome.ok()) return outcome;
  outcome = open_in_transaction(connection, name, mode);
  const Outcome ended = run(connection, outcome.ok() ? "COMMIT" : "ROLLBACK");
  return outcome.ok() ? ended : outcome;
}

}  // namespace rlz::files::server
