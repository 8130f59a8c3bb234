/*
 * Gives a test a PostgreSQL schema of its own and ways to act on it from outside the program. The
 * constructor takes the cluster directory from the environment, makes up a schema name, points the
 * PG* variables at both and creates the schema; the destructor drops it. The name also serves as
 * PGAPPNAME, by which the methods that await, end or cancel the program's work find its
 * connections in pg_stat_activity. Connections from connect_as carry a different name, so these
 * methods leave them alone.
 */
#include "support/test_server.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace rlz::testing {
namespace {

// Set by CTest for the tests that require the cluster; the second names the cluster of the
// whole-program tests' run on the server.
constexpr const char* kClusterVariable = "RLZ_TEST_PG_DIR";
constexpr const char* kMastersOnServerVariable = "RLZ_TEST_MASTERS_ON_SERVER";

}  // namespace

std::string cluster_directory() {
  for (const char* variable : {kClusterVariable, kMastersOnServerVariable}) {
    if (const char* directory = std::getenv(variable)) return directory;
  }
  return "";
}

namespace {

void point_libpq_at(const std::string& directory, const std::string& schema) {
  // These would compete with the settings below: PGHOSTADDR, for one, would send libpq to that
  // address instead of the socket directory in PGHOST.
  for (const char* variable : {"PGSERVICE", "PGSERVICEFILE", "PGPASSWORD", "PGPASSFILE",
                               "PGHOSTADDR", "PGSSLMODE", "PGCONNECT_TIMEOUT"}) {
    ::unsetenv(variable);
  }
  ::setenv("PGHOST", directory.c_str(), 1);
  ::setenv("PGPORT", "5432", 1);
  ::setenv("PGDATABASE", "rlz_test", 1);
  ::setenv("PGUSER", "rlz", 1);
  ::setenv("PGOPTIONS", ("-c search_path=" + schema).c_str(), 1);
  // Names the program's connections of this schema among those of the tests beside it.
  ::setenv("PGAPPNAME", schema.c_str(), 1);
}

}  // namespace

bool masters_on_server() { return std::getenv(kMastersOnServerVariable) != nullptr; }

void run_sql(PGconn* connection, const std::string& sql) {
  PGresult* result = PQexec(connection, sql.c_str());
  const ExecStatusType status = PQresultStatus(result);
  EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
      << sql << ": " << PQerrorMessage(connection);
  PQclear(result);
}

std::string value_of(PGconn* connection, const std::string& sql) {
  PGresult* result = PQexec(connection, sql.c_str());
  EXPECT_EQ(PQresultStatus(result), PGRES_TUPLES_OK) << sql << ": " << PQerrorMessage(connection);
  // The value is copied into the string before PQclear frees the result. A failed statement has no
  // rows and so gives an empty string.
  std::string value = PQntuples(result) > 0 ? PQgetvalue(result, 0, 0) : "";
  PQclear(result);
  return value;
}

ServerSchema::ServerSchema() {
  // Without a cluster the environment stays as it was, and the empty schema_ is what available()
  // and the destructor go by.
  if (cluster_directory().empty()) return;
  static int count = 0;
  // The process id keeps parallel test processes apart, the counter the schemas within one
  // process: the second in process 4711 is test_4711_2.
  schema_ = "test_" + std::to_string(::getpid()) + "_" + std::to_string(++count);
  point_libpq_at(cluster_directory(), schema_);
  run("CREATE SCHEMA " + schema_ + "; GRANT USAGE ON SCHEMA " + schema_ + " TO PUBLIC");
}

ServerSchema::~ServerSchema() {
  if (schema_.empty()) return;
  run("DROP SCHEMA " + schema_ + " CASCADE");
}

ServerConnection ServerSchema::connect_as(std::string_view role) const {
  const std::string user(role);
  const std::string options = "-c search_path=" + schema_;
  const std::string directory = cluster_directory();
  const char* const keywords[] = {"host", "port", "dbname", "user", "options", "application_name",
                                  nullptr};
  // Parameters given here take precedence over the PG* variables, so the role and the application
  // name differ from the program's even in the same process.
  const char* const values[] = {
      directory.c_str(),     "5432", "rlz_test", user.c_str(), options.c_str(),
      "another workstation", nullptr};
  ServerConnection connection(PQconnectdbParams(keywords, values, 0));
  EXPECT_EQ(PQstatus(connection.get()), CONNECTION_OK) << PQerrorMessage(connection.get());
  return connection;
}

void ServerSchema::run(const std::string& sql) const { run_sql(connect_as().get(), sql); }

bool ServerSchema::wait_until_program_connections_end() const {
  const std::string count =
      "SELECT count(*) FROM pg_stat_activity WHERE application_name = '" + schema_ + "'";
  const ServerConnection connection = connect_as();
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // A failed query gives an empty string, not 0, so it counts as still waiting until the five
  // seconds are over.
  while (value_of(connection.get(), count) != "0") {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void ServerSchema::end_program_connections() const {
  run("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = '" +
      schema_ + "'");
}

void ServerSchema::cancel_waiting_statements() const {
  // pg_cancel_backend stops the running statement but keeps the session, unlike
  // pg_terminate_backend above.
  run("SELECT pg_cancel_backend(pid) FROM pg_stat_activity WHERE application_name = '" + schema_ +
      "' AND wait_event_type = 'Lock'");
}

}  // namespace rlz::testing
