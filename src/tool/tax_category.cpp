/*
 * Translates between the fixed-width CP932 records of the master and UTF-8 fields for people.
 * faults_of and category_of read a record, and record_of builds one from typed-in fields. They
 * work on the copy that zr_rec_of makes, so the caller's record stays as it is. Faults are
 * collected as messages instead of stopping at the first; category_of discards them, which is why
 * it relies on faults_of having found none.
 */
#include "tool/tax_category.h"

#include <algorithm>
#include <span>

#include "platform/lang/cp932.h"

namespace rlz::tool {
namespace {

constexpr std::size_t kRateDecimals = data::ZrRec::kZeirituDecimals;
constexpr std::size_t kRateIntegerDigits = data::ZrRec::kZeirituIntegers;

data::ZrRec zr_rec_of(const MasterRecord& record) { return {.bytes = record}; }

// The view points into the field's own bytes and must not outlive the record they belong to.
std::string_view bytes_of(std::span<const char> field) { return {field.data(), field.size()}; }

// Left-aligned and padded with spaces. The value must fit the field, since std::copy checks no
// bounds.
void place(std::span<char> field, std::string_view value) {
  std::fill(field.begin(), field.end(), ' ');
  std::copy(value.begin(), value.end(), field.begin());
}

// An empty text passes, so a caller that needs at least one digit has to test for that itself.
bool all_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The cast matters where char is signed: bytes from 0x80 up would be negative and count as below
// 0x20.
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
  // The padding can be cut byte by byte before the conversion, because 0x20 is never the second
  // byte of a CP932 character.
  auto text = lang::utf8_of_cp932(without_trailing_spaces(stored));
  if (!text) {
    faults.push_back(std::string(field_name) + "がCP932の文字として読めません");
  } else if (has_control_character(*text)) {
    faults.push_back(std::string(field_name) + "に制御文字があります");
    // Emptied so that a returned text means no fault was added.
    text.reset();
  }
  return text;
}

// A typed-in text field as CP932 of at most `width` bytes.
void place_text_field(std::span<char> field, std::string_view utf8, std::string_view field_name,
                      std::vector<std::string>& faults) {
  // Length is checked after the conversion because the field's width counts CP932 bytes: five
  // kanji need ten.
  const auto cp932 = lang::cp932_of_utf8(utf8);
  if (!cp932) {
    faults.push_back(std::string(field_name) + "にCP932で表せない文字があります");
  } else if (has_control_character(*cp932)) {
    faults.push_back(std::string(field_name) + "に制御文字があります");
  } else if (cp932->size() > field.size()) {
    faults.push_back(std::string(field_name) + "が" + std::to_string(field.size()) +
                     "バイトを超えています（CP932で" + std::to_string(cp932->size()) + "バイト）");
  } else {
    place(field, *cp932);
  }
}

// "0.00" to "999.99", at most two decimals, as the five stored digits.
std::optional<std::string> rate_digits_of(std::string_view rate) {
  const auto point = rate.find('.');
  // Without a point, find gives npos and substr takes the whole text.
  const std::string_view integer = rate.substr(0, point);
  const std::string_view decimals =
      point == std::string_view::npos ? std::string_view() : rate.substr(point + 1);
  if (integer.empty() || integer.size() > kRateIntegerDigits || !all_digits(integer)) return {};
  // A point must be followed by decimals: "10" passes, "10." does not.
  if (point != std::string_view::npos && (decimals.empty() || decimals.size() > kRateDecimals)) {
    return {};
  }
  if (!all_digits(decimals)) return {};
  // Zeros fill both ends: "8.5" starts as "00", grows to "008" and "0085", and ends as "00850".
  std::string digits(kRateIntegerDigits - integer.size(), '0');
  digits += integer;
  digits += decimals;
  digits.resize(kRateIntegerDigits + kRateDecimals, '0');
  return digits;
}

}  // namespace

