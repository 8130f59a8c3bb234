#pragma once

#include <sys/types.h>
#include <sys/un.h>

#include <string>

namespace rlz::testing {

// The address of the Unix socket at `path`.
[[nodiscard]] sockaddr_un unix_address(const std::string& path);
// A connection to the Unix socket at `path`; -1 when there is none to be had.
[[nodiscard]] int connect_unix(const std::string& path);
// Sends every byte, however many calls that takes; false when the other side has gone.
[[nodiscard]] bool send_all(int socket, const char* data, ssize_t size);

}  // namespace rlz::testing
