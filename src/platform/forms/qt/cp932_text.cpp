#include "platform/forms/qt/cp932_text.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

#include "platform/lang/cp932.h"

namespace rlz::forms {
namespace {

// ICU's name for Microsoft's code page 932: unlike plain Shift_JIS it holds the vendor
// characters (①, ㈱, 髙) and maps 0x8160 to the full-width tilde.
constexpr const char* kCodecName = "windows-31j";
constexpr char16_t kUnknownCharacter = u'?';

}  // namespace

QString decode_cp932(std::string_view cp932) {
  // One character at a time, so that a bad sequence costs only itself. A decoder keeps its
  // error once it has one, so each character gets a fresh one.
  QString text;
  std::size_t position = 0;
  while (position < cp932.size()) {
    const std::size_t width = lang::is_cp932_lead_byte(cp932[position]) ? 2 : 1;
    const QByteArray character(cp932.data() + position,
                               static_cast<qsizetype>(std::min(width, cp932.size() - position)));
    QStringDecoder decoder(kCodecName, QStringConverter::Flag::Stateless);
    const QString decoded = decoder.decode(character);
    text += decoder.hasError() ? QString(kUnknownCharacter) : decoded;
    position += width;
  }
  return text;
}

std::optional<std::string> encode_cp932(const QString& text) {
  QStringEncoder encoder(kCodecName, QStringConverter::Flag::Stateless);
  const QByteArray encoded = encoder.encode(text);
  if (encoder.hasError()) return std::nullopt;
  return encoded.toStdString();
}

}  // namespace rlz::forms
