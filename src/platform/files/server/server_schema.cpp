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

// The change history beside the records: one row for every add, replace and delete of a record
// by any client, an SQL shell included, written by the server itself: a trigger on the records
// runs a function of the tables' owner, which alone may write the history. Each row has the
// server's time (one clock for every workstation) and the login role of the session, and beside
// them the OS user, host and program that the workstation says it is (set for its transaction),
// with the record before and after the change (NULL for none). The script brings a schema of an
// earlier version (no history, or one that the workstations wrote) up to this; workstations that
// find it out of date at the same time bring it up one after the other.
constexpr const char* kBringHistoryUpSql =
    "SET LOCAL client_min_messages = warning;"
    "LOCK TABLE rlz630_files IN SHARE ROW EXCLUSIVE MODE;"
    "CREATE TABLE IF NOT EXISTS rlz630_history ("
    " change bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
    " file bytea NOT NULL REFERENCES rlz630_files (name) ON DELETE CASCADE,"
    " at timestamp with time zone NOT NULL DEFAULT statement_timestamp(),"
    " os_user text NOT NULL, host text NOT NULL, program text NOT NULL,"
    " key bytea NOT NULL, record_before bytea, record_after bytea);"
    // Lines that the workstations wrote before have no login role the server knew.
    "ALTER TABLE rlz630_history ADD COLUMN IF NOT EXISTS login_role text NOT NULL DEFAULT '';"
    "CREATE INDEX IF NOT EXISTS rlz630_history_of_file ON rlz630_history (file, change);"
    "CREATE OR REPLACE FUNCTION rlz630_write_history() RETURNS trigger LANGUAGE plpgsql"
    " SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$"
    " BEGIN"
    "  INSERT INTO rlz630_history (file, os_user, host, program, key, record_before,"
    "   record_after, login_role)"
    "  VALUES (CASE WHEN TG_OP = 'DELETE' THEN OLD.file ELSE NEW.file END,"
    "   coalesce(current_setting('rlz630.os_user', true), ''),"
    "   coalesce(current_setting('rlz630.host', true), ''),"
    "   coalesce(current_setting('rlz630.program', true), ''),"
    "   CASE WHEN TG_OP = 'DELETE' THEN OLD.key ELSE NEW.key END,"
    "   CASE WHEN TG_OP = 'INSERT' THEN NULL ELSE OLD.record END,"
    "   CASE WHEN TG_OP = 'DELETE' THEN NULL ELSE NEW.record END,"
    "   session_user);"
    "  RETURN NULL;"
    " END $body$;"
    // The function finds the history in the records' schema alone, whoever calls it.
    "DO $do$ BEGIN EXECUTE format("
    " 'ALTER FUNCTION rlz630_write_history() SET search_path = %I, pg_catalog, pg_temp',"
    " (SELECT n.nspname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
    "  WHERE c.oid = 'rlz630_records'::regclass)); END $do$;"
    "REVOKE ALL ON FUNCTION rlz630_write_history() FROM PUBLIC;"
    "DROP TRIGGER IF EXISTS rlz630_history_of_records ON rlz630_records;"
    "CREATE TRIGGER rlz630_history_of_records AFTER INSERT OR UPDATE OR DELETE ON rlz630_records"
    " FOR EACH ROW EXECUTE FUNCTION rlz630_write_history()";
// Whether the history is written by the server as above.
constexpr const char* kHistoryUpToDateSql =
    "SELECT EXISTS (SELECT 1 FROM pg_attribute WHERE attrelid = to_regclass('rlz630_history')"
    "  AND attname = 'login_role' AND NOT attisdropped)"
    " AND EXISTS (SELECT 1 FROM pg_trigger WHERE tgrelid = to_regclass('rlz630_records')"
    "  AND tgname = 'rlz630_history_of_records' AND tgenabled <> 'D')";
constexpr std::string_view kHistoryTable = "rlz630_history";

// The tables of our names that the role can see, with their shape (the history's as the
// workstations wrote it, or as the server writes it) and the role's rights. Writing needs no
// right on the history: the server writes it.
constexpr const char* kTablesSql =
    "SELECT c.relname::text,"
    " c.relkind = 'r' AND (SELECT string_agg(a.attname || ' ' || format_type(a.atttypid,"
    "  a.atttypmod), ',' ORDER BY a.attnum) FROM pg_attribute a"
    "  WHERE a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped)"
    "  IN (t.shape, t.shape || ',login_role text'),"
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

// The tables when the role may use them as `mode` asks; kNotFound when there are none. Neither
// reading nor writing the records needs the change history.
Outcome check_tables(Connection& connection, OpenMode mode) {
  const Result tables = connection.run(kTablesSql);
  if (!succeeded(tables.get())) return connection.failure(tables.get());
  const int found = libpq().PQntuples(tables.get());
  if (found == 0) return {FileStatus::kNotFound, "the server holds no files of this program"};
  int record_tables = 0;
  for (int row = 0; row < found; ++row) {
    const std::string table = libpq().PQgetvalue(tables.get(), row, 0);
    if (!is_true(tables.get(), row, 1)) {
      return {FileStatus::kWrongOrganisation, "the table " + table + " is not this program's",
              lang::FailureCause::kServerRefused};
    }
    const bool is_history = table == kHistoryTable;
    record_tables += is_history ? 0 : 1;
    const bool usable = mode == OpenMode::kInput ? is_history || is_true(tables.get(), row, 2)
                                                 : is_history || (is_true(tables.get(), row, 3) &&
                                                                  is_true(tables.get(), row, 2));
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

// The truth value that `sql` answers.
Outcome ask(Connection& connection, const char* sql, bool& answer) {
  const Result result = connection.run(sql);
  if (!succeeded(result.get())) return connection.failure(result.get());
  answer = is_true(result.get(), 0, 0);
  return {};
}

Outcome open_in_transaction(Connection& connection, std::span<const char> name, OpenMode mode) {
  Outcome outcome = check_tables(connection, mode);
  if (outcome.status == FileStatus::kNotFound && mode == OpenMode::kOutput) {
    outcome = run(connection, kCreateTablesSql);
    if (outcome.ok()) outcome = check_tables(connection, mode);
  }
  // Files of an earlier version gain the server's history the first time they are opened for
  // writing by a role that may (their owner); no change is made that the history would not hold.
  bool up_to_date = false;
  if (outcome.ok() && mode != OpenMode::kInput)
    outcome = ask(connection, kHistoryUpToDateSql, up_to_date);
  if (outcome.ok() && mode != OpenMode::kInput && !up_to_date) {
    outcome = run(connection, kBringHistoryUpSql);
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

Outcome keeps_history(Connection& connection, bool& present) {
  return ask(connection, kHistoryPresentSql, present);
}

}  // namespace rlz::files::server
