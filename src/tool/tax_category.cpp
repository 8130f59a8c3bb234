#include "tool/tax_category.h"

#include <algorithm>
#include <span>

#include "tool/text_codec.h"

namespace rlz::tool {
namespace {

struct Field {
  std::size_t offset;
  std::size_t width;
};
constexpr Field kCode{0, 4};
constexpr Field kName{4, 20};
constexpr Field kRate{24, 5};
constexpr Field kSymbol{29, 2};
constexpr std::size_t kRateIntegerDigits = 3;
constexpr std::size_t kRateDecimals = 2;

std::string_view bytes_of(const MasterRecord& record, Field field) {
  return {record.data() + field.offset, field.width};
}

void place(MasterRecord& record, Field field, std::string_view value) {
  auto target = std::span(record).subspan(field.offset, field.width);
  std::fill(target.begin(), target.end(), ' ');
  std::copy(value.begin(), value.end(), target.begin());
}

bool all_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool has_control_character(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

std::string_view without_trailing_spaces(std::string_view text) {
  const auto end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

// The stored CP932 text of a field as UTF-8, or the fault that stops it.
std::optional<std::string> text_of(std::string_view stored, std::string_view field_name,
                                   std::vector<std::string>& faults) {
  auto text = utf8_of_cp932(without_trailing_spaces(stored));
  if (!text) {
    faults.push_back(std::string(field_name) + "がCP932の文字として読めません");
  } else if (has_control_character(*text)) {
    faults.push_back(std::string(field_name) + "に制御文字があります");
    text.reset();
  }
  return text;
}

// A typed-in text field as CP932 of at most `width` bytes.
void place_text_field(MasterRecord& record, Field field, std::string_view utf8,
                      std::string_view field_name, std::vector<std::string>& faults) {
  const auto cp932 = cp932_of_utf8(utf8);
  if (!cp932) {
    faults.push_back(std::string(field_name) + "にCP932で表せない文字があります");
  } else if (has_control_character(*cp932)) {
    faults.push_back(std::string(field_name) + "に制御文字があります");
  } else if (cp932->size() > field.width) {
    faults.push_back(std::string(field_name) + "が" + std::to_string(field.width) +
                     "バイトを超えています（CP932で" + std::to_string(cp932->size()) + "バイト）");
  } else {
    place(record, field, *cp932);
  }
}

// "0.00" to "999.99", at most two decimals, as the five stored digits.
std::optional<std::string> rate_digits_of(std::string_view rate) {
  const auto point = rate.find('.');
  const std::string_view integer = rate.substr(0, point);
  const std::string_view decimals =
      point == std::string_view::npos ? std::string_view() : rate.substr(point + 1);
  if (integer.empty() || integer.size() > kRateIntegerDigits || !all_digits(integer)) return {};
  if (point != std::string_view::npos && (decimals.empty() || decimals.size() > kRateDecimals)) {
    return {};
  }
  if (!all_digits(decimals)) return {};
  std::string digits(kRateIntegerDigits - integer.size(), '0');
  digits += integer;
  digits += decimals;
  digits.resize(kRateIntegerDigits + kRateDecimals, '0');
  return digits;
}

}  // namespace

std::string_view code_of(const MasterRecord& record) { return bytes_of(record, kCode); }

std::vector<std::string> faults_of(const MasterRecord& record) {
  std::vector<std::string> faults;
  if (!all_digits(bytes_of(record, kCode))) faults.emplace_back("コードが4桁の数字ではありません");
  (void)text_of(bytes_of(record, kName), "名称", faults);
  if (!all_digits(bytes_of(record, kRate))) faults.emplace_back("税率が数字ではありません");
  (void)text_of(bytes_of(record, kSymbol), "記号", faults);
  return faults;
}

TaxCategory category_of(const MasterRecord& record) {
  std::vector<std::string> ignored;
  const std::string_view rate = bytes_of(record, kRate);
  const std::string_view integer = rate.substr(0, kRateIntegerDigits);
  const auto first_significant = std::min(integer.find_first_not_of('0'), integer.size() - 1);
  return {
      .code = std::string(bytes_of(record, kCode)),
      .name = text_of(bytes_of(record, kName), "", ignored).value_or(""),
      .symbol = text_of(bytes_of(record, kSymbol), "", ignored).value_or(""),
      .rate = std::string(integer.substr(first_significant)) + "." +
              std::string(rate.substr(kRateIntegerDigits)),
  };
}

BuiltRecord record_of(const TaxCategory& category, const MasterRecord& reserved_from) {
  BuiltRecord built{.record = reserved_from, .faults = {}};
  if (category.code.size() != kCode.width || !all_digits(category.code)) {
    built.faults.emplace_back("コードは4桁の数字で書いてください（例: 0102）");
  } else {
    place(built.record, kCode, category.code);
  }
  place_text_field(built.record, kName, category.name, "名称", built.faults);
  place_text_field(built.record, kSymbol, category.symbol, "記号", built.faults);
  if (const auto digits = rate_digits_of(category.rate)) {
    place(built.record, kRate, *digits);
  } else {
    built.faults.emplace_back("税率は 0.00 から 999.99 まで、小数は2桁までで書いてください");
  }
  return built;
}

}  // namespace rlz::tool
