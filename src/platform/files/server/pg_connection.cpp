#include "platform/files/server/pg_connection.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rlz::files::server {
namespace {

// libpq's words up to the first line end: later lines may quote what the server was sent.
std::string first_line(const char* words) {
  const std::string_view text = words != nullptr ? words : "";
  return std::string(text.substr(0, text.find('\n')));
}

// libpq's words on a connection that failed, without what they quote: the host, user or service
// quoted come from the settings, and a password typed into the wrong one must not be shown.
std::string without_quotes(const std::string& words) {
  std::string shown;
  bool quoted = false;
  for (const char character : words) {
    if (character == '"') {
      shown += quoted ? "" : "\"…\"";
      quoted = !quoted;
    } else if (!quoted) {
      shown += character;
    }
  }
  return shown;
}

using lang::FailureCause;

// How long a wait goes unnoticed: an answer within it is the usual case, and the window is not
// told of it.
constexpr std::chrono::milliseconds kGlance{100};

Outcome unreachable(std::string detail) {
  return {FileStatus::kIoError, std::move(detail), FailureCause::kServerUnreachable};
}

FailureCause cause_of(std::string_view sqlstate) {
  if (sqlstate == "40001" || sqlstate == "40P01") return FailureCause::kChangedSinceRead;
  if (sqlstate == "55P03" || sqlstate == "23505") return FailureCause::kByStatus;
  if (sqlstate == "42501" || sqlstate.starts_with("28")) return FailureCause::kServerRefused;
  return FailureCause::kServerUnreachable;  // cancelled, shut down, out of room: broken off
}

FileStatus status_of(std::string_view sqlstate) {
  if (sqlstate == "23505") return FileStatus::kDuplicateKey;
  // A lock not had within the bound, or a row changed by another workstation since this event
  // read it: either way the event must not go on.
  if (sqlstate == "55P03" || sqlstate == "40001" || sqlstate == "40P01") return FileStatus::kLocked;
  if (sqlstate == "42501" || sqlstate.starts_with("28")) return FileStatus::kNoPermission;
  return FileStatus::kIoError;
}

}  // namespace

Outcome Connection::connect() {
  std::string why;
  if (!load_libpq(why)) {
    return {FileStatus::kIoError, "the PostgreSQL client library could not be loaded: " + why,
            FailureCause::kServerClientMissing};
  }
  queued_ = 0;
  unsent_ = false;
  prepared_.clear();
  const auto deadline = Clock::now() + lang::server_round_trip_bound();
  const std::vector<HostChoice> hosts = listed_hosts();
  if (hosts.empty()) return connect_to({}, deadline);
  // A host that does not answer must leave the others their time: each is given an even share of
  // what is left of the bound, so a host that fails at once passes its share on. As libpq does,
  // a host that refuses the login ends the search: the next would be asked for the same.
  std::string failures;
  for (std::size_t i = 0;; ++i) {
    const auto hosts_left = static_cast<int>(hosts.size() - i);
    Outcome outcome = connect_to(hosts[i], Clock::now() + (deadline - Clock::now()) / hosts_left);
    if (outcome.ok()) return outcome;
    failures += "host " + std::to_string(i + 1) + " of " + std::to_string(hosts.size()) + ": " +
                outcome.detail;
    if (hosts_left == 1 || outcome.cause == FailureCause::kServerRefused) {
      outcome.detail = std::move(failures);
      return outcome;
    }
    failures += "; ";
  }
}

