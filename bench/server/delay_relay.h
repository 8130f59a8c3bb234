#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace rlz::bench {

// A TCP relay on 127.0.0.1 in front of a server's Unix socket, as a network between a
// workstation and the office's server: every byte arrives `delay` after it was sent, in each
// direction. It counts round trips: a client's sending that follows the server's answer (or opens
// the connection) is one.
class DelayRelay {
 public:
  explicit DelayRelay(std::string unix_socket);
  ~DelayRelay();
  DelayRelay(const DelayRelay&) = delete;
  DelayRelay& operator=(const DelayRelay&) = delete;

  [[nodiscard]] int port() const { return port_; }
  void set_one_way_delay_microseconds(int delay) { delay_ = delay; }
  [[nodiscard]] std::uint64_t round_trips() const { return round_trips_; }

 private:
  void accept_connections();
  void carry(int from, int to, bool towards_server, std::atomic<bool>& client_turn);

  std::string unix_socket_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<int> delay_{0};
  std::atomic<std::uint64_t> round_trips_{0};
  std::atomic<int> carrying_{0};  // threads still carrying a connection's bytes
  std::thread acceptor_;
};

}  // namespace rlz::bench
