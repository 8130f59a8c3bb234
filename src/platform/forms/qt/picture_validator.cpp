#include "platform/forms/qt/picture_validator.h"

#include <utility>

namespace rlz::forms {
namespace {

constexpr char16_t kFullWidthZero = u'\uFF10';
constexpr char16_t kFullWidthNine = u'\uFF19';
// What an input method gives for the '.' key: the full-width point in full-width alphanumeric
// mode, the ideographic full stop in hiragana mode and its half-width form in half-width katakana.
constexpr char16_t kFullWidthPoint = u'\uFF0E';
constexpr char16_t kIdeographicFullStop = u'\u3002';
constexpr char16_t kHalfWidthFullStop = u'\uFF61';

}  // namespace

PictureValidator::PictureValidator(Picture picture, QLineEdit& field)
    : TypingValidator(field), picture_(std::move(picture)) {}

QString PictureValidator::held_as(const QString& character) const {
  if (character.size() != 1) return character;
  const char16_t code = character.front().unicode();
  if (code >= kFullWidthZero && code <= kFullWidthNine) {
    return QString(QChar(static_cast<char16_t>(u'0' + (code - kFullWidthZero))));
  }
  const bool point = code == kFullWidthPoint || code == kIdeographicFullStop || code == kHalfWidthFullStop;
  return point ? QStringLiteral(".") : character;
}

bool PictureValidator::holds(const QString& text) const {
  // Latin-1 turns any other character into '?', which no picture accepts.
  return picture_.accepts(text.toLatin1().toStdString());
}

}  // namespace rlz::forms
