#include "tool/text_codec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

namespace rlz::tool {
namespace {

// ICU's name for Microsoft's code page 932, the one the window stores (vendor characters, and
// 0x8160 as the full-width tilde).
constexpr const char* kCp932 = "windows-31j";

QByteArray bytes_of(std::string_view text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// One converter each for the whole run: making one costs more than converting a whole field.
// A converter keeps its error once it has one, so after a failure the next use gets a new one.
template <typename Converter>
Converter& converter(std::optional<Converter>& kept) {
  if (!kept || kept->hasError()) kept.emplace(kCp932, QStringConverter::Flag::Stateless);
  return *kept;
}

}  // namespace

std::optional<std::string> utf8_of_cp932(std::string_view cp932) {
  static std::optional<QStringDecoder> kept;
  QStringDecoder& decoder = converter(kept);
  const QString text = decoder.decode(bytes_of(cp932));
  if (decoder.hasError()) return std::nullopt;
  return text.toStdString();
}

std::optional<std::string> cp932_of_utf8(std::string_view utf8) {
  if (!is_utf8(utf8)) return std::nullopt;
  static std::optional<QStringEncoder> kept;
  QStringEncoder& encoder = converter(kept);
  const QByteArray encoded = encoder.encode(QString::fromUtf8(bytes_of(utf8)));
  if (encoder.hasError()) return std::nullopt;
  return encoded.toStdString();
}

bool is_utf8(std::string_view text) {
  // Well-formed UTF-8 as RFC 3629 has it: no overlong forms, no surrogates, nothing past U+10FFFF.
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return false;
    }
    i += length;
  }
  return true;
}

bool looks_like_utf8(std::string_view text) {
  const bool beyond_ascii =
      std::any_of(text.begin(), text.end(), [](char byte) { return (byte & 0x80) != 0; });
  return beyond_ascii && is_utf8(text);
}

}  // namespace rlz::tool
