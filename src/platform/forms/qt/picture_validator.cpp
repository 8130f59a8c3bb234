#include "platform/forms/qt/picture_validator.h"

#include <utility>

namespace rlz::forms {
namespace {

constexpr char16_t kFullWidthZero = u'\uFF10';
constexpr char16_t kFullWidthNine = u'\uFF19';
constexpr char16_t kFullWidthPoint = u'\uFF0E';

}  // namespace

PictureValidator::PictureValidator(Picture picture, QLineEdit& field)
    : TypingValidator(field), picture_(std::move(picture)) {}

QString PictureValidator::held_as(const QString& character) const {
  if (character.size() != 1) return character;
  const char16_t code = character.front().unicode();
  if (code >= kFullWidthZero && code <= kFullWidthNine) {
    return QString(QChar(static_cast<char16_t>(u'0' + (code - kFullWidthZero))));
  }
  return code == kFullWidthPoint ? QStringLiteral(".") : character;
}

bool PictureValidator::holds(const QString& text) const {
  // Latin-1 turns any other character into '?', which no picture accepts.
  return picture_.accepts(text.toLatin1().toStdString());
}

}  // namespace rlz::forms
