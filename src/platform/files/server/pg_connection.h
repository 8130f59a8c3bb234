#pragma once

#include <chrono>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/files/file_status.h"
#include "platform/files/server/host_list.h"
#include "platform/files/server/libpq.h"
#include "platform/lang/server_wait.h"

namespace rlz::files::server {

struct ResultDeleter {
  void operator()(PGresult* result) const { libpq().PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// One connection to the server, configured only the way libpq configures itself: a service name
// or the PG* variables, passwords from .pgpass or the service file, TLS as sslmode says. Nothing
// of ours adds a host, a user or a password.
//
// No wait for the server lasts longer than the runtime's bound for a round trip: past it the
// connection is dropped, and what was sent is given no answer. Meanwhile the waiting hook keeps
// the window drawing.
class Connection {
 public:
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // A new connection in place of any earlier one.
  Outcome connect();
  [[nodiscard]] bool is_lost() const;
  // Whether it was lost because the server did not answer in time: trying again would wait
  // as long once more.
  [[nodiscard]] bool gave_up_waiting() const { return !connection_ && !lost_because_.empty(); }
  [[nodiscard]] PGTransactionStatusType transaction_status() const;

  // Statements without parameters, in one round trip: the answer of the first that failed, else
  // of the last; a null one when the connection was lost.
  Result run(const char* sql);
  // One statement whose parameters and answer are raw bytes (binary format), never SQL text.
  Result run(const char* sql, std::initializer_list<std::span<const char>> parameters);

  // Statements taken as run() takes them but not sent until answers(), which sends every one
  // queued since the last call in one round trip and gives their answers in the same order: a
  // null one for each statement that got none because the connection was lost. After a failed
  // statement the server answers the rest without running them.
  void queue(const char* sql, std::initializer_list<std::span<const char>> parameters = {});
  void queue(const char* sql, std::span<const std::span<const char>> parameters);
  std::vector<Result> answers();

  // Has the server plan the statements once, in one round trip: from then on run() and queue()
  // send only their names and values.
  Outcome prepare(std::span<const char* const> statements);

  // What a failed statement came to, in words that hold no data of the file.
  [[nodiscard]] Outcome failure(const PGresult* result) const;

 private:
  using Clock = std::chrono::steady_clock;

  // One host of several, or libpq's own choice when `host` names none, by `deadline`.
  Outcome connect_to(const HostChoice& host, Clock::time_point deadline);
  // The round trip that begins now ends at the latest by the bound from now, or by `deadline`.
  void begin_round_trip();
  void begin_round_trip(Clock::time_point deadline);
  void end_round_trip();
  // Waits until the connection's socket is ready for `events`; false, the connection dropped,
  // when the round trip's time is up first.
  bool wait_for(short events);
  // Sends everything libpq holds for the server; false when the connection was lost.
  bool flush();
  // The next answer once libpq has it; null when there is none or the connection was lost.
  Result next_result();
  void drop(std::string why);

  bool send(const char* sql, std::span<const std::span<const char>> parameters);
  // Counts one more statement queued; false when it must not be sent.
  bool may_queue();
  int queued_ = 0;       // statements queued and not answered yet
  bool unsent_ = false;  // one of them could not be sent
  std::map<std::string, std::string, std::less<>> prepared_;  // by statement, its name
  Clock::time_point deadline_;                                // of the round trip under way
  std::chrono::seconds allowed_{};                            // from its start to its deadline
  std::optional<lang::NoticedWait> noticed_;  // of the round trip under way, once it lasts
  std::string lost_because_;                  // why we dropped the connection

  struct ConnectionDeleter {
    void operator()(PGconn* connection) const { libpq().PQfinish(connection); }
  };
  std::unique_ptr<PGconn, ConnectionDeleter> connection_;
};

// Whether the answer came from the server: none does when the connection broke before it.
[[nodiscard]] bool came_from_server(const PGresult* result);
// Whether a statement's answer says it worked.
[[nodiscard]] bool succeeded(const PGresult* result);
// The bytes of one field of a binary answer.
[[nodiscard]] std::span<const char> field(const PGresult* result, int row, int column);

}  // namespace rlz::files::server
