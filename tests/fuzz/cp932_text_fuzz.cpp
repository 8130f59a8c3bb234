// Arbitrary bytes as CP932 text: cut into fields of any width, and converted to the screen's
// Unicode and back.
//
// Input: 1 byte of field width, then the text.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/forms/exchange_values.h"
#include "platform/forms/qt/cp932_text.h"
#include "platform/lang/cp932.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// A field holds the text's whole characters up to a point, then only spaces.
void check_cut(std::string_view field, std::string_view text) {
  std::size_t position = 0;
  while (position < field.size() && position < text.size() && field[position] == text[position]) {
    const std::size_t width = rlz::lang::cp932_character_width(text, position);
    check(position + width <= field.size() && field.substr(position, width) == text.substr(position, width));
    position += width;
  }
  for (; position < field.size(); ++position) check(field[position] == ' ');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string field(data[0], '?');
  rlz::lang::place_cp932_text(field, text);
  check_cut(field, text);

  const auto value = rlz::forms::TextValue::from(text);
  check_cut(value.view(), text);

  // Whatever is shown can be stored again.
  const QString shown = rlz::forms::decode_cp932(text);
  const auto stored = rlz::forms::encode_cp932(shown);
  check(stored.has_value());
  check(rlz::forms::decode_cp932(*stored) == shown);
  return 0;
}
