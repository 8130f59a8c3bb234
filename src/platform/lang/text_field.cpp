/*
 * Fills, copies and tests fixed-width fields byte by byte, with no regard for multi-byte
 * characters.
 */
#include "platform/lang/text_field.h"

#include <algorithm>

namespace rlz::lang {

void fill_spaces(std::span<char> field) { std::fill(field.begin(), field.end(), ' '); }

void place_text(std::span<char> field, std::string_view text) {
  // "ABC" in a field of five becomes "ABC" and two spaces; a longer text leaves nothing to pad.
  const std::size_t copied = std::min(field.size(), text.size());
  std::copy_n(text.begin(), copied, field.begin());
  fill_spaces(field.subspan(copied));
}

bool is_all_spaces(std::span<const char> field) {
  // An empty field counts as all spaces.
  return std::all_of(field.begin(), field.end(), [](char byte) { return byte == ' '; });
}

std::size_t length_before_space(std::span<const char> field) {
  return static_cast<std::size_t>(std::find(field.begin(), field.end(), ' ') - field.begin());
}

}  // namespace rlz::lang
