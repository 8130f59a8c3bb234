/*
 * Finds character boundaries in CP932 bytes, so that text copied into a fixed-width field is cut
 * between characters.
 */
#include "platform/lang/cp932.h"

#include "platform/lang/text_field.h"

namespace rlz::lang {

bool is_cp932_lead_byte(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return (value >= 0x81 && value <= 0x9F) || (value >= 0xE0 && value <= 0xFC);
}

// `position` must lie inside `text`, as its byte is read unchecked.
std::size_t cp932_character_width(std::string_view text, std::size_t position) {
  if (!is_cp932_lead_byte(text[position]) || position + 1 >= text.size()) return 1;
  const auto next = static_cast<unsigned char>(text[position + 1]);
  // 0x7F is left out of the range: 0x81 0x40 counts as two bytes, 0x81 0x7F as one.
  const bool second_of_a_pair = (next >= 0x40 && next <= 0x7E) || (next >= 0x80 && next <= 0xFC);
  return second_of_a_pair ? 2 : 1;
}

void place_cp932_text(std::span<char> field, std::string_view text) {
  std::size_t position = 0;
  while (position < field.size() && position < text.size()) {
    const std::size_t width = cp932_character_width(text, position);
    // With two single bytes and then a pair, a three-byte field stops at position 2 and gets a
    // space there.
    if (position + width > field.size()) break;
    field[position] = text[position];
    if (width == 2) field[position + 1] = text[position + 1];
    position += width;
  }
  fill_spaces(field.subspan(position));
}

}  // namespace rlz::lang
