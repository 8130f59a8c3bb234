#include "bulk/push10_click.h"

#include <string_view>

#include "platform/lang/decimal_field.h"
#include "platform/lang/text_field.h"
#include "procedures/controls.h"
#include "procedures/conversions.h"

namespace rlz::bulk {
namespace {

using lang::digit_value;
using lang::place_text;

// Name words and symbols, CP932.
std::string_view sales_word(int hundreds) {
  switch (hundreds) {
    case 1: return "\x94\x84\x8F\xE3";   // 売上
    case 2: return "\x95\xD4\x8A\xD2";   // 返還
    case 3: return "\x8E\x64\x93\xFC";   // 仕入
    case 4: return "\x91\xDD\x93\x7C";   // 貸倒
    default: return "\x96\xB3\x82\xB5";  // 無し
  }
}

struct Treatment {
  std::string_view word;
  std::string_view symbol;
};

Treatment treatment(int tens) {
  switch (tens) {
    case 1: return {"\x8F\xE6\x97\x70\x8E\xD4", "\x8E\xD4"};  // 乗用車, 車
    case 2: return {"\x89\xDB\x90\xC5", "\x89\xDB"};          // 課税, 課
    case 7: return {"\x96\xC6\x90\xC5", "\x96\xC6"};          // 免税, 免
    case 8: return {"\x94\xF1\x89\xDB\x90\xC5", "\x94\xF1"};  // 非課税, 非
    case 9: return {"\x96\xB3\x82\xB5", "  "};                // 無し, no symbol
    default: return {"****", "**"};
  }
}

// A full-width digit 1 to 5 followed by 種 ("kind").
std::string_view kind_word(int units) {
  switch (units) {
    case 1: return "\x82\x50\x8E\xED";   // １種
    case 2: return "\x82\x51\x8E\xED";   // ２種
    case 3: return "\x82\x52\x8E\xED";   // ３種
    case 4: return "\x82\x53\x8E\xED";   // ４種
    default: return "\x82\x54\x8E\xED";  // ５種
  }
}

std::string_view rate_digits(int thousands, int tens) {
  if (thousands == 2 || tens == 1) return "00500";
  return tens == 2 ? "00300" : "00000";
}

// Composes the record of the code in the key and writes it; a code that exists is left alone.
std::int32_t create_record(procedures::Program& program) {
  auto& zr_rec = program.master.zr_rec;
  const std::int32_t result = program.forms.pic_set_numeric(
      program.handle(procedures::kSlotGZeikbn), procedures::code_value(zr_rec));
  const int thousands = digit_value(zr_rec.zr_zeikbna(1));
  const int hundreds = digit_value(zr_rec.zr_zeikbna(2));
  const int tens = digit_value(zr_rec.zr_zeikbna(3));
  const int units = digit_value(zr_rec.zr_zeikbna(4));

  place_text(zr_rec.zr_zeiritu(), rate_digits(thousands, tens));
  const auto name = zr_rec.zr_zeinam();
  lang::fill_spaces(name);
  place_text(name.subspan(0, 5), sales_word(hundreds));
  place_text(name.subspan(6, 6), treatment(tens).word);
  place_text(zr_rec.zr_zeinams(), treatment(tens).symbol);
  place_text(name.subspan(14, 4), kind_word(units));

  program.master.zr_f.write();
  return result;
}

}  // namespace

std::int32_t push10_click(procedures::Program& program) {
  lang::Activation active(program.marks(), "PUSH10-CLICK");
  auto& zr_rec = program.master.zr_rec;
  char& thousands = zr_rec.zr_zeikbna(1);
  char& hundreds = zr_rec.zr_zeikbna(2);
  char& tens = zr_rec.zr_zeikbna(3);
  char& units = zr_rec.zr_zeikbna(4);

  // The key's own digits are the loop counters; the middle two loops end when 9 wraps to 0.
  std::int32_t result = 0;
  for (thousands = '1'; digit_value(thousands) <= 2; lang::add_one_wrapping(thousands)) {
    for (hundreds = '1'; digit_value(hundreds) != 0; lang::add_one_wrapping(hundreds)) {
      if (digit_value(hundreds) >= 5 && digit_value(hundreds) <= 8) continue;
      for (tens = '1'; digit_value(tens) != 0; lang::add_one_wrapping(tens)) {
        if (digit_value(tens) >= 4 && digit_value(tens) <= 6) continue;
        for (units = '1'; digit_value(units) <= 5; lang::add_one_wrapping(units)) {
          result = create_record(program);
        }
      }
    }
  }
  return result;
}

}  // namespace rlz::bulk
