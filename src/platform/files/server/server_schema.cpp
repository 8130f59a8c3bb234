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

// The change history beside the records: one row for every add, replace and delete, written by
// the statement of the change itself, at the server's time (one clock for every workstation),
// with the record before and after it (NULL for none). Workstations that find it missing at the
// same time make it one after the other: the second then finds it there instead of failing on it.
constexpr const char* kCreateHistorySql =
    "LOCK TABLE rlz630_files IN SHARE ROW EXCLUSIVE MODE;"
    "CREATE TABLE IF NOT EXISTS rlz630_history ("
    " change bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
    " file bytea NOT NULL REFERENCES rlz630_files (name) ON DELETE CASCADE,"
    " at timestamp with time zone NOT NULL DEFAULT statement_timestamp(),"
    " os_user text NOT NULL, host text NOT NULL, program text NOT NULL,"
    " key bytea NOT NULL, record_before bytea, record_after bytea);"
    "CREATE INDEX IF NOT EXISTS rlz630_history_of_file ON rlz630_history (file, change)";
constexpr std::string_view kHistoryTable = "rlz630_history";

// The tables of our names that the role can see, with their shape and the role's rights. The
// history is only ever added to, so writing needs no more than INSERT on it.
constexpr const char* kTablesSql =
    "SELECT c.relname::text,"
    " c.relkind = 'r' AND (SELECT string_agg(a.attname || ' ' || format_type(a.atttypid,"
    "  a.atttypmod), ',' ORDER BY a.attnum) FROM pg_attribute a"
    "  WHERE a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped) = t.shape,"
    " has_table_privilege(c.oid, 'SELECT'),"
    " has_table_privilege(c.oid, 'INSERT') AND (t.name = 'rlz630_history' OR"
    "  (has_table_privilege(c.oid, 'UPDATE') AND has_table_privilege(c.oid, 'DELETE')))"
    " FROM (VALUES ('rlz630_files', 'name bytea'),"
    "  ('rlz630_records', 'file bytea,key bytea,record bytea'),"
    "  ('rlz630_history', 'change bigint,file bytea,at timestamp with time zone,os_user text,"
    "host text,program text,key bytea,record_before bytea,record_after bytea')) AS t(name, shape)"
    " JOIN pg_class c ON c.oid = to_regclass(t.name)";
// The files and the records: the history may be missing from a schema made before there was one.
constexpr int kRecordTables = 2;
constexpr const char* kHistoryPresentSql = "SELECT to_regclass('rlz630_history') IS NOT NULL";

constexpr const char* kFileSql = "SELECT 1 FROM rlz630_files WHERE name = $1";
constexpr const char* kAddFileSql =
    "INSERT INTO rlz630_files (name) VALUES ($1) ON CONFLICT DO NOTHING";

// A truth value of an answer in text format.
bool is_true(const PGresult* result, int row, int column) {
  return std::string_view(libpq().PQgetvalue(result, row, column)) == "t";
}

// The tables when the role may use them as `mode` asks; kNotFound when there are none.
// `history` tells whether the change history is among them; reading the records never needs it.
Outcome check_tables(Connection& connection, OpenMode mode, bool& history) {
  const Result tables = connection.run(kTablesSql);
  if (!succeeded(tables.get())) return connection.failure(tables.get());
  const int found = libpq().PQntuples(tables.get());
  if (found == 0) return {FileStatus::kNotFound, "the server holds no files of this program"};
  history = false;
  int record_tables = 0;
  for (int row = 0; row < found; ++row) {
    const std::string table = libpq().PQgetvalue(tables.get(), row, 0);
    if (!is_true(tables.get(), row, 1)) {
      return {FileStatus::kWrongOrganisation, "the table " + table + " is not this program's",
              lang::FailureCause::kServerRefused};
    }
    const bool is_history = table == kHistoryTable;
    history = history || is_history;
    record_tables += is_history ? 0 : 1;
    const bool usable =
        mode == OpenMode::kInput
            ? is_history || is_true(tables.get(), row, 2)
            : is_true(tables.get(), row, 3) && (is_history || is_true(tables.get(), row, 2));
    if (!usable) {
      return {FileStatus::kNoPermission, "no right to use the table " + table + " as asked",
              lang::FailureCause::kServerRefused};
    }
  }
  if (record_tables != kRecordTables) {
    return {FileStatus::kWrongOrganisation, "only some of this program's tables are on the server",
            lang::FailureCause::kServerRefused};
  }
  return {};
}

Outcome check_file(Connection& connection, std::span<const char> name) {
  const Result file = connection.run(kFileSql, {name});
  if (!succeeded(file.get())) return connection.failure(file.get());
  if (libpq().PQntuples(file.get()) == 0)
    return {FileStatus::kNotFound, "no such file on the server"};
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
  bool history = false;
  Outcome outcome = check_tables(connection, mode, history);
  if (outcome.status == FileStatus::kNotFound && mode == OpenMode::kOutput) {
    outcome = run(connection, kCreateTablesSql);
    if (outcome.ok()) outcome = check_tables(connection, mode, history);
  }
  // Files made before there was a history gain it the first time they are opened for writing.
  if (outcome.ok() && !history && mode != OpenMode::kInput) {
    outcome = run(connection, kCreateHistorySql);
    if (outcome.ok()) outcome = check_tables(connection, mode, history);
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

Outcome keeps_history(Connection& connection, bool& present) {
  const Result answer = connection.run(kHistoryPresentSql);
  if (!succeeded(answer.get())) return connection.failure(answer.get());
  present = is_true(answer.get(), 0, 0);
  return {};
}

}  // namespace rlz::files::server
