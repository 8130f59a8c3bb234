/*
 * Reads the whole change history of a local indexed file into the caller's vector, by ascending
 * change number. The file must pass the probe and the schema check before any row is read, and one
 * without a history ends in success with nothing added. Rows are appended as they are stepped, so
 * a failure midway returns an error with the earlier rows still in the vector.
 */
#include "platform/files/local/local_history.h"

#include "platform/files/local/indexed_probe.h"
#include "platform/files/local/indexed_schema.h"
#include "platform/files/local/reading_connection.h"
#include "platform/files/local/sqlite_errors.h"
#include "platform/files/local/sqlite_statement.h"

namespace rlz::files {
namespace {

std::string text_of(std::span<const char> bytes) { return {bytes.data(), bytes.size()}; }

// A record image is never empty, so an empty column is a NULL one: no record.
std::optional<std::string> image_of(std::span<const char> bytes) {
  if (bytes.empty()) return std::nullopt;
  return text_of(bytes);
}

}  // namespace

Outcome read_local_change_history(const std::string& path, const RecordLayout& layout,
                                  std::vector<RecordChange>& changes) {
  Outcome outcome = probe_indexed_file(path, false);
  if (!outcome.ok()) return outcome;
  Connection connection;
  outcome = open_for_reading(path, 0, connection);
  if (outcome.ok()) outcome = verify_schema(connection.get(), layout);
  bool present = false;
  if (outcome.ok()) outcome = has_history(connection.get(), present);
  if (!outcome.ok() || !present) return outcome;

  // Declared after the connection, so that it is finalized before the connection closes.
  Statement query;
  int result = query.prepare(connection.get(),
                             "SELECT change, at, user, host, program, key, before, after "
                             "FROM history ORDER BY change");
  if (result != SQLITE_OK) return sqlite_failure(connection.get(), result);
  Statement::Run run(query);
  while ((result = run.step()) == SQLITE_ROW) {
    // Columns are read as bytes, for which SQLite turns the integer change number into decimal
    // text: 42 arrives as "42" and is parsed back.
    changes.push_back({
        .number = std::stoll(text_of(run.column(0))),
        .at = text_of(run.column(1)),
        .user = text_of(run.column(2)),
        .host = text_of(run.column(3)),
        .program = text_of(run.column(4)),
        .key = text_of(run.column(5)),
        .before = image_of(run.column(6)),
        .after = image_of(run.column(7)),
    });
  }
  if (result != SQLITE_DONE) return sqlite_failure(connection.get(), result);
  return {};
}

}  // namespace rlz::files
