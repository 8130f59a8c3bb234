// Arbitrary numeric exchange values, pictures and typed text: parsing, picture editing and reading
// back never leave their fields, and what a picture shows reads back as the same value.
//
// Input: 18 bytes of numeric value, 1 byte of picture length, the picture, then the typed text.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/forms/exchange_values.h"
#include "platform/forms/qt/picture.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using rlz::forms::NumericValue;
  if (size < NumericValue::kSize + 1) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  NumericValue value;
  std::copy_n(input.begin(), NumericValue::kSize, value.bytes().begin());
  const auto scaled = value.to_scaled();
  if (scaled) check(NumericValue::from_scaled(*scaled).to_scaled() == scaled);

  const std::string_view rest = input.substr(NumericValue::kSize + 1);
  const std::string_view symbols = rest.substr(0, static_cast<std::uint8_t>(input[NumericValue::kSize]));
  const std::string_view typed = rest.substr(symbols.size());
  const auto picture = rlz::forms::Picture::parse(symbols);
  if (!picture) return 0;

  const std::string shown = picture->edit(value);
  if (scaled) check(shown.size() == symbols.size());
  if (picture->accepts(typed)) {
    const NumericValue read = rlz::forms::read_numeric(typed);
    check(rlz::forms::read_numeric(picture->edit(read)) == read);
  }
  return 0;
}
