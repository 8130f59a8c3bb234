#pragma once

#include "platform/files/server/libpq.h"

#include <initializer_list>
#include <memory>
#include <span>

#include "platform/files/file_status.h"

namespace rlz::files::server {

struct ResultDeleter {
  void operator()(PGresult* result) const { libpq().PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// One connection to the server, configured only the way libpq configures itself: a service name
// or the PG* variables, passwords from .pgpass or the service file, TLS as sslmode says. Nothing
// of ours adds a host, a user or a password.
class Connection {
 public:
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // A new connection in place of any earlier one.
  Outcome connect();
  [[nodiscard]] bool is_lost() const;
  [[nodiscard]] PGTransactionStatusType transaction_status() const;

  // Statements without parameters; several may go in one round trip.
  Result run(const char* sql);
  // One statement whose parameters and answer are raw bytes (binary format), never SQL text.
  Result run(const char* sql, std::initializer_list<std::span<const char>> parameters);
  // `first` (without parameters), then the statement as run() takes it, in one round trip: the
  // answer of `first` when it failed, else the statement's.
  Result run_after(const char* first, const char* sql,
                   std::initializer_list<std::span<const char>> parameters);

  // What a failed statement came to, in words that hold no data of the file.
  [[nodiscard]] Outcome failure(const PGresult* result) const;

 private:
  bool send(const char* sql, std::initializer_list<std::span<const char>> parameters);
  // The answer of the next statement of a pipeline.
  Result next_answer();

  struct ConnectionDeleter {
    void operator()(PGconn* connection) const { libpq().PQfinish(connection); }
  };
  std::unique_ptr<PGconn, ConnectionDeleter> connection_;
};

// Whether a statement's answer says it worked.
[[nodiscard]] bool succeeded(const PGresult* result);
// The bytes of one field of a binary answer.
[[nodiscard]] std::span<const char> field(const PGresult* result, int row, int column);

}  // namespace rlz::files::server
