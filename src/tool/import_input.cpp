#include "tool/import_input.h"

#include <algorithm>
#include <map>

#include "tool/csv.h"
#include "tool/text_codec.h"

namespace rlz::tool {
namespace {

constexpr std::size_t kCsvFields = 4;

bool is_header(const CsvRecord& record) {
  return record.fields == std::vector<std::string>{"code", "name", "symbol", "rate"};
}

std::string encoding_fault(std::string_view raw) {
  if (utf8_of_cp932(raw)) {
    return "UTF-8 ではありません（CP932（シフトJIS）で書かれているようです。UTF-8 で保存し直すか、"
           "iconv -f CP932 -t UTF-8 で変換してください）";
  }
  return "UTF-8 の文字として読めません";
}

// Keeps the first line of each code; every later one is a bad line.
void refuse_duplicates(ImportInput& input) {
  std::map<std::string, std::size_t, std::less<>> first_line;
  std::vector<ImportLine> unique;
  for (const ImportLine& line : input.lines) {
    const auto [found, inserted] = first_line.emplace(code_of(line.record), line.number);
    if (inserted) {
      unique.push_back(line);
    } else {
      input.bad_lines.push_back({line.number, "コード " + std::string(code_of(line.record)) +
                                                  " が " + std::to_string(found->second) +
                                                  std::string(input.numbering) + "にもあります"});
    }
  }
  input.lines = std::move(unique);
  std::sort(input.bad_lines.begin(), input.bad_lines.end(),
            [](const BadLine& a, const BadLine& b) { return a.number < b.number; });
}

}  // namespace

ImportInput read_csv_import(std::string_view data) {
  ImportInput input;
  input.numbering = "行目";
  const auto records = read_csv(data);
  if (records.empty()) {
    input.whole_file_fault = "ファイルが空です";
    return input;
  }
  for (const CsvRecord& record : records) {
    if (&record == &records.front() && is_header(record)) continue;
    std::string reason;
    if (!is_utf8(record.raw)) {
      reason = encoding_fault(record.raw);
    } else if (!record.error.empty()) {
      reason = record.error;
    } else if (record.fields.size() != kCsvFields) {
      reason = "項目が4つ（code,name,symbol,rate）ではありません（" +
               std::to_string(record.fields.size()) + " 個）";
    } else {
      const TaxCategory category{record.fields[0], record.fields[1], record.fields[2],
                                 record.fields[3]};
      const BuiltRecord built = record_of(category, MasterRecord{});
      for (const auto& fault : built.faults) reason += (reason.empty() ? "" : "。") + fault;
      if (reason.empty()) input.lines.push_back({record.line, built.record});
    }
    if (!reason.empty()) input.bad_lines.push_back({record.line, reason});
  }
  refuse_duplicates(input);
  return input;
}

ImportInput read_fixed_import(std::string_view data) {
  ImportInput input;
  input.numbering = "件目";
  constexpr std::size_t kLength = sizeof(MasterRecord);
  if (data.empty()) {
    input.whole_file_fault = "ファイルが空です";
    return input;
  }
  if (data.size() % kLength != 0) {
    input.whole_file_fault = "大きさ " + std::to_string(data.size()) +
                             " バイトが 50 の倍数ではありません（50バイト固定長のファイルではない"
                             "か、途中で切れています）";
    return input;
  }
  for (std::size_t number = 1; number <= data.size() / kLength; ++number) {
    MasterRecord record;
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>((number - 1) * kLength), kLength,
                record.begin());
    std::string reason;
    const std::string_view text(record.data() + 4, 27);  // name, rate and symbol
    if (looks_like_utf8(text)) {
      reason = "UTF-8 で書かれているようです（固定長レコードは CP932 です）";
    } else {
      for (const auto& fault : faults_of(record)) reason += (reason.empty() ? "" : "。") + fault;
    }
    if (reason.empty()) {
      input.lines.push_back({number, record});
    } else {
      input.bad_lines.push_back({number, reason});
    }
  }
  refuse_duplicates(input);
  return input;
}

}  // namespace rlz::tool
