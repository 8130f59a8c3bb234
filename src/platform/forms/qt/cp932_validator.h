#pragma once

#include <QLineEdit>
#include <cstddef>

#include "platform/forms/qt/typing_validator.h"

namespace rlz::forms {

// Lets into a text field only what its value can hold: printable characters that CP932 has (a JIS
// variant of one goes in as the CP932 character), up to the field's limit in bytes, so that what is
// stored is exactly what was shown. A character that would cross the limit is left out whole,
// and so is a half-width katakana letter with its voiced or semi-voiced mark (ﾃﾞ is one letter),
// and nothing after it goes in.
class Cp932Validator final : public TypingValidator {
 public:
  Cp932Validator(std::size_t byte_limit, QLineEdit& field);

 protected:
  [[nodiscard]] QString held_as(const QString& character) const override;
  [[nodiscard]] bool holds(const QString& text) const override;
  [[nodiscard]] bool too_long(const QString& text) const override;
  [[nodiscard]] qsizetype character_width(const QString& text, qsizetype position) const override;

 private:
  std::size_t byte_limit_;
};

}  // namespace rlz::forms
