#include "platform/forms/qt/cp932_text.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <array>
#include <utility>

#include "platform/lang/cp932.h"

namespace rlz::forms {
namespace {

// ICU's name for Microsoft's code page 932: unlike plain Shift_JIS it holds the vendor
// characters (①, ㈱, 髙) and maps 0x8160 to the full-width tilde.
constexpr const char* kCodecName = "windows-31j";
constexpr char16_t kUnknownCharacter = u'?';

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
    const bool shown =
        !decoder.hasError() && !decoded.isEmpty() && !is_control_character(decoded.front());
    text += shown ? decoded : QString(kUnknownCharacter);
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

bool is_control_character(QChar character) { return character.category() == QChar::Other_Control; }

QChar cp932_look_alike(QChar character) {
  for (const auto& [variant, look_alike] : kLookAlikes) {
    if (character == QChar(variant)) return QChar(look_alike);
  }
  return character;
}

}  // namespace rlz::forms
