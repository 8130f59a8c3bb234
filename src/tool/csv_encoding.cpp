/*
 * Turns the fields of CSV records into UTF-8 and settles, once per file, which encoding they are
 * in. decode() leaves kind_ undecided until a record holds a byte outside ASCII, then holds later
 * records to the encoding chosen. When it gives nothing, line_fault() and hint() word the refusal
 * from the same kind_, so they are asked after it.
 */
#include "tool/csv_encoding.h"

#include <algorithm>

#include "platform/lang/cp932.h"

namespace rlz::tool {
namespace {

bool is_ascii(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A CP932 character's second byte is never a comma, a quote or a line end, so the fields were
// cut where the file's writer cut them.
std::optional<std::vector<std::string>> from_cp932(const std::vector<std::string>& fields) {
  std::vector<std::string> converted;
  for (const auto& field : fields) {
    auto utf8 = lang::utf8_of_cp932(field);
    if (!utf8) return std::nullopt;
    converted.push_back(std::move(*utf8));
  }
  return converted;
}

}  // namespace

std::optional<std::vector<std::string>> CsvEncoding::decode(const CsvRecord& record) {
  // Such a record passes unconverted and decides nothing: a header code,name,symbol,rate leaves
  // the choice to a later line.
  if (is_ascii(record.raw)) return record.fields;
  if (kind_ == Kind::kUndecided) {
    // UTF-8 is tried first because some byte sequences are valid in both encodings; the other
    // order would take such UTF-8 text for CP932.
    if (lang::is_utf8(record.raw)) {
      kind_ = Kind::kUtf8;
    } else if (lang::utf8_of_cp932(record.raw)) {
      kind_ = Kind::kCp932;
    } else {
      return std::nullopt;
    }
  }
  if (kind_ == Kind::kCp932) return from_cp932(record.fields);
  if (!lang::is_utf8(record.raw)) return std::nullopt;
  return record.fields;
}

std::string CsvEncoding::line_fault() const {
  switch (kind_) {
    case Kind::kUtf8: return "UTF-8 の文字として読めません";
    case Kind::kCp932: return "シフトJIS（CP932）の文字として読めません";
    case Kind::kUndecided: break;
  }
  return "UTF-8 としてもシフトJIS（CP932）としても読めません";
}

std::string CsvEncoding::hint(bool marked_utf8) const {
  const std::string fix =
      "ファイル全体を一つの文字コードで保存し直してください（シフトJIS の行は "
      "iconv -f CP932 -t UTF-8 で UTF-8 にできます）。";
  switch (kind_) {
    case Kind::kUtf8:
      return (marked_utf8 ? "ファイルはバイト順マークの付いた UTF-8 ですが、"
                          : "ファイルは初めの日本語の行から UTF-8 と読みましたが、") +
             std::string("UTF-8 でない行があります。") + fix;
    case Kind::kCp932:
      return "ファイルは初めの日本語の行からシフトJIS（CP932）と読みましたが、シフトJIS でない"
             "行があります。" +
             fix;
    case Kind::kUndecided: break;
  }
  return "UTF-8 でもシフトJIS（CP932）でもない文字があります。文字コードを確かめ、UTF-8 か"
         "シフトJIS で保存し直してください。";
}

}  // namespace rlz::tool
