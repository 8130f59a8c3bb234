#include <QStringDecoder>
#include <QStringEncoder>
#include <array>
#include <utility>

#include "platform/lang/cp932.h"

namespace rlz::lang {
namespace {

// ICU's name for Microsoft's code page 932: unlike plain Shift_JIS it holds the vendor
// characters and maps 0x8160 to the full-width tilde.
constexpr const char* kCodecName = "windows-31j";

// JIS X 0208 as Unicode maps it, and the character CP932 has in that place instead.
constexpr std::array<std::pair<char16_t, char16_t>, 7> kLookAlikes{{
    {u'\u301C', u'\uFF5E'},  // wave dash → full-width tilde
    {u'\u2016', u'\u2225'},  // double vertical line → parallel to
    {u'\u2212', u'\uFF0D'},  // minus sign → full-width hyphen-minus
    {u'\u00A2', u'\uFFE0'},  // cent sign → full-width cent sign
    {u'\u00A3', u'\uFFE1'},  // pound sign → full-width pound sign
    {u'\u00AC', u'\uFFE2'},  // not sign → full-width not sign
    {u'\u2014', u'\u2015'},  // em dash → horizontal bar
}};

QByteArray bytes_of(std::string_view text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// One converter of each kind per thread: making one costs more than converting a whole field.
// A converter keeps its error once it has one, so after a failure the next use gets a new one.
template <typename Converter>
Converter& converter(std::optional<Converter>& kept) {
  if (!kept || kept->hasError()) kept.emplace(kCodecName, QStringConverter::Flag::Stateless);
  return *kept;
}

}  // namespace

std::optional<std::string> utf8_of_cp932(std::string_view cp932) {
  thread_local std::optional<QStringDecoder> kept;
  QStringDecoder& decoder = converter(kept);
  const QString text = decoder.decode(bytes_of(cp932));
  if (decoder.hasError()) return std::nullopt;
  return text.toStdString();
}

std::optional<std::string> cp932_of_utf8(std::string_view utf8) {
  if (!is_utf8(utf8)) return std::nullopt;
  thread_local std::optional<QStringEncoder> kept;
  QStringEncoder& encoder = converter(kept);
  const QByteArray encoded = encoder.encode(QString::fromUtf8(bytes_of(utf8)));
  if (encoder.hasError()) return std::nullopt;
  return encoded.toStdString();
}

char16_t cp932_look_alike(char16_t character) {
  for (const auto& [variant, look_alike] : kLookAlikes) {
    if (character == variant) return look_alike;
  }
  return character;
}

}  // namespace rlz::lang