Outcome Connection::connect_to(const HostChoice& host, Clock::time_point deadline) {
  // Only libpq's own defaults, the service file and the PG* variables decide where to connect;
  // `host` only picks one of the hosts that they list.
  std::vector<const char*> keywords = {"fallback_application_name"};
  std::vector<const char*> values = {"rlz630"};
  for (std::size_t i = 0; i < host.keywords.size(); ++i) {
    keywords.push_back(host.keywords[i].c_str());
    values.push_back(host.values[i].c_str());
  }
  keywords.push_back(nullptr);
  values.push_back(nullptr);
  lost_because_.clear();
  connection_.reset(libpq().PQconnectStartParams(keywords.data(), values.data(), 0));
  if (!connection_) return {FileStatus::kIoError, "out of memory for a server connection"};
  begin_round_trip(deadline);
  PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
  while (libpq().PQstatus(connection_.get()) != CONNECTION_BAD && polling != PGRES_POLLING_OK &&
         polling != PGRES_POLLING_FAILED &&
         wait_for(polling == PGRES_POLLING_READING ? POLLIN : POLLOUT)) {
    polling = libpq().PQconnectPoll(connection_.get());
  }
  end_round_trip();
  if (!connection_) return unreachable(lost_because_);
  if (libpq().PQstatus(connection_.get()) == CONNECTION_OK &&
      libpq().PQsetnonblocking(connection_.get(), 1) == 0) {
    return {};
  }
  // The server asked for a password and had none, or refused the one it got.
  const bool refused = libpq().PQconnectionNeedsPassword(connection_.get()) != 0 ||
                       libpq().PQconnectionUsedPassword(connection_.get()) != 0;
  Outcome outcome{refused ? FileStatus::kNoPermission : FileStatus::kIoError,
                  without_quotes(first_line(libpq().PQerrorMessage(connection_.get()))),
                  refused ? FailureCause::kServerRefused : FailureCause::kServerUnreachable};
  connection_.reset();
  return outcome;
}

bool Connection::is_lost() const {
  return !connection_ || libpq().PQstatus(connection_.get()) != CONNECTION_OK;
}

PGTransactionStatusType Connection::transaction_status() const {
  return connection_ ? libpq().PQtransactionStatus(connection_.get()) : PQTRANS_UNKNOWN;
}

Result Connection::run(const char* sql) {
  Result kept;
  begin_round_trip();
  if (!is_lost() && libpq().PQsendQuery(connection_.get(), sql) == 1 && flush()) {
    while (Result answer = next_result()) {
      if (!kept || succeeded(kept.get())) kept = std::move(answer);
    }
  }
  end_round_trip();
  return is_lost() ? nullptr : std::move(kept);
}

Result Connection::run(const char* sql, std::initializer_list<std::span<const char>> parameters) {
  queue(sql, parameters);
  return std::move(answers().front());
}

bool Connection::send(const char* sql, std::span<const std::span<const char>> parameters) {
  std::vector<const char*> values;
  std::vector<int> lengths;
  std::vector<int> formats(parameters.size(), 1);
  for (const auto parameter : parameters) {
    values.push_back(parameter.data());
    lengths.push_back(static_cast<int>(parameter.size()));
  }
  const int count = static_cast<int>(parameters.size());
  if (const auto prepared = prepared_.find(std::string_view(sql)); prepared != prepared_.end()) {
    return libpq().PQsendQueryPrepared(connection_.get(), prepared->second.c_str(), count,
                                       values.data(), lengths.data(), formats.data(), 1) == 1;
  }
  return libpq().PQsendQueryParams(connection_.get(), sql, count, nullptr, values.data(),
                                   lengths.data(), formats.data(), 1) == 1;
}

void Connection::begin_round_trip() {
  begin_round_trip(Clock::now() + lang::server_round_trip_bound());
}

void Connection::begin_round_trip(Clock::time_point deadline) {
  deadline_ = deadline;
  allowed_ = std::chrono::ceil<std::chrono::seconds>(deadline - Clock::now());
}

void Connection::end_round_trip() { noticed_.reset(); }

bool Connection::wait_for(short events) {
  const int socket = connection_ ? libpq().PQsocket(connection_.get()) : -1;
  if (socket < 0) return false;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now());
    if (left.count() <= 0) {
      drop("the server did not answer within " + std::to_string(allowed_.count()) + " s");
      return false;
    }
    pollfd ready{socket, events, 0};
    const int count = ::poll(&ready, 1, static_cast<int>(std::min(left, kGlance).count()));
    if (count > 0) return true;
    if (count < 0 && errno != EINTR) {
      drop(std::string("waiting for the server failed: ") + std::strerror(errno));
      return false;
    }
    if (!noticed_) noticed_.emplace();
    noticed_->goes_on();
  }
}

bool Connection::flush() {
  for (;;) {
    const int unsent = libpq().PQflush(connection_.get());
    if (unsent <= 0) return unsent == 0;
    // The server may be sending while it reads: taking its bytes in lets it go on reading.
    if (!wait_for(POLLOUT | POLLIN) || libpq().PQconsumeInput(connection_.get()) == 0) {
      return false;
    }
  }
}

