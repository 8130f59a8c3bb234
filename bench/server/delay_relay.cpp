#include "server/delay_relay.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "support/socket_io.h"

namespace rlz::bench {
namespace {

using rlz::testing::connect_unix;
using rlz::testing::send_all;

// The bytes of one direction on their way: each chunk leaves the delay after it came, however
// many follow it, as on a network with latency (not a slow one).
class DelayLine {
 public:
  using Clock = std::chrono::steady_clock;

  void push(Clock::time_point due, std::vector<char> bytes) {
    const std::lock_guard lock(mutex_);
    chunks_.emplace_back(due, std::move(bytes));
    changed_.notify_one();
  }
  void close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_one();
  }
  // The next chunk once it is due; false when the line is closed and empty.
  bool pop(std::vector<char>& bytes) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return closed_ || !chunks_.empty(); });
    if (chunks_.empty()) return false;
    const Clock::time_point due = chunks_.front().first;
    bytes = std::move(chunks_.front().second);
    chunks_.pop_front();
    lock.unlock();
    std::this_thread::sleep_until(due);
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::pair<Clock::time_point, std::vector<char>>> chunks_;
  bool closed_ = false;
};

}  // namespace

DelayRelay::DelayRelay(std::string unix_socket) : unix_socket_(std::move(unix_socket)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;  // a free port
  socklen_t length = sizeof address;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("the relay cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { accept_connections(); });
}

DelayRelay::~DelayRelay() {
  ::shutdown(listener_, SHUT_RDWR);
  ::close(listener_);
  acceptor_.join();
  // The connections' threads use this object: they end once their clients have hung up.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (carrying_ > 0 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void DelayRelay::accept_connections() {
  for (;;) {
    const int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) return;
    const int one = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const int server = connect_unix(unix_socket_);
    if (server < 0) {
      ::close(client);
      continue;
    }
    // The connection's two directions, each on a thread of its own, live as long as it does.
    auto client_turn = std::make_shared<std::atomic<bool>>(true);
    carrying_ += 2;
    std::thread([this, client, server, client_turn] {
      carry(client, server, true, *client_turn);
    }).detach();
    std::thread([this, client, server, client_turn] {
      carry(server, client, false, *client_turn);
      ::close(client);
      ::close(server);
    }).detach();
  }
}

void DelayRelay::carry(int from, int to, bool towards_server, std::atomic<bool>& client_turn) {
  DelayLine line;
  std::thread sender([&line, to] {
    std::vector<char> bytes;
    while (line.pop(bytes)) {
      if (!send_all(to, bytes.data(), static_cast<ssize_t>(bytes.size()))) break;
    }
    ::shutdown(to, SHUT_WR);
  });
  char buffer[65536];
  for (;;) {
    const ssize_t received = ::recv(from, buffer, sizeof buffer, 0);
    if (received <= 0) break;
    if (towards_server) {
      if (client_turn.exchange(false)) ++round_trips_;
    } else {
      client_turn = true;
    }
    line.push(DelayLine::Clock::now() + std::chrono::microseconds(delay_.load()),
              std::vector<char>(buffer, buffer + received));
  }
  line.close();
  sender.join();
  --carrying_;
}

}  // namespace rlz::bench
