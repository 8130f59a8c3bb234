#pragma once

#include <cstdint>

namespace rlz::files::bench {

// How many fsync() and fdatasync() calls the process has made: this executable puts its own
// definitions of both in front of the C library's, so SQLite's syncs are counted too.
[[nodiscard]] std::uint64_t sync_count();

}  // namespace rlz::files::bench