Result Connection::next_result() {
  while (connection_ && libpq().PQisBusy(connection_.get()) != 0) {
    if (!wait_for(POLLIN)) return nullptr;
    // A connection that fails here gives its error as the next result.
    if (libpq().PQconsumeInput(connection_.get()) == 0) break;
  }
  return Result(connection_ ? libpq().PQgetResult(connection_.get()) : nullptr);
}

void Connection::drop(std::string why) {
  lost_because_ = std::move(why);
  connection_.reset();
}

bool Connection::may_queue() {
  if (queued_++ == 0) unsent_ = libpq().PQenterPipelineMode(connection_.get()) != 1;
  // After a statement that could not be sent no later one may go: its answer would be taken
  // for the missing one's.
  return !unsent_;
}

void Connection::queue(const char* sql, std::initializer_list<std::span<const char>> parameters) {
  queue(sql, std::span(parameters.begin(), parameters.size()));
}

void Connection::queue(const char* sql, std::span<const std::span<const char>> parameters) {
  if (may_queue()) unsent_ = !send(sql, parameters);
}

Outcome Connection::prepare(std::span<const char* const> statements) {
  const auto name_of = [](std::size_t index) { return "rlz630_" + std::to_string(index); };
  for (std::size_t i = 0; i < statements.size(); ++i) {
    if (may_queue()) {
      unsent_ = libpq().PQsendPrepare(connection_.get(), name_of(i).c_str(), statements[i], 0,
                                      nullptr) != 1;
    }
  }
  for (const Result& answer : answers()) {
    if (!succeeded(answer.get())) return failure(answer.get());
  }
  for (std::size_t i = 0; i < statements.size(); ++i) {
    prepared_.insert_or_assign(statements[i], name_of(i));
  }
  return {};
}

std::vector<Result> Connection::answers() {
  std::vector<Result> answers;
  const int expected = std::exchange(queued_, 0);
  if (expected == 0) return answers;
  begin_round_trip();
  if (!unsent_ && libpq().PQpipelineSync(connection_.get()) == 1 && flush()) {
    while (static_cast<int>(answers.size()) < expected) {
      Result answer = next_result();
      if (!answer) break;   // nothing more comes on a lost connection
      (void)next_result();  // the null that ends the statement's answer
      answers.push_back(std::move(answer));
    }
    // Up to the end of the pipeline.
    while (Result rest = next_result()) {
      if (libpq().PQresultStatus(rest.get()) == PGRES_PIPELINE_SYNC) break;
    }
  }
  end_round_trip();
  answers.resize(static_cast<std::size_t>(expected));
  if (connection_) libpq().PQexitPipelineMode(connection_.get());
  return answers;
}

Outcome Connection::failure(const PGresult* result) const {
  if (is_lost()) {
    return unreachable(
        "the connection to the server was lost: " +
        (connection_ ? first_line(libpq().PQerrorMessage(connection_.get())) : lost_because_));
  }
  if (result == nullptr) return unreachable(first_line(libpq().PQerrorMessage(connection_.get())));
  const char* sqlstate = libpq().PQresultErrorField(result, PG_DIAG_SQLSTATE);
  const std::string_view code = sqlstate != nullptr ? sqlstate : "";
  // The primary message only: the detail line may quote a key.
  return {status_of(code),
          std::string(code) + " " +
              first_line(libpq().PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY)),
          cause_of(code)};
}

bool came_from_server(const PGresult* result) {
  if (result == nullptr) return false;
  if (libpq().PQresultStatus(result) != PGRES_FATAL_ERROR) return true;
  // libpq's own words on a broken connection carry no state, or one of the connection class.
  const char* sqlstate = libpq().PQresultErrorField(result, PG_DIAG_SQLSTATE);
  return sqlstate != nullptr && !std::string_view(sqlstate).starts_with("08");
}

bool succeeded(const PGresult* result) {
  const ExecStatusType status = libpq().PQresultStatus(result);
  return result != nullptr && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK);
}

std::span<const char> field(const PGresult* result, int row, int column) {
  return {libpq().PQgetvalue(result, row, column),
          static_cast<std::size_t>(libpq().PQgetlength(result, row, column))};
}

}  // namespace rlz::files::server
