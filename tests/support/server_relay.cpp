/*
 * Puts a Unix-socket relay between libpq and a PostgreSQL server so that tests can make the
 * connection fail. The constructor listens in a fresh directory and starts the accepting thread,
 * which pairs a client with a new server connection and hands the two to a carrier thread. The
 * threads and the test share the fault, the count of spared COMMITs and the stop flag as atomics.
 * Polls time out after 20 ms so that the loops see these change and the destructor can join the
 * threads.
 */
#include "support/server_relay.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "support/socket_io.h"

namespace rlz::testing {
namespace {

// libpq, given a directory as host and 5432 as port, looks for exactly this file name in it, so
// the relay's own socket must bear it too.
constexpr std::string_view kSocketName = "/.s.PGSQL.5432";
constexpr int kPollMilliseconds = 20;

bool holds_commit(const char* data, ssize_t size) {
  return std::string_view(data, static_cast<std::size_t>(size)).find("COMMIT") !=
         std::string_view::npos;
}

}  // namespace

ServerRelay::ServerRelay(std::string server_directory)
    : server_socket_(std::move(server_directory) + std::string(kSocketName)) {
  char pattern[] = "/tmp/rlz630-relay-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("the relay has no directory");
  directory_ = pattern;
  listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const sockaddr_un address = unix_address(directory_ + std::string(kSocketName));
  if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 16) != 0) {
    throw std::runtime_error("the relay cannot listen in " + directory_);
  }
  acceptor_ = std::thread([this] { accept_connections(); });
}

ServerRelay::~ServerRelay() {
  stopping_ = true;
  // The acceptor is joined first: it alone appends to carriers_, so once it has ended the loop can
  // walk the vector without a race.
  acceptor_.join();
  for (std::thread& carrier : carriers_) carrier.join();
  ::close(listener_);
  std::filesystem::remove_all(directory_);
}

void ServerRelay::route_program_through() const { ::setenv("PGHOST", directory_.c_str(), 1); }

void ServerRelay::accept_connections() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, kPollMilliseconds) <= 0) continue;
    const int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) continue;
    const int server = connect_unix(server_socket_);
    if (server < 0) {
      ::close(client);
      continue;
    }
    carriers_.emplace_back([this, client, server] { carry(client, server); });
  }
}

// One connection, both ways, until either side hangs up, a fault cuts it or the relay stops.
void ServerRelay::carry(int client, int server) {
  bool commit_sent = false;  // and its answer is to be swallowed
  char buffer[65536];
  while (!stopping_) {
    if (fault_ == Fault::kFreeze) {
      ::usleep(kPollMilliseconds * 1000);
      continue;
    }
    pollfd ends[] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    if (::poll(ends, 2, kPollMilliseconds) <= 0) continue;
    if (ends[0].revents != 0) {
      const ssize_t received = ::recv(client, buffer, sizeof buffer, 0);
      if (received <= 0) break;
      // The count goes down only on data that holds COMMIT. With 1 spared, the first one compares
      // 1 and passes, and the second compares 0 and is the one to cut.
      const bool commit = holds_commit(buffer, received) && commits_spared_-- <= 0;
      if (commit && fault_ == Fault::kCutBeforeCommit) break;
      if (!send_all(server, buffer, received)) break;
      // The COMMIT itself has gone through; the flag outlives this round, so that the next bytes
      // from the server end the connection instead of reaching the client.
      commit_sent = commit_sent || (commit && fault_ == Fault::kCutAfterCommit);
    }
    if (ends[1].revents != 0) {
      const ssize_t received = ::recv(server, buffer, sizeof buffer, 0);
      // The server has answered the COMMIT: the program never learns it.
      if (received <= 0 || commit_sent) break;
      if (!send_all(client, buffer, received)) break;
    }
  }
  ::close(client);
  ::close(server);
}

}  // namespace rlz::testing
