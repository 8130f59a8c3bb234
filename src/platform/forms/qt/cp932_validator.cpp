/*
 * Supplies the CP932 rules that TypingValidator applies to typed text: which character goes in,
 * whether a text fits, and how many characters must stay together. Limits count encoded bytes, not
 * characters, so each check encodes the whole text.
 */
#include "platform/forms/qt/cp932_validator.h"

#include <algorithm>

#include "platform/forms/qt/cp932_text.h"

namespace rlz::forms {
namespace {

constexpr char16_t kFirstHalfWidthLetter = u'\uFF66';  // ｦ
constexpr char16_t kLastHalfWidthLetter = u'\uFF9D';   // ﾝ
constexpr char16_t kVoicedMark = u'\uFF9E';            // ﾞ
constexpr char16_t kSemiVoicedMark = u'\uFF9F';        // ﾟ

bool is_half_width_letter(QChar character) {
  return character.unicode() >= kFirstHalfWidthLetter && character.unicode() <= kLastHalfWidthLetter;
}

bool is_voiced_mark(QChar character) {
  return character.unicode() == kVoicedMark || character.unicode() == kSemiVoicedMark;
}

}  // namespace

Cp932Validator::Cp932Validator(std::size_t byte_limit, QLineEdit& field)
    : TypingValidator(field), byte_limit_(byte_limit) {}

QString Cp932Validator::held_as(const QString& character) const {
  // A character of two UTF-16 units (a surrogate pair) passes unchanged, since the look-alike
  // lookup takes a single unit.
  return character.size() == 1 ? QString(cp932_look_alike(character.front())) : character;
}

bool Cp932Validator::holds(const QString& text) const {
  if (std::any_of(text.begin(), text.end(), is_control_character)) return false;
  const auto encoded = encode_cp932(text);
  return encoded && encoded->size() <= byte_limit_;
}

// False for text that CP932 cannot encode, which keeps a bad character apart from a full field.
bool Cp932Validator::too_long(const QString& text) const {
  const auto encoded = encode_cp932(text);
  return encoded && encoded->size() > byte_limit_;
}

qsizetype Cp932Validator::character_width(const QString& text, qsizetype position) const {
  // ﾃﾞ is two characters of one byte each: with one byte left, a width of 2 keeps ﾃ from going in
  // without its mark.
  const bool marked = is_half_width_letter(text[position]) && position + 1 < text.size() &&
                      is_voiced_mark(text[position + 1]);
  return marked ? 2 : TypingValidator::character_width(text, position);
}

}  // namespace rlz::forms
