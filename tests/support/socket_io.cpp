/*
 * Wraps the Unix stream socket calls that the tests need: building an address, connecting to it
 * and sending a whole buffer.
 */
#include "support/socket_io.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace rlz::testing {

sockaddr_un unix_address(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address starts zeroed and the last byte is left alone, so the path stays terminated.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  return address;
}

int connect_unix(const std::string& path) {
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const sockaddr_un address = unix_address(path);
  if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(socket);
    return -1;
  }
  return socket;
}

bool send_all(int socket, const char* data, ssize_t size) {
  while (size > 0) {
    // With MSG_NOSIGNAL a peer that has gone gives an error here, where SIGPIPE would by default
    // kill the process.
    const ssize_t sent = ::send(socket, data, static_cast<std::size_t>(size), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    size -= sent;
  }
  return true;
}

}  // namespace rlz::testing
