#include "platform/files/server/server_history.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

#include "platform/files/server/pg_connection.h"
#include "platform/files/server/server_schema.h"

namespace rlz::files {
namespace {

using server::Connection;
using server::libpq;
using server::Result;
using server::succeeded;

// The time as milliseconds since the epoch, shown in this machine's zone as the local history
// shows it; numbers and times as text, images as raw bytes. Ordered by the change's number, not
// by its text, which the answer's first column is also called. The login role that the server
// stamped is missing from a history of an earlier version, which no workstation has opened for
// writing since.
constexpr const char* kHistorySql =
    "SELECT change::text, floor(extract(epoch FROM at) * 1000)::bigint::text, os_user, host,"
    " program, key, record_before, record_after,"
    " coalesce(to_jsonb(rlz630_history) ->> 'login_role', '') FROM rlz630_history"
    " WHERE file = $1 ORDER BY rlz630_history.change";

std::string text_of(std::span<const char> bytes) { return {bytes.data(), bytes.size()}; }

// Who made the change: the login role that the server knows, then the OS user that the
// workstation said it was.
std::string who(const std::string& login_role, const std::string& os_user) {
  if (login_role.empty()) return os_user;
  return os_user.empty() ? login_role : login_role + " (" + os_user + ")";
}

// "2026-12-16 20:31:05.123" in the local time of this machine.
std::string local_time_of(std::int64_t milliseconds) {
  const std::time_t seconds = static_cast<std::time_t>(milliseconds / 1000);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  std::array<char, 32> text{};
  const std::size_t length = std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S", &local);
  std::array<char, 8> fraction{};
  std::snprintf(fraction.data(), fraction.size(), ".%03d", static_cast<int>(milliseconds % 1000));
  return std::string(text.data(), length) + fraction.data();
}

std::optional<std::string> image_of(const PGresult* result, int row, int column) {
  if (libpq().PQgetisnull(result, row, column) != 0) return std::nullopt;
  return text_of(server::field(result, row, column));
}

}  // namespace

Outcome read_server_change_history(std::string_view name, std::vector<RecordChange>& changes) {
  Connection connection;
  Outcome outcome = connection.connect();
  if (outcome.ok()) outcome = server::open_file(connection, name, OpenMode::kInput);
  bool present = false;
  if (outcome.ok()) outcome = server::keeps_history(connection, present);
  if (!outcome.ok() || !present) return outcome;

  const Result rows = connection.run(kHistorySql, {name});
  if (!succeeded(rows.get())) return connection.failure(rows.get());
  for (int row = 0; row < libpq().PQntuples(rows.get()); ++row) {
    const auto column = [&](int number) { return text_of(server::field(rows.get(), row, number)); };
    changes.push_back({
        .number = std::stoll(column(0)),
        .at = local_time_of(std::stoll(column(1))),
        .user = who(column(8), column(2)),
        .host = column(3),
        .program = column(4),
        .key = column(5),
        .before = image_of(rows.get(), row, 6),
        .after = image_of(rows.get(), row, 7),
    });
  }
  return {};
}

}  // namespace rlz::files