std::string_view code_of(const MasterRecord& record) {
  // The code is the record's key: a view of it in the caller's bytes, not in a copy.
  constexpr files::RecordLayout kLayout = data::ZrRec::kLayout;
  return {record.data() + kLayout.key_offset, kLayout.key_length};
}

std::vector<std::string> faults_of(const MasterRecord& record) {
  const data::ZrRec zr_rec = zr_rec_of(record);
  // Each field is checked whatever the others gave, so one record can yield several messages.
  std::vector<std::string> faults;
  if (!all_digits(bytes_of(zr_rec.zr_zeikbn()))) {
    faults.emplace_back("コードが4桁の数字ではありません");
  }
  (void)text_of(bytes_of(zr_rec.zr_zeinam()), "名称", faults);
  if (!all_digits(bytes_of(zr_rec.zr_zeiritu()))) faults.emplace_back("税率が数字ではありません");
  (void)text_of(bytes_of(zr_rec.zr_zeinams()), "記号", faults);
  return faults;
}

TaxCategory category_of(const MasterRecord& record) {
  const data::ZrRec zr_rec = zr_rec_of(record);
  std::vector<std::string> ignored;
  const std::string_view rate = bytes_of(zr_rec.zr_zeiritu());
  const std::string_view integer = rate.substr(0, kRateIntegerDigits);
  // Drops leading zeros but keeps the last integer digit: "01000" becomes "10.00" and "00050"
  // becomes "0.50". When the integer part is all zeros, find gives npos and min picks the last
  // index.
  const auto first_significant = std::min(integer.find_first_not_of('0'), integer.size() - 1);
  return {
      .code = std::string(bytes_of(zr_rec.zr_zeikbn())),
      .name = text_of(bytes_of(zr_rec.zr_zeinam()), "", ignored).value_or(""),
      .symbol = text_of(bytes_of(zr_rec.zr_zeinams()), "", ignored).value_or(""),
      .rate = std::string(integer.substr(first_significant)) + "." +
              std::string(rate.substr(kRateIntegerDigits)),
  };
}

bool written_as_utf8(const MasterRecord& record) {
  const data::ZrRec zr_rec = zr_rec_of(record);
  // From the name through the symbol, so that no character is cut at the edge of a field.
  const char* const first = zr_rec.zr_zeinam().data();
  // Needs the name to come before the symbol in the record; whatever lies between them is
  // included.
  const char* const end = zr_rec.zr_zeinams().data() + zr_rec.zr_zeinams().size();
  const std::string_view text(first, static_cast<std::size_t>(end - first));
  // Pure ASCII reads the same in both encodings, so it proves nothing.
  const bool beyond_ascii =
      std::any_of(text.begin(), text.end(), [](char byte) { return (byte & 0x80) != 0; });
  return beyond_ascii && lang::is_utf8(text);
}

// Starts from a copy of reserved_from and overwrites the four fields. A field with a fault keeps
// its old bytes, so the record is fit for use only when faults is empty.
BuiltRecord record_of(const TaxCategory& category, const MasterRecord& reserved_from) {
  data::ZrRec zr_rec = zr_rec_of(reserved_from);
  BuiltRecord built;
  if (category.code.size() != zr_rec.zr_zeikbn().size() || !all_digits(category.code)) {
    built.faults.emplace_back("コードは4桁の数字で書いてください（例: 0102）");
  } else {
    place(zr_rec.zr_zeikbn(), category.code);
  }
  place_text_field(zr_rec.zr_zeinam(), category.name, "名称", built.faults);
  place_text_field(zr_rec.zr_zeinams(), category.symbol, "記号", built.faults);
  if (const auto digits = rate_digits_of(category.rate)) {
    place(zr_rec.zr_zeiritu(), *digits);
  } else {
    built.faults.emplace_back("税率は 0.00 から 999.99 まで、小数は2桁までで書いてください");
  }
  built.record = zr_rec.bytes;
  return built;
}

}  // namespace rlz::tool
