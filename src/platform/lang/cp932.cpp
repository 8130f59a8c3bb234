#include "platform/lang/cp932.h"

#include "platform/lang/text_field.h"

namespace rlz::lang {

bool is_cp932_lead_byte(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return (value >= 0x81 && value <= 0x9F) || (value >= 0xE0 && value <= 0xFC);
}

void place_cp932_text(std::span<char> field, std::string_view text) {
  std::size_t position = 0;
  while (position < field.size() && position < text.size()) {
    const std::size_t width = is_cp932_lead_byte(text[position]) ? 2 : 1;
    if (position + width > field.size() || position + width > text.size()) break;
    field[position] = text[position];
    if (width == 2) field[position + 1] = text[position + 1];
    position += width;
  }
  fill_spaces(field.subspan(position));
}

}  // namespace rlz::lang
