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

// Runs `sql` on `connection`; the test fails when it fails.
void run_sql(PGconn* connection, const std::string& sql);

// A test on the test run's own PostgreSQL cluster (started by CTest before the tests that need
// it). Each test gets a schema of its own, and the PG* variables point libpq at it, the way an
// office's settings would point the program at its server. Skipped when the cluster is not
// there (the test binary started by hand).
class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A connection of another workstation, as `role`, in the test's schema.
  [[nodiscard]] ServerConnection connect_as(std::string_view role = "rlz") const;
  // Runs `sql` on a connection of its own.
  void run(const std::string& sql) const;

  [[nodiscard]] const std::string& schema() const { return schema_; }
  // Ends the connections that the program made in this test, as a server restart would.
  void end_program_connections() const;
  // Cancels the program's statements that wait for a lock, as a server's operator may.
  void cancel_waiting_statements() const;
  [[nodiscard]] static std::string cluster_directory();

 private:
  std::string schema_;
};

}  // namespace rlz::testing
