#include "platform/forms/qt/cp932_validator.h"

#include <algorithm>

#include "platform/forms/qt/cp932_text.h"

namespace rlz::forms {

Cp932Validator::Cp932Validator(std::size_t byte_limit, QLineEdit& field)
    : TypingValidator(field), byte_limit_(byte_limit) {}

QString Cp932Validator::held_as(const QString& character) const {
  return character.size() == 1 ? QString(cp932_look_alike(character.front())) : character;
}

bool Cp932Validator::holds(const QString& text) const {
  if (std::any_of(text.begin(), text.end(), is_control_character)) return false;
  const auto encoded = encode_cp932(text);
  return encoded && encoded->size() <= byte_limit_;
}

}  // namespace rlz::forms
