#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/forms/exchange_values.h"

namespace rlz::forms {

// The picture of a numeric field: '9' is a digit that always shows, 'Z' a digit that shows as a
// space while it is a leading zero, '.' the decimal point. A picture has no sign position, so a
// sign is neither shown nor typed.
class Picture {
 public:
  // Nothing when the picture holds another symbol, a second point or no digit position.
  [[nodiscard]] static std::optional<Picture> parse(std::string_view symbols);

  [[nodiscard]] std::size_t integer_digits() const { return integer_digits_; }
  [[nodiscard]] std::size_t fraction_digits() const { return fraction_digits_; }

  // The value edited through the picture, one character per symbol. Like a move into a shorter
  // field, integer digits beyond the picture's and fraction digits beyond its places are dropped.
  [[nodiscard]] std::string edit(const NumericValue& value) const;

  // Whether the operator may have typed `text` into the field: digits only, no more integer
  // digits than the picture has and, after a point, no more fraction digits.
  [[nodiscard]] bool accepts(std::string_view text) const;

 private:
  Picture(std::string_view symbols, std::size_t integer_digits, std::size_t fraction_digits);

  std::string symbols_;
  std::size_t integer_digits_;
  std::size_t fraction_digits_;
};

// The value of what a numeric field shows: its digits, before and after the first point; all
// other characters are not part of the number. A field that shows no digit is +0.
[[nodiscard]] NumericValue read_numeric(std::string_view shown);

}  // namespace rlz::forms
