#pragma once

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <memory>
#include <string>
#include <string_view>

namespace rlz::testing {

struct ServerConnectionDeleter {
  void operator()(PGconn* connection) const { PQfinish(connection); }
};
using ServerConnection = std::unique_ptr<PGconn, ServerConnectionDeleter>;

// The directory of the test run's cluster, where its socket lies; empty without one.
[[nodiscard]] std::string cluster_directory();

// Runs `sql` on `connection`; the test fails when it fails.
void run_sql(PGconn* connection, const std::string& sql);
// The first value of what `sql` answers on `connection`, empty when it answers no row.
std::string value_of(PGconn* connection, const std::string& sql);

// A schema of its own on the test run's PostgreSQL cluster (started by CTest before the tests
// that need it), dropped afterwards. While it lives, the PG* variables point libpq at it, the
// way an office's settings point the program at its server. Without the cluster (a test binary
// started by hand) there is none, and available() says so.
class ServerSchema {
 public:
  ServerSchema();
  ~ServerSchema();
  ServerSchema(const ServerSchema&) = delete;
  ServerSchema& operator=(const ServerSchema&) = delete;

  [[nodiscard]] bool available() const { return !schema_.empty(); }

  // A connection of another workstation, as `role`, in the schema.
  [[nodiscard]] ServerConnection connect_as(std::string_view role = "rlz") const;
  // Runs `sql` on a connection of its own.
  void run(const std::string& sql) const;
  // Waits until the server has ended the connections of the program's killed processes, so
  // that what their last transactions did is settled; false when that takes seconds.
  [[nodiscard]] bool wait_until_program_connections_end() const;
  // Ends the connections that the program made in this schema, as a server restart would.
  void end_program_connections() const;
  // Cancels the program's statements that wait for a lock, as a server's operator may.
  void cancel_waiting_statements() const;

 private:
  std::string schema_;
};

// Whether this run of the whole-program tests keeps its masters on the server (CTest runs them
// once on each record manager).
[[nodiscard]] bool masters_on_server();

// A test that needs the server: skipped when there is none.
class ServerTest : public ::testing::Test, public ServerSchema {
 protected:
  void SetUp() override {
    if (!available()) GTEST_SKIP() << "needs the test cluster that ctest starts";
  }
};

}  // namespace rlz::testing
