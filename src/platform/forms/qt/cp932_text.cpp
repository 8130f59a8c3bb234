#include "platform/forms/qt/cp932_text.h"

#include <algorithm>

#include "platform/lang/cp932.h"

namespace rlz::forms {
namespace {

constexpr char16_t kUnknownCharacter = u'?';

}  // namespace

QString decode_cp932(std::string_view cp932) {
  // One character at a time, so that a bad sequence costs only itself.
  QString text;
  std::size_t position = 0;
  while (position < cp932.size()) {
    const std::size_t width = lang::is_cp932_lead_byte(cp932[position]) ? 2 : 1;
    const auto utf8 =
        lang::utf8_of_cp932(cp932.substr(position, std::min(width, cp932.size() - position)));
    const QString decoded = utf8 ? QString::fromStdString(*utf8) : QString();
    const bool shown = !decoded.isEmpty() && !is_control_character(decoded.front());
    text += shown ? decoded : QString(kUnknownCharacter);
    position += width;
  }
  return text;
}

std::optional<std::string> encode_cp932(const QString& text) {
  // A lone surrogate has no UTF-8 of its own either: refused, not stored as a stand-in.
  if (!text.isValidUtf16()) return std::nullopt;
  return lang::cp932_of_utf8(text.toStdString());
}

bool is_control_character(QChar character) { return character.category() == QChar::Other_Control; }

QChar cp932_look_alike(QChar character) {
  return QChar(lang::cp932_look_alike(character.unicode()));
}

}  // namespace rlz::forms
