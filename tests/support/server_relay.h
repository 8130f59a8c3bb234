#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace rlz::testing {

// A relay between the program and the test run's server, as a network that fails: it carries
// every byte both ways until told to freeze (from then on it carries nothing and closes
// nothing, as a server under SIGSTOP or a dead link) or to cut a connection when the program
// sends a COMMIT: before the server gets it, or after the server has answered it (the answer
// never arrives). It listens on a Unix socket in a directory of its own: point PGHOST at
// directory().
class ServerRelay {
 public:
  enum class Fault { kNone, kFreeze, kCutBeforeCommit, kCutAfterCommit };

  // In front of the server whose socket lies in `server_directory`.
  explicit ServerRelay(std::string server_directory);
  ~ServerRelay();
  ServerRelay(const ServerRelay&) = delete;
  ServerRelay& operator=(const ServerRelay&) = delete;

  [[nodiscard]] const std::string& directory() const { return directory_; }
  // A cut at a COMMIT spares the first `commits_spared` that the program sends from then on
  // (those of opening a file, say).
  void set_fault(Fault fault, int commits_spared = 0) {
    commits_spared_ = commits_spared;
    fault_ = fault;
  }
  // Points libpq's PGHOST at the relay.
  void route_program_through() const;

 private:
  void accept_connections();
  void carry(int client, int server);

  std::string server_socket_;
  std::string directory_;
  int listener_ = -1;
  std::atomic<Fault> fault_{Fault::kNone};
  std::atomic<int> commits_spared_{0};
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::vector<std::thread> carriers_;  // touched by the acceptor only until it has ended
};

}  // namespace rlz::testing
