#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace rlz::lang {

// Fixed-width text fields: left-aligned, padded on the right with spaces, never terminated.

void fill_spaces(std::span<char> field);

// Copies `text` into the field, cut at the field's width and padded with spaces.
void place_text(std::span<char> field, std::string_view text);

[[nodiscard]] bool is_all_spaces(std::span<const char> field);

// The number of bytes before the first space (the whole width when there is none).
[[nodiscard]] std::size_t length_before_space(std::span<const char> field);

[[nodiscard]] inline std::string_view as_text(std::span<const char> field) {
  return {field.data(), field.size()};
}

}  // namespace rlz::lang
