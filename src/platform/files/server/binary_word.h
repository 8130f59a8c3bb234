#pragma once

#include <array>
#include <cstdint>

namespace rlz::files::server {

// A 32-bit integer as the server's binary format has it: most significant byte first.
[[nodiscard]] constexpr std::array<char, 4> binary_word(std::uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}

}  // namespace rlz::files::server
